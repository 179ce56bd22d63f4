// The defaults of the render-state blocks as the device receives them: the
// first draw after start-up sends every block, so what the device holds is
// what the blocks start with.
#include "tests/framework/DisplayFixture.h"

#include <cstring>

namespace {

// Direct3D passes float render states as 32-bit integers. Copying the bytes recovers the float
// without breaking the aliasing rules: 0x3F800000 gives 1.0f.
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Compares exactly, with no tolerance, because defaults should reach the device unchanged. The
// text in what tells apart the colours of one light or material when a check fails.
void ExpectColor(const CColor& color, float r, float g, float b, float a, const char* what)
{
    EXPECT_EQ(color.r, r) << what;
    EXPECT_EQ(color.g, g) << what;
    EXPECT_EQ(color.b, b) << what;
    EXPECT_EQ(color.a, a) << what;
}

using RenderStateDefaults = DisplayTest;

TEST_F(RenderStateDefaults, LightsStartDirectionalWhiteUnattenuatedAlongZ)
{
    // The switches are set before the draw because the draw is what sends the blocks to the
    // device. Only the on/off states are touched, so the light values read later are still the
    // defaults.
    CDisplay::SetLighting(true);
    for (int32_t i = 0; i < 8; ++i)
        CDisplay::SetLightEnable(i, true);
    BindTriangle();
    Draw();
    const CDeviceState& state = m_device.State();
    EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 1u);
    for (uint32_t i = 0; i < 8; ++i) {
        // Adds the light number to each failure in this pass, including those raised inside
        // ExpectColor, which does not know the index.
        SCOPED_TRACE(i);
        const D3DLIGHT9& light = state.lights[i];
        EXPECT_TRUE(state.lightEnabled[i]);
        EXPECT_EQ(light.type, D3DLIGHT_DIRECTIONAL);
        ExpectColor(light.ambient, 0, 0, 0, 1, "ambient");
        ExpectColor(light.diffuse, 1, 1, 1, 1, "diffuse");
        ExpectColor(light.specular, 1, 1, 1, 1, "specular");
        // A constant factor of 1 with linear and quadratic factors of 0 leaves the light at full
        // strength at any distance.
        EXPECT_EQ(light.attenuation0, 1.0f);
        EXPECT_EQ(light.attenuation1, 0.0f);
        EXPECT_EQ(light.attenuation2, 0.0f);
        EXPECT_EQ(light.range, 0.0f);
        EXPECT_EQ(light.falloff, 0.0f);
        EXPECT_EQ(light.theta, 0.0f);
        EXPECT_EQ(light.phi, 0.0f);
        EXPECT_EQ(light.position[0], 0.0f);
        EXPECT_EQ(light.position[2], 0.0f);
        EXPECT_EQ(light.direction[0], 0.0f);
        EXPECT_EQ(light.direction[1], 0.0f);
        EXPECT_EQ(light.direction[2], 1.0f);
    }
}

TEST_F(RenderStateDefaults, LightsAndFogStartOff)
{
    BindTriangle();
    Draw();
    const CDeviceState& state = m_device.State();
    // Direct3D itself starts with lighting on, so a 0 here shows that the display's own default
    // was sent over it.
    EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(state.renderStates[D3DRS_FOGENABLE], 0u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_FALSE(state.lightEnabled[i]) << i;
}

TEST_F(RenderStateDefaults, FogStartsExponentialFromZeroToOneInOpaqueBlack)
{
    // Only the switch is changed; mode, range, density and colour below are what the fog block
    // starts with.
    CDisplay::SetFogEnable(true);
    BindTriangle();
    Draw();
    const CDeviceState& state = m_device.State();
    EXPECT_EQ(state.renderStates[D3DRS_FOGENABLE], 1u);
    EXPECT_EQ(state.renderStates[D3DRS_FOGTABLEMODE], uint32_t(D3DFOG_EXP));
    EXPECT_EQ(FromBits(state.renderStates[D3DRS_FOGSTART]), 0.0f);
    EXPECT_EQ(FromBits(state.renderStates[D3DRS_FOGEND]), 1.0f);
    EXPECT_EQ(FromBits(state.renderStates[D3DRS_FOGDENSITY]), 1.0f);
    // The colour is packed with alpha in the top byte, so opaque black is 0xFF000000 and not 0.
    EXPECT_EQ(state.renderStates[D3DRS_FOGCOLOR], 0xFF000000u);
}

TEST_F(RenderStateDefaults, MaterialStartsGreyAmbientAndDiffuseWithoutShine)
{
    BindTriangle();
    Draw();
    // No material is set before the draw, so these values can only come from the block's defaults.
    // Alpha is 1 even in the black specular and emissive colours.
    const D3DMATERIAL9& material = m_device.State().material;
    ExpectColor(material.ambient, 0.2f, 0.2f, 0.2f, 1, "ambient");
    ExpectColor(material.diffuse, 0.8f, 0.8f, 0.8f, 1, "diffuse");
    ExpectColor(material.specular, 0, 0, 0, 1, "specular");
    ExpectColor(material.emissive, 0, 0, 0, 1, "emissive");
}

}  // namespace
