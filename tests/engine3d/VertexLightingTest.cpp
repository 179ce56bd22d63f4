/*
 * Lights small flat quads with the vertex pipeline and compares the packed colours with values
 * worked out by hand or by a reference formula. Lights are registered by address and turned into
 * prepared lights per mesh, which the diffuse and specular steps then read. The order is fixed:
 * vertices are transformed first, lights prepared next, and colours combined last, since each step
 * uses what the earlier ones left in the pipeline. LightMesh runs the whole lighting chain in one
 * call. The closing test uses the first light to generate texture coordinates instead of colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/VertexPipeline.h"
#include "framework/Frame.h"
#include "tests/engine3d/PipelineMeshFixture.h"
#include "views3d/Material.h"

namespace {

using namespace PipelineMeshFixture;
using Prepared = CVertexPipeline::PreparedLight;

// Sets the position in root space and leaves the rotation alone, so a test that needs an aimed
// light turns the node itself. The fields not set here keep what CLight constructs them with;
// tests set attenuation, cone and specular colour afterwards.
CLight MakeLight(uint32_t kind, const C3DVector& position, const CColor& diffuse = {1, 1, 1, 1})
{
    CLight light;
    light.kind = kind;
    light.diffuse = diffuse;
    light.node.SetPosition(CFrame::Root(), position);
    return light;
}

// Ambient and emissive are zero in all four channels, alpha too, so what shows up in a result
// comes from a light's diffuse or specular colour. The power of 8 is the exponent the specular
// test expects.
CMaterial WhiteMaterial()
{
    CMaterial material;
    material.SetDiffuse(1, 1, 1, 1);
    material.SetAmbient(0, 0, 0, 0);
    material.SetEmissive(0, 0, 0, 0);
    material.SetSpecular(1, 1, 1, 1);
    material.power = 8.0f;
    return material;
}

// The cast to eight bits drops the channels above the wanted one. Alpha is at shift 24, red at 16,
// green at 8 and blue at 0: Channel(0xFF336699, 16) is 0x33.
uint8_t Channel(uint32_t argb, int shift) { return uint8_t(argb >> shift); }

// The diffuse factor of one prepared light in double precision, straight
// from the kind table.
double ReferenceFactor(const Prepared& light, const C3DVector& p, const C3DVector& n)
{
    // The vector from the point to the light is kept at full length, so d and t below carry a
    // factor of D. For a light at (1, 2, 5) and the origin, D is the root of 30, about 5.477.
    const double lx = double(light.position.x) - p.x, ly = double(light.position.y) - p.y,
                 lz = double(light.position.z) - p.z;
    const double D = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double d = n.x * lx + n.y * ly + n.z * lz;
    // This is a cosine as it stands, because the direction is expected to have unit length and to
    // point towards the light. Plain directional kinds need nothing else, so their position has no
    // effect.
    const double e = double(n.x) * light.direction.x + double(n.y) * light.direction.y + double(n.z) * light.direction.z;
    const double t = light.direction.x * lx + light.direction.y * ly + light.direction.z * lz;
    // s is the cosine to the spot axis while t is that cosine times D. The two are not
    // interchangeable: the plain and ranged spots compare s with the cone, the attenuated spots
    // compare t.
    const double s = t / D;
    const double a0 = light.a0, a1 = light.a1, a2 = light.a2, x = light.exponent, cone = light.coneCos;
    // The mask drops bits that do not alter the diffuse factor. A specular point light of kind
    // 0x108 therefore lands on the same case as 0x8.
    switch (light.kind & 0x2000707f) {
    case 0x2:
    case 0x4:
        return e > 0 ? e : 0;
    // The test on d rejects surfaces facing away and also a light exactly at the point, where D is
    // 0 and the division would fail.
    case 0x8:
        return d > 0 ? d / D : 0;
    case 0x10:
        return d > 0 && s > cone ? std::pow(s, x) * d / D : 0;
    case 0x1008:
    case 0x3008:
    case 0x7008:
        return d > 0 ? d / (D * (a0 + D * (a1 + D * a2))) : 0;
    // The linear coefficient is left out for this kind. With 1, 0.5, 0.25 and D = 5.477 the
    // attenuation is 1 + 7.5 = 8.5, against about 11.24 for the full polynomial above.
    case 0x5008:
        return d > 0 ? d / (D * (a0 + a2 * D * D)) : 0;
    case 0x1010:
    case 0x3010:
    case 0x7010:
        // Here t itself is raised to the exponent. In the table rows aimed straight at the origin
        // t equals D, so an exponent of 2 contributes a factor of 30 and not 1.
        return d > 0 && t > cone ? std::pow(t, x) * d / (D * (a0 + D * (a1 + D * a2))) : 0;
    case 0x5010:
        return d > 0 && t > cone ? std::pow(t, x) * d / (D * (a0 + a2 * D * D)) : 0;
    case 0x3004:
    case 0x5004:
    case 0x7004:
        // There is no division by D because e is already a cosine. Kind 0x5004 does use the linear
        // coefficient, unlike 0x5008 and 0x5010.
        return e > 0 ? e / (a0 + a1 * D + a2 * D * D) : 0;
    case 0x20000008: {
        // A distance of exactly a1 already counts as out of range.
        if (!(D < a1 && d > 0))
            return 0;
        // Between a0 and a1 the light fades along a smooth cubic step, with a2 = 1 / (a1 - a0)
        // mapping the distance to 0..1. For a0 = 4, a1 = 8 and D = 5.477, w is about 0.369 and the
        // fade about 0.69.
        const double w = (D - a0) * a2;
        return d / D * (D <= a0 ? 1.0 : 1.0 - w * w * (3 - 2 * w));
    }
    case 0x20000010: {
        if (!(D < a1 && d > 0 && s > cone))
            return 0;
        // For this kind a2 is the cosine of the inner cone, not an attenuation term. Inside it the
        // light is full; between the cones it rises linearly, with x as the reciprocal of their
        // difference. The fringe row has s of about 0.591, so g = (0.591 - 0.5) / 0.45, or about
        // 0.2.
        const double g = s > a2 ? 1.0 : (s - cone) * x;
        return d / D * s * g * (1.0 - D * light.rangeFactor);
    }
    // Combinations without a row of their own give no diffuse light. The ambient kind 0x1 ends
    // here, and so does 0x20001008, whose range and attenuation bits do not go together.
    default:
        return 0;
    }
}

// The prepared lights are filled in by hand, so this checks AddDiffuseTerm alone, without the
// conversions that PrepareLights makes.
TEST(VertexLighting, DiffuseTermAgreesWithTheKindTable)
{
    // The numeric fields are copied straight into the prepared light: cone becomes coneCos and
    // range becomes rangeFactor. lit tells whether the reference factor must be above zero, which
    // catches a row that misses the case it is named for.
    struct Row {
        const char* name;
        uint32_t kind;
        C3DVector position;
        C3DVector direction;
        C3DVector normal;
        float a0, a1, a2, exponent, cone, range;
        bool lit;
    };
    const C3DVector up(0, 0, 1), down(0, 0, -1);
    // Normalised because the reference treats the light's direction as a unit vector.
    const C3DVector towards = C3DVector(1, 2, 5).Normalized();
    // The point lit is the origin; most lights stand at (1, 2, 5).
    const Row rows[] = {
        {"directional", 0x2, {}, towards, up, 0, 0, 0, 1, 0, 0, true},
        {"towards mesh", 0x4, {}, towards, up, 0, 0, 0, 1, 0, 0, true},
        {"directional behind", 0x2, {}, towards, down, 0, 0, 0, 1, 0, 0, false},
        {"point", 0x8, {1, 2, 5}, {}, up, 0, 0, 0, 1, 0, 0, true},
        {"point facing away", 0x8, {1, 2, 5}, {}, down, 1, 0, 0, 1, 0, 0, false},
        {"attenuated point facing away", 0x7008, {1, 2, 5}, {}, down, 1, 0.5f, 0.1f, 1, 0, 0, false},
        {"spot", 0x10, {1, 2, 5}, towards, up, 0, 0, 0, 4, 0.9f, 0, true},
        {"spot outside its cone", 0x10, {1, 2, 5}, up, up, 0, 0, 0, 4, 0.99f, 0, false},
        {"point 0x1000", 0x1008, {1, 2, 5}, {}, up, 2, 0.5f, 0.25f, 1, 0, 0, true},
        {"point 0x3000", 0x3008, {1, 2, 5}, {}, up, 1, 0.5f, 0.25f, 1, 0, 0, true},
        {"point 0x5000", 0x5008, {1, 2, 5}, {}, up, 1, 0.5f, 0.25f, 1, 0, 0, true},
        {"point 0x7000", 0x7008, {1, 2, 5}, {}, up, 1, 0.5f, 0.25f, 1, 0, 0, true},
        {"spot 0x1000", 0x1010, {1, 2, 5}, towards, up, 2, 0.5f, 0.25f, 2, 0.9f, 0, true},
        {"spot 0x3000", 0x3010, {1, 2, 5}, towards, up, 1, 0.5f, 0.25f, 2, 0.9f, 0, true},
        {"spot 0x5000", 0x5010, {1, 2, 5}, towards, up, 1, 0.5f, 0.25f, 2, 0.9f, 0, true},
        {"spot 0x7000", 0x7010, {1, 2, 5}, towards, up, 1, 0.5f, 0.25f, 2, 0.9f, 0, true},
        {"directional 0x3000", 0x3004, {1, 2, 5}, towards, up, 1, 0.5f, 0.25f, 1, 0, 0, true},
        {"directional 0x5000", 0x5004, {1, 2, 5}, towards, up, 1, 0.5f, 0.25f, 1, 0, 0, true},
        {"directional 0x7000", 0x7004, {1, 2, 5}, towards, up, 1, 0.5f, 0.25f, 1, 0, 0, true},
        {"ranged point between", 0x20000008, {1, 2, 5}, {}, up, 4, 8, 0.25f, 1, 0, 0, true},
        {"ranged point inside", 0x20000008, {1, 2, 5}, {}, up, 6, 8, 0.5f, 1, 0, 0, true},
        {"ranged point beyond", 0x20000008, {1, 2, 5}, {}, up, 2, 5, 1 / 3.0f, 1, 0, 0, false},
        {"ranged spot inner", 0x20000010, {1, 2, 5}, towards, up, 0, 10, 0.95f, 10, 0.9f, 0.1f, true},
        {"ranged spot fringe", 0x20000010, {1, 2, 5}, towards * 0.5f + C3DVector(0.5f, 0, 0), up, 0, 10, 0.95f,
         1 / 0.45f, 0.5f, 0.1f, true},
        {"ambient only", 0x1, {1, 2, 5}, towards, up, 0, 0, 0, 1, 0, 0, false},
        {"unknown kind", 0x40, {1, 2, 5}, towards, up, 0, 0, 0, 1, 0, 0, false},
        {"ranged with attenuation bits", 0x20001008, {1, 2, 5}, {}, up, 4, 8, 0.25f, 1, 0, 0, false},
    };
    for (const Row& row : rows) {
        Prepared light;
        light.kind = row.kind;
        light.position = row.position;
        light.direction = row.direction;
        light.a0 = row.a0;
        light.a1 = row.a1;
        light.a2 = row.a2;
        light.exponent = row.exponent;
        light.coneCos = row.cone;
        light.rangeFactor = row.range;
        // Four different values, so that a swapped channel shows up as a wrong result.
        light.diffuseProduct = {100, 50, 25, 200};
        const double factor = ReferenceFactor(light, {}, row.normal);
        ASSERT_EQ(factor > 0, row.lit) << row.name;  // the rows mean what they say
        // The colour starts non-zero to prove that the term is added and does not overwrite. For
        // unlit rows these four values must come back unchanged.
        CColor colour(1, 2, 3, 4);
        CVertexPipeline::AddDiffuseTerm(colour, light, {}, row.normal);
        const double expected[] = {1 + 100 * factor, 2 + 50 * factor, 3 + 25 * factor, 4 + 200 * factor};
        const float got[] = {colour.r, colour.g, colour.b, colour.a};
        // The tolerance is relative, with a small floor. For the plain point row the factor is
        // about 0.913, so red should be near 92.3 and may be off by about 0.028.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], expected[i], 3e-4 * std::abs(expected[i]) + 1e-5) << row.name << " channel " << i;
    }
}

// A quad 10 ahead of the camera, facing it, lit in model space.
struct LitQuad {
    LitQuad() { quad.AddQuad(0, 0); }

    CPipelineMesh View(const CMaterial* material) { return quad.Lit(material); }
    // The diffuse colours of the four render vertices.
    std::vector<uint32_t> Diffuse(CVertexPipeline& pipeline, const CMaterial& material, uint32_t extra = 0)
    {
        const CPipelineMesh mesh = View(&material);
        uint32_t flags = kTransform | extra;
        // The transform takes the flags by reference and may change them, so the two later steps
        // must be given the same variable, not the initial value.
        pipeline.TransformVertices(camera, node, mesh, flags);
        pipeline.PrepareLights(camera, node, mesh, flags);
        const uint32_t* colours = pipeline.CombineColours(camera, node, mesh, flags);
        // The colours are copied out because the pointer leads to storage that the next run of the
        // pipeline can write to again.
        return {colours, colours + 4};
    }

    ScreenCamera camera;
    // With no rotation and a scale of 1, camera space is model space moved by 10 along z. The eye
    // therefore lies at model (0, 0, -10), on the side the quad faces.
    CFrame node{CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f};
    FullMesh quad;
};

TEST(VertexLighting, SwitchedOffLightsLeaveStoredOrEmissiveColours)
{
    LitQuad quad;
    CMaterial material = WhiteMaterial();
    material.SetEmissive(0.2f, 0.4f, 0.6f, 1.0f);
    // The bit 0x10000000 switches the light off: it stays registered but must not reach the
    // prepared list.
    const CLight off = MakeLight(0x10000008, {0, 0, 0});
    CVertexPipeline pipeline(2048, 2048, 16);
    pipeline.AddLight(off);
    // The emissive colour is scaled by 255 and packed: 0.2 gives 51 or 0x33, 0.4 gives 0x66 and
    // 0.6 gives 0x99.
    EXPECT_EQ(quad.Diffuse(pipeline, material), std::vector<uint32_t>(4, 0xFF336699u));
    EXPECT_TRUE(pipeline.PreparedLights().empty());
    // Out of range on the emissive-only path packs as 255, either way.
    material.SetEmissive(1.5f, -0.5f, 0.0f, 1.0f);
    // Red at 1.5 and green at -0.5 both become 255. Once a light is prepared the rule differs:
    // negative sums are clamped to 0, as PackingClampsAndAlphaAccumulates expects.
    EXPECT_EQ(quad.Diffuse(pipeline, material)[0], 0xFFFFFF00u);

    // Stored colours pass through unchanged.
    const uint32_t stored[4] = {1, 2, 3, 4};
    pipeline.SetCurrentDiffuse(stored);
    const CPipelineMesh mesh = quad.View(&material);
    // This compares addresses, not contents: with no prepared light the caller's own array is
    // handed back without a copy.
    EXPECT_EQ(pipeline.CombineColours(quad.camera, quad.node, mesh, kTransform), stored);

    // A group without a material keeps its colours.
    pipeline.SetCurrentDiffuse(nullptr);
    pipeline.DiffuseArray()[0] = 0x12345678u;
    const CPipelineMesh bare = quad.View(nullptr);
    EXPECT_EQ(pipeline.CombineColours(quad.camera, quad.node, bare, kTransform)[0], 0x12345678u);
}

// A light with a constant attenuation term alone is prepared as an unattenuated one whose colour
// is divided by that term. Dividing (0.8, 0.6, 0.4, 1) by 2 gives the plain light's (0.4, 0.3,
// 0.2, 0.5), alpha included.
TEST(VertexLighting, ConstantAttenuationFoldsIntoTheColour)
{
    LitQuad quad;
    const CMaterial material = WhiteMaterial();
    CLight folded = MakeLight(0x1008, {0, 0, 4}, {0.8f, 0.6f, 0.4f, 1});
    folded.attenuation0 = 2.0f;
    folded.attenuation1 = 5.0f;  // ignored once folded
    CLight plain = MakeLight(0x8, {0, 0, 4}, {0.4f, 0.3f, 0.2f, 0.5f});
    CVertexPipeline a(2048, 2048, 16), b(2048, 2048, 16);
    a.AddLight(folded);
    b.AddLight(plain);
    const std::vector<uint32_t> foldedColours = quad.Diffuse(a, material);
    EXPECT_EQ(a.PreparedLights()[0].kind, 0x8u);
    EXPECT_EQ(foldedColours, quad.Diffuse(b, material));
    // Guards against the comparison passing because both quads came out black.
    EXPECT_NE(foldedColours[0] & 0x00FFFFFFu, 0u);
}

TEST(VertexLighting, RangedPointLightFallsOffBetweenItsDistances)
{
    LitQuad quad;
    const CMaterial material = WhiteMaterial();
    // In front of vertex 0 (model (-1, -1, 0)), 6 nearer the camera.
    CLight light = MakeLight(0x20000008, {-1, -1, 4});
    light.attenuation0 = 4.0f;
    light.attenuation1 = 8.0f;
    CVertexPipeline pipeline(2048, 2048, 16);
    pipeline.AddLight(light);
    // Run for its side effect, since it fills the prepared list read next; the colours are
    // ignored.
    quad.Diffuse(pipeline, material);
    const Prepared& prepared = pipeline.PreparedLights()[0];
    // Preparation replaces the third coefficient by the reciprocal of the fading distance, 1 / (8
    // - 4).
    EXPECT_FLOAT_EQ(prepared.a2, 0.25f);
    const C3DVector normal(0, 0, -1);
    struct Case {
        float distance;
        double factor;
    };
    // At distance 6 the fade is half way: w = 0.5, so 1 - 0.25 * 2 leaves a factor of 0.5 and a
    // red value of 127.5.
    const double w = (6.0 - 4.0) * 0.25;
    const Case cases[] = {{3, 1.0}, {6, 1.0 - w * w * (3 - 2 * w)}, {8, 0.0}, {9, 0.0}};
    for (const Case& c : cases) {
        CColor colour(0, 0, 0, 0);
        // Points straight behind the light along z, facing it, have a cosine of 1, so the distance
        // factor alone decides the result.
        const C3DVector p = prepared.position + C3DVector(0, 0, c.distance);
        CVertexPipeline::AddDiffuseTerm(colour, prepared, p, normal);
        EXPECT_NEAR(colour.r, 255.0 * c.factor, 255.0 * 2e-4) << c.distance;
    }
}

TEST(VertexLighting, PackingClampsAndAlphaAccumulates)
{
    LitQuad quad;
    CMaterial material = WhiteMaterial();
    material.SetEmissive(0, 0, 0, 0.2f);    // alpha 51
    material.SetAmbient(0, 0, 0, 0.5f);     // times the ambient sum's alpha 1 + 255
    material.SetDiffuse(1, 1, 1, 0.1f);     // 25.5 more alpha from the light below
    CLight ambient = MakeLight(0x1, {0, 0, 0}, {0, 0, 0, 0});
    // This light gives alpha and no colour, which keeps its share apart from the sun's.
    ambient.ambient = {0, 0, 0, 1};
    // Straight at the quad: its direction towards the light is -z, the normals' own.
    const CLight sun = MakeLight(0x2, {0, 0, 0}, {2.0f, -1.0f, 0.5f, 1.0f});
    CVertexPipeline pipeline(2048, 2048, 16);
    pipeline.AddLight(ambient);
    pipeline.AddLight(sun);
    const uint32_t colour = quad.Diffuse(pipeline, material)[0];
    // The shares are summed before the fraction is cut off: 51 + 128 + 25.5 = 204.5 packs as 204.
    EXPECT_EQ(Channel(colour, 24), 51 + 128 + 25);
    EXPECT_EQ(Channel(colour, 16), 255);  // 510
    EXPECT_EQ(Channel(colour, 8), 0);     // -255
    EXPECT_EQ(Channel(colour, 0), 127);   // 127.5 truncated

    // Stored colours replace the emissive term and add to the sum.
    uint32_t* stored = pipeline.DiffuseArray();
    for (int i = 0; i < 4; ++i)
        stored[i] = 0x10203040u;
    // The choice of stored colours must outlast the transform and the light preparation inside
    // Diffuse, which run before the colours are combined.
    pipeline.SetCurrentDiffuse(stored);
    const uint32_t withStored = quad.Diffuse(pipeline, material)[0];
    // The emissive 51 is gone and the stored 16 takes its place, for a total of 16 + 1 + 128 + 25
    // = 170. Blue becomes 64 + 127 = 191.
    EXPECT_EQ(Channel(withStored, 24), 0x10 + 1 + 128 + 25);
    EXPECT_EQ(Channel(withStored, 0), 0x40 + 127);
}

// The specular colour of vertex 0 under one light standing 10 in front of
// it, the eye at the camera.
TEST(VertexLighting, SpecularOnOffAndAttenuated)
{
    LitQuad quad;
    const CMaterial material = WhiteMaterial();
    const CPipelineMesh mesh = quad.View(&material);
    // Each call uses a fresh pipeline, so no prepared light or colour carries over from one case
    // to the next.
    const auto specular = [&](const CLight& light, uint32_t passFlags) {
        CVertexPipeline pipeline(2048, 2048, 16);
        pipeline.AddLight(light);
        uint32_t flags = kTransform | passFlags;
        pipeline.TransformVertices(quad.camera, quad.node, mesh, flags);
        // A marker value, put in after the transform, that shows whether the specular step wrote
        // to the array.
        pipeline.SpecularArray()[0] = 0xABCDEF01u;
        pipeline.PrepareLights(quad.camera, quad.node, mesh, flags);
        const uint32_t* out = pipeline.ComputeSpecular(quad.camera, quad.node, mesh, flags);
        // For a specular light, preparation stores the material's power in rangeFactor, so that
        // field has a different meaning here than for the ranged spot.
        if ((passFlags & CVertexPipeline::kSpecular) && (light.kind & 0x100)) {
            EXPECT_EQ(pipeline.PreparedLights()[0].rangeFactor, material.power);
        }
        return out[0];
    };
    CLight light = MakeLight(0x108, {-1, -1, 0});
    light.specular = {1, 0.5f, 0.25f, 1};
    // Eye at model (0, 0, -10), light at (-1, -1, -10), vertex (-1, -1, 0).
    const C3DVector p(-1, -1, 0), n(0, 0, -1);
    const C3DVector v = (C3DVector(0, 0, -10) - p).Normalized();
    const C3DVector h = (v + C3DVector(0, 0, -1)).Normalized();
    // The half vector lies between the directions to the eye and to the light. Its cosine with the
    // normal is about 0.9975, and the eighth power about 0.980, so red should be near 250.
    const double factor = std::pow(double(C3DVector::Dot(n, h)), 8.0);
    const uint32_t lit = specular(light, CVertexPipeline::kSpecular);
    EXPECT_NEAR(Channel(lit, 16), 255.0 * factor, 1.0);
    EXPECT_NEAR(Channel(lit, 8), 127.5 * factor, 1.0);
    // One more than red, because the specular sum starts with an alpha of 1; the last case of this
    // test shows that start on its own.
    EXPECT_NEAR(Channel(lit, 24), 255.0 * factor + 1.0, 1.0);
    // Without the specular pass flag nothing is written.
    EXPECT_EQ(specular(light, 0), 0xABCDEF01u);
    // Attenuated: divided by a0 + a1 D + a2 D^2 at D = 10.
    light.kind = 0x3108;
    light.attenuation0 = 1.0f;
    light.attenuation1 = 0.1f;
    light.attenuation2 = 0.01f;
    // At distance 10 the divisor is 1 + 1 + 1 = 3, which brings red down from about 250 to about
    // 83.
    EXPECT_NEAR(Channel(specular(light, CVertexPipeline::kSpecular), 16), 255.0 * factor / 3.0, 1.0);
    // A light that is not a specular one adds nothing.
    light.kind = 0x8;
    EXPECT_EQ(specular(light, CVertexPipeline::kSpecular), 0x01000000u);
}

// The same quad and lights, once static and once deformed (camera space,
// rebuilt normals, the eye at the origin): the same colours.
TEST(VertexLighting, DeformedMeshesAreLitLikeStaticOnes)
{
    LitQuad quad;
    const CMaterial material = WhiteMaterial();
    const CPipelineMesh mesh = quad.View(&material);
    CLight point = MakeLight(0x108, {-0.5f, 0.5f, 6});
    point.specular = {1, 1, 1, 1};
    CLight spot = MakeLight(0x3010, {2, 0, 4}, {0.3f, 0.6f, 0.9f, 1});
    spot.node.SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, 0.3f));
    spot.attenuation0 = 1.0f;
    spot.attenuation1 = 0.05f;
    spot.coneCos = 0.5f;
    const auto lit = [&](uint32_t extra) {
        CVertexPipeline pipeline(2048, 2048, 16);
        pipeline.AddLight(point);
        pipeline.AddLight(spot);
        uint32_t flags = kTransform | extra;
        pipeline.TransformVertices(quad.camera, quad.node, mesh, flags);
        // Bit 0x20000 in the returned flags reports diffuse colours and 0x40000 specular ones.
        // Both must be set before the two current arrays are read.
        flags = pipeline.LightMesh(quad.camera, quad.node, mesh,
                                   flags | CVertexPipeline::kLight | CVertexPipeline::kSpecular);
        EXPECT_EQ(flags & 0x60000u, 0x60000u);
        // Entries 0 to 3 hold the diffuse colours and 4 to 7 the specular ones. They are copied
        // because the pipeline ends with this call.
        std::vector<uint32_t> colours(pipeline.CurrentDiffuse(), pipeline.CurrentDiffuse() + 4);
        colours.insert(colours.end(), pipeline.CurrentSpecular(), pipeline.CurrentSpecular() + 4);
        return colours;
    };
    const std::vector<uint32_t> still = lit(0);
    const std::vector<uint32_t> deformed = lit(CVertexPipeline::kDeformed);
    // The two runs light the quad in different spaces, so rounding can push a value across a whole
    // number before it is truncated; one step of difference is allowed.
    for (size_t i = 0; i < still.size(); ++i)
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(Channel(still[i], shift), Channel(deformed[i], shift), 1) << i << " " << shift;
    // Entry 0 is a diffuse colour and entry 4 a specular one. Both must be lit, or equal black
    // results would pass.
    EXPECT_NE(still[0] & 0xFFFFFF, 0u);
    EXPECT_NE(still[4] & 0xFFFFFF, 0u);
}

TEST(VertexLighting, LightMeshFollowsTheBatchersOrder)
{
    LitQuad quad;
    const CMaterial material = WhiteMaterial();
    const CPipelineMesh mesh = quad.View(&material);
    CVertexPipeline pipeline(2048, 2048, 16);
    uint32_t flags = kTransform;
    pipeline.TransformVertices(quad.camera, quad.node, mesh, flags);
    // No lighting: stored colours only with their flag.
    EXPECT_EQ(pipeline.LightMesh(quad.camera, quad.node, mesh, 0) & 0x60000u, 0u);
    EXPECT_EQ(pipeline.LightMesh(quad.camera, quad.node, mesh, CVertexPipeline::kStoredDiffuse) & 0x60000u,
              0x20000u);
    EXPECT_EQ(pipeline.CurrentDiffuse(), pipeline.DiffuseArray());
    // Ends the mesh so that the lit cases below do not start from the stored colours selected just
    // above.
    pipeline.EndMesh();
    // Diffuse source mode 1: the stored colours are added to the lighting.
    for (int i = 0; i < 4; ++i)
        pipeline.DiffuseArray()[i] = 0xFF000010u;
    pipeline.SetDiffuseSourceMode(1);
    const CLight sun = MakeLight(0x2, {0, 0, 0}, {0.25f, 0.25f, 0.25f, 0});
    pipeline.AddLight(sun);
    const uint32_t lit = pipeline.LightMesh(quad.camera, quad.node, mesh, CVertexPipeline::kLight);
    EXPECT_EQ(lit & 0x60000u, 0x20000u);
    // The sun adds 0.25 * 255 = 63.75 to each colour channel. Red and green pack as 63 or 0x3F,
    // and blue as 63.75 + 16 = 79.75, cut to 0x4F.
    EXPECT_EQ(pipeline.CurrentDiffuse()[2], 0xFF3F3F4Fu);
    // Fog replaces the specular colours.
    pipeline.SetFogMode(2);
    EXPECT_EQ(pipeline.LightMesh(quad.camera, quad.node, mesh, CVertexPipeline::kLight | CVertexPipeline::kSpecular) &
                  0x60000u,
              0x60000u);
    // Fog mode 2 fills the array with white, although specular lighting was asked for in the same
    // call.
    EXPECT_EQ(pipeline.CurrentSpecular()[1], 0xFFFFFFFFu);
}

// Texture mode 8: a disc around the first light.
TEST(VertexPipelineTexture, LightDisc)
{
    ScreenCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 10}, CQuaternion(), 1.0f);
    FullMesh quads;
    quads.AddQuad(0, 0);        // triangles 0, 1 in the plane z = 0
    quads.AddQuad(0, 0, -5);    // 2, 3 in z = -5, nearer the camera
    const CPipelineMesh mesh = quads.Full(false);
    // The transform must come first: the disc step changes the outcodes and triangle flags that
    // the transform has just set.
    const auto run = [&](CVertexPipeline& pipeline) {
        uint32_t flags = kTransform;
        pipeline.TransformVertices(camera, node, mesh, flags);
        pipeline.Stage(0).mode = 8;
        pipeline.Stage(0).scale = {4, 4};
        pipeline.Stage(0).offset = {0.5f, 0.5f};
        return pipeline.GenerateTexCoords(camera, node, mesh, flags);
    };
    {
        // No light: the mesh is invisible; the stage's pairs are not written.
        CVertexPipeline pipeline(2048, 2048, 16);
        EXPECT_EQ(run(pipeline) & 0x1u, 0x1u);
        // All six outside bits set mark the mesh as wholly out of view, although the stage still
        // reports coordinates.
        EXPECT_EQ(pipeline.OutcodeAnd(), 0x3fu);
        EXPECT_EQ(pipeline.CurrentTexCoords(0)[0].u, 0.0f);
    }
    {
        // The light's sphere away from the mesh.
        const CLight far = MakeLight(0x8, {100, 0, 10});
        CVertexPipeline pipeline(2048, 2048, 16);
        pipeline.AddLight(far);
        run(pipeline);
        EXPECT_EQ(pipeline.OutcodeAnd(), 0x3fu);
    }
    // The light in the plane of the first quad, at its centre: k = 0.5 / r,
    // centred on the light; the other quad's plane lies 5 away: hidden.
    const CLight lamp = MakeLight(0x8, {0, 0, 10});
    CVertexPipeline pipeline(2048, 2048, 16);
    pipeline.AddLight(lamp);
    EXPECT_EQ(run(pipeline) & 0x1u, 0x1u);
    EXPECT_EQ(pipeline.OutcodeAnd(), 0u);
    const CTexCoord* uv = pipeline.CurrentTexCoords(0);
    // Two triangles with three corners each, so c / 3 is the triangle. Its first edge e and the
    // cross product of e with the normal span the disc's plane. The light is at the model origin,
    // so a corner's position is also its offset from the light. With a scale of 4 the factor is
    // 0.5 / 4 = 0.125: one unit along e gives u = 0.625.
    for (size_t c = 0; c < 6; ++c) {
        const C3DVector& first = quads.positions[quads.indices[(c / 3) * 3]];
        const C3DVector e = (quads.positions[quads.indices[(c / 3) * 3 + 1]] - first).Normalized();
        const C3DVector b = C3DVector::Cross(e, mesh.planes[c / 3].normal);
        const C3DVector& p = quads.positions[quads.indices[c]];
        EXPECT_NEAR(uv[c].u, 0.5f + 0.125f * C3DVector::Dot(e, p), 1e-6f) << c;
        EXPECT_NEAR(uv[c].v, 0.5f + 0.125f * C3DVector::Dot(b, p), 1e-6f) << c;
    }
    EXPECT_EQ(pipeline.TriangleFlag(0), 0);
    // The second quad's plane is 5 from the light, farther than the disc's radius of 4, so both
    // its triangles are hidden.
    EXPECT_EQ(pipeline.TriangleFlag(2), CVertexPipeline::kTriangleHidden);
    EXPECT_EQ(pipeline.TriangleFlag(3), CVertexPipeline::kTriangleHidden);
}

}  // namespace
