/*
 * Checks which device calls CDisplay makes for a draw or a clear. Setters only record state; Draw
 * then compares it with what the device last received and sends the differences, followed by the
 * draw call. The tests therefore depend on order: a first Draw often serves just to bring the
 * device up to date, so that the next one shows the effect of a single change. Results are
 * compared either as call texts or through the state that the recording device accumulates.
 */
#include "DisplayFixture.h"

#include <algorithm>

#include "framework/Effect.h"
#include "framework/IndexBuffer.h"
#include "framework/PixelShader.h"
#include "framework/RenderDevice.h"
#include "framework/RenderStates.h"

using Texts = std::vector<std::string>;

namespace {

bool Contains(const Texts& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Matches on the beginning of a text, so a call can be found whatever its last value is. Returns
// texts.size() when nothing matches, which callers use as the sign that a call was not made.
size_t IndexOf(const Texts& texts, const std::string& prefix)
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].rfind(prefix, 0) == 0)
            return i;
    return texts.size();
}

class CTestPixelShader : public CPixelShader {};

}  // namespace

TEST_F(DisplayTest, FirstDrawSendsEveryGroupInOrder)
{
    BindTriangle();
    // Nothing has been sent yet, so even default values go out. Without a texture, stage 0 selects
    // its second argument, the vertex colour, and stage 1 is disabled. The stride of 36 fits
    // format 0x152: position 12, normal 12, colour 4 and one pair of texture coordinates 8.
    const Texts expected = {
        "SetRenderState D3DRS_CULLMODE 2",  // engine 2: clockwise
        "SetRenderState D3DRS_FILLMODE 3",
        "SetRenderState D3DRS_SHADEMODE 2",
        "SetRenderState D3DRS_ZFUNC 4",
        "SetRenderState D3DRS_ZENABLE 1",
        "SetRenderState D3DRS_ZWRITEENABLE 1",
        "SetRenderState D3DRS_DEPTHBIAS 0",
        "SetRenderState D3DRS_STENCILENABLE 0",
        "SetRenderState D3DRS_ALPHATESTENABLE 0",
        "SetRenderState D3DRS_FOGENABLE 0",
        "SetRenderState D3DRS_ALPHABLENDENABLE 0",
        "SetRenderState D3DRS_LIGHTING 0",
        "LightEnable 0 0", "LightEnable 1 0", "LightEnable 2 0", "LightEnable 3 0",
        "LightEnable 4 0", "LightEnable 5 0", "LightEnable 6 0", "LightEnable 7 0",
        "SetMaterial",
        "SetTransform 256", "SetTransform 3", "SetTransform 2",
        "SetTexture 0", "SetTexture 1",
        "SetTextureStageState 0 D3DTSS_TEXCOORDINDEX 0",
        "SetTextureStageState 0 D3DTSS_TEXTURETRANSFORMFLAGS 0",
        "SetTextureStageState 0 D3DTSS_COLOROP 3",
        "SetTextureStageState 0 D3DTSS_COLORARG2 0",
        "SetTextureStageState 0 D3DTSS_ALPHAOP 3",
        "SetTextureStageState 0 D3DTSS_ALPHAARG2 0",
        "SetTextureStageState 1 D3DTSS_TEXCOORDINDEX 1",
        "SetTextureStageState 1 D3DTSS_TEXTURETRANSFORMFLAGS 0",
        "SetTextureStageState 1 D3DTSS_COLOROP 1",
        "SetTextureStageState 1 D3DTSS_ALPHAOP 1",
        "SetStreamSource 0 0 36",
        "SetFVF 0x152",
        "SetRenderState D3DRS_CLIPPLANEENABLE 0",
        "SetRenderState D3DRS_COLORWRITEENABLE 15",
        "DrawPrimitive 4 0 1",
    };
    EXPECT_EQ(Draw(), expected);
    EXPECT_EQ(m_device.State().material.power, 8.0f);
    EXPECT_FLOAT_EQ(m_device.State().material.diffuse.r, 0.8f);
}

TEST_F(DisplayTest, AnIdenticalDrawSendsOnlyWhatGoesEveryTime)
{
    BindTriangle();
    // Brings the device up to date; the second Draw then shows what is sent regardless of change.
    Draw();
    EXPECT_EQ(Draw(), (Texts{"SetRenderState D3DRS_LIGHTING 0", "DrawPrimitive 4 0 1"}));
}

TEST_F(DisplayTest, EveryTimeItemsRepeatWhenTheyApply)
{
    BindTriangle();
    CTestPixelShader shader;
    CDisplay::SetPixelShader(&shader);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetLighting(true);
    Draw();
    // Nothing changed since the previous Draw, so these are the items sent without comparison once
    // a pixel shader, the constant colour and lighting are on. Argument 3 is the texture factor,
    // and 4294967295 is 0xFFFFFFFF, opaque white.
    EXPECT_EQ(Draw(), (Texts{
                          "SetRenderState D3DRS_LIGHTING 1",
                          "SetRenderState D3DRS_NORMALIZENORMALS 1",
                          "SetTextureStageState 0 D3DTSS_TEXCOORDINDEX 0",
                          "SetTextureStageState 1 D3DTSS_TEXCOORDINDEX 1",
                          "SetRenderState D3DRS_TEXTUREFACTOR 4294967295",
                          "SetTextureStageState 0 D3DTSS_COLORARG2 3",
                          "SetTextureStageState 0 D3DTSS_ALPHAARG2 3",
                          "DrawPrimitive 4 0 1",
                      }));
}

TEST_F(DisplayTest, TextureFactorRule)
{
    // Sent unless the constant colour is off and either lighting is on or the
    // vertices carry their own colour.
    struct Case { bool constant; bool lighting; uint32_t flags; bool sent; };
    // The formats differ in the bit 0x2000, which marks vertices with their own colour. In the
    // third row there is no constant colour, no lighting and no vertex colour, so the factor has
    // to supply the colour.
    const Case kCases[] = {
        {false, false, 0x2011, false}, {false, true, 0x11, false}, {false, false, 0x11, true},
        {true, true, 0x2011, true},    {true, false, 0x11, true},
    };
    for (const Case& c : kCases) {
        CDisplay::EnableConstantColor(c.constant);
        CDisplay::SetLighting(c.lighting);
        CDisplay::SetStreamSource(0, Buffer(3, CVertexFormat(c.flags, 2)));
        CDisplay::SetPrimitive(CDisplay::kTriangles, 3);
        EXPECT_EQ(IndexOf(Draw(), "SetRenderState D3DRS_TEXTUREFACTOR") != m_device.Calls().size(), c.sent)
            << c.constant << c.lighting << std::hex << c.flags;
    }
}

TEST_F(DisplayTest, ConstantColourPackingEdgeValues)
{
    BindTriangle();
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(CColor(1.5f, -0.5f, 0.999f, 0.0f));
    Draw();
    // Read as alpha, red, green, blue. 1.5 is limited to FF, -0.5 also ends as FF and not as 00,
    // 0.999 * 255 = 254.7 is cut to FE, and alpha 0 stays 00.
    EXPECT_EQ(m_device.State().renderStates[D3DRS_TEXTUREFACTOR], 0x00FFFFFEu);
}

TEST_F(DisplayTest, SetPushSetPopResendsTheFirstValue)
{
    BindTriangle();
    CDisplay::SetCullMode(0);
    Draw();
    CDisplay::PushStates(false);
    CDisplay::SetCullMode(1);
    EXPECT_TRUE(Contains(Draw(), "SetRenderState D3DRS_CULLMODE 3"));
    CDisplay::PopStates();
    // The pop brings back engine mode 0, but the device last received mode 1 as 3, so 1 must be
    // sent again. Comparing only with the restored entry's own earlier value would miss this. The
    // depth function never changed and stays unsent.
    const Texts third = Draw();
    EXPECT_TRUE(Contains(third, "SetRenderState D3DRS_CULLMODE 1"));
    EXPECT_FALSE(Contains(third, "SetRenderState D3DRS_ZFUNC 4"));
}

TEST_F(DisplayTest, PushAndPopAloneSendNothing)
{
    BindTriangle();
    Draw();
    // A push copies the current values, so neither it nor the matching pop creates a difference to
    // send.
    CDisplay::PushStates(false);
    CDisplay::PopStates();
    EXPECT_EQ(Draw(), (Texts{"SetRenderState D3DRS_LIGHTING 0", "DrawPrimitive 4 0 1"}));
}

TEST_F(DisplayTest, ResetPushDrawsWithTheDefaults)
{
    BindTriangle();
    CDisplay::SetBlendEnable(true);
    CDisplay::SetBlendFunc(7, 0, 9);
    Draw();
    EXPECT_EQ(m_device.State().renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    CDisplay::PushStates(true);
    BindTriangle();  // the draw block is reset too
    const Texts texts = Draw();
    EXPECT_TRUE(Contains(texts, "SetRenderState D3DRS_ALPHABLENDENABLE 0"));
    // Stage 1 starts out with coordinate index 1, but an entry pushed with reset holds 0, so this
    // counts as a change.
    EXPECT_TRUE(Contains(texts, "SetTextureStageState 1 D3DTSS_TEXCOORDINDEX 0"));
    CDisplay::PopStates();
    EXPECT_TRUE(Contains(Draw(), "SetRenderState D3DRS_ALPHABLENDENABLE 1"));
}

TEST_F(DisplayTest, NoVerticesDrawsAndSendsNothing)
{
    BindTriangle();
    CDisplay::SetPrimitive(CDisplay::kTriangles, 0);
    // The draw gives up before any state is sent, although everything is still pending at this
    // point.
    EXPECT_TRUE(Draw().empty());
}

TEST_F(DisplayTest, PrimitiveKindsAndCounts)
{
    struct Case { int32_t kind; int32_t vertices; const char* call; };
    // Points give n primitives, line lists n / 2, strips of lines n - 1, triangle lists n / 3, and
    // triangle strips and fans n - 2. Kinds 3 and 4 both draw as a line strip. Leftover vertices
    // are ignored: 7 in a triangle list give 2. A kind outside 1 to 7, or a count that yields no
    // primitive, makes no call.
    const Case kCases[] = {
        {1, 5, "DrawPrimitive 1 0 5"}, {2, 5, "DrawPrimitive 2 0 2"}, {3, 5, "DrawPrimitive 3 0 4"},
        {4, 5, "DrawPrimitive 3 0 4"}, {5, 7, "DrawPrimitive 4 0 2"}, {6, 5, "DrawPrimitive 5 0 3"},
        {7, 5, "DrawPrimitive 6 0 3"}, {0, 5, nullptr},               {8, 5, nullptr},
        {6, 1, nullptr},               {3, 1, nullptr},               {5, 2, nullptr},
    };
    // Eight vertices are enough for the largest count below, so no case is refused for reading
    // past the buffer.
    CDisplay::SetStreamSource(0, Buffer(8, CVertexFormat(0x2011, 2)));
    for (const Case& c : kCases) {
        CDisplay::SetPrimitive(c.kind, c.vertices);
        Draw();
        const Texts draws = m_device.CallTexts(EDeviceCall::DrawPrimitive);
        if (c.call == nullptr)
            EXPECT_TRUE(draws.empty()) << c.kind << " " << c.vertices;
        else
            EXPECT_EQ(draws, Texts{c.call}) << c.kind << " " << c.vertices;
    }
}

TEST_F(DisplayTest, IndexedDrawUsesTheStreamSizeAndFirstIndex)
{
    BindTriangle();
    CIndexBuffer* indices = CDisplay::CreateIndexBuffer(6, 0);
    // The test holds its own reference, so the buffer is still valid after it is unbound; the
    // Release at the end gives that reference back.
    indices->AddRef();
    CDisplay::SetIndices(indices, 3);
    const Texts texts = Draw();
    EXPECT_TRUE(Contains(texts, "SetIndices"));
    // After the type come base vertex 0, lowest index 0, the 3 vertices of the stream, first index
    // 3 and 1 primitive.
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawIndexedPrimitive), (Texts{"DrawIndexedPrimitive 4 0 0 3 3 1"}));
    CDisplay::SetIndices(nullptr, 0);
    indices->Release();
}

TEST_F(DisplayTest, DrawsReadingPastTheirBuffersAreRefused)
{
    BindTriangle();
    CDisplay::SetPrimitive(CDisplay::kTriangles, 6);  // the stream holds 3 vertices
    Draw();
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u);
    CIndexBuffer* indices = CDisplay::CreateIndexBuffer(6, 0);
    indices->AddRef();
    struct Case { int32_t first; int32_t count; bool drawn; };
    // The buffer holds 6 indices, so first + count may be at most 6: 3 + 3 fits and 4 + 3 does
    // not. The first row draws 6 indices from a stream of 3 vertices, since an indexed draw is
    // measured against the index buffer. A negative start and an empty range past the end draw
    // nothing.
    const Case kCases[] = {{0, 6, true}, {3, 3, true}, {4, 3, false}, {-1, 3, false}, {7, 0, false}};
    for (const Case& c : kCases) {
        CDisplay::SetIndices(indices, c.first);
        CDisplay::SetPrimitive(CDisplay::kTriangles, c.count);
        Draw();
        EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive), c.drawn ? 1u : 0u) << c.first << " " << c.count;
    }
    CDisplay::SetIndices(nullptr, 0);
    indices->Release();
}

TEST_F(DisplayTest, PassesDrawInPushOrderAndLeaveTheStacksInPlace)
{
    BindTriangle();
    CDisplay::PushStates(false);
    CDisplay::SetCullMode(0);
    CDisplay::PushPass(false);
    CDisplay::SetCullMode(1);
    CDisplay::PushPass(false);
    CDisplay::SetCullMode(2);
    // Drawing has to visit the entry of each pass, so the position is noted here to show that Draw
    // puts it back.
    const int entry = CDisplay::States().raster.CurrentEntry();
    const Texts texts = Draw();
    Texts culls;
    for (const std::string& text : texts)
        if (text.rfind("SetRenderState D3DRS_CULLMODE", 0) == 0 || text.rfind("DrawPrimitive", 0) == 0)
            culls.push_back(text);
    // The state before the first PushPass is a pass as well, which makes three. Engine cull modes
    // 0, 1 and 2 reach the device as 1, 3 and 2.
    EXPECT_EQ(culls, (Texts{
                         "SetRenderState D3DRS_CULLMODE 1", "DrawPrimitive 4 0 1",
                         "SetRenderState D3DRS_CULLMODE 3", "DrawPrimitive 4 0 1",
                         "SetRenderState D3DRS_CULLMODE 2", "DrawPrimitive 4 0 1",
                     }));
    EXPECT_EQ(CDisplay::States().raster.CurrentEntry(), entry);
    // One PopStates removes the pushed state together with both passes added on top of it, back to
    // the base entry with a single pass.
    CDisplay::PopStates();
    EXPECT_EQ(CDisplay::States().raster.CurrentEntry(), CStateStack<SRasterBlock>::kBase);
    EXPECT_EQ(CDisplay::States().draw.Current().passCount, 1);
}

TEST_F(DisplayTest, MipFilteringNeedsMoreThanOneLevel)
{
    BindTriangle();
    CRecordingTexture single(m_device, 1);
    CRecordingTexture chain(m_device, 3);
    CDisplay::SetTextureFilter(0, 2, 2, 2);
    CDisplay::SetTexture(0, &single);
    // The filter asked for is the same in both draws. With one level there is nothing to blend
    // between, so 0 (none) is sent; with three levels the requested 2 (linear) goes through.
    EXPECT_TRUE(Contains(Draw(), "SetSamplerState 0 D3DSAMP_MIPFILTER 0"));
    CDisplay::SetTexture(0, &chain);
    EXPECT_TRUE(Contains(Draw(), "SetSamplerState 0 D3DSAMP_MIPFILTER 2"));
}

TEST_F(DisplayTest, APaletteIsSelectedBeforeItsTextureIsBound)
{
    BindTriangle();
    CRecordingTexture texture(m_device, 1, 5);
    CDisplay::SetTexture(0, &texture);
    const Texts texts = Draw();
    // IndexOf returns the size for a missing text, so a palette call that was never made fails
    // here. The device state below confirms that the texture itself was bound.
    EXPECT_LT(IndexOf(texts, "SetCurrentTexturePalette 5"), IndexOf(texts, "SetTexture 0"));
    EXPECT_EQ(m_device.State().textures[0], texture.DeviceTexture());
}

TEST_F(DisplayTest, ReplacingATextureKeepsTheLastCombineState)
{
    BindTriangle();
    CRecordingTexture first(m_device, 1);
    CRecordingTexture second(m_device, 1);
    CDisplay::SetTexture(0, &first);
    CDisplay::SetStageMode(0, 3);
    EXPECT_TRUE(Contains(Draw(), "SetTextureStageState 0 D3DTSS_COLOROP 2"));
    CDisplay::SetTexture(0, &second);
    const Texts texts = Draw();
    EXPECT_TRUE(Contains(texts, "SetTexture 0"));
    // An index equal to the size means the call is absent: the combine mode belongs to the stage,
    // not to the texture, so a new texture does not cause it to be sent again.
    EXPECT_EQ(IndexOf(texts, "SetTextureStageState 0 D3DTSS_COLOROP"), texts.size());
}

TEST_F(DisplayTest, StageZeroWithoutItsTextureTakesTheVertexColourWhateverTheLastCombine)
{
    BindTriangle();
    CRecordingTexture texture(m_device, 1);
    CDisplay::SetTexture(0, &texture);
    CDisplay::SetStageMode(0, 3);
    Draw();
    // A reference into the device's state, so the checks below see the values left by the latest
    // Draw.
    const auto& stage = m_device.State().stageStates[0];
    EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_SELECTARG1);
    CDisplay::SetTexture(0, nullptr);
    Draw();
    EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_SELECTARG2);
    EXPECT_EQ(stage[D3DTSS_ALPHAOP], D3DTOP_SELECTARG2);
    EXPECT_EQ(stage[D3DTSS_COLORARG2], static_cast<uint32_t>(D3DTA_DIFFUSE));
    // Mode 3 is not set again. The fallback to the vertex colour changed only what the device
    // holds, so binding a texture has to bring the recorded combine back.
    CDisplay::SetTexture(0, &texture);
    Draw();
    EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_SELECTARG1);
}

TEST_F(DisplayTest, CombineModes)
{
    struct Case { int32_t mode; Texts sent; };
    // The order of the rows matters, because each starts from what the previous one left on the
    // device. A new mode sends its whole list, even values that stay the same, such as COLORARG1 2
    // in modes 2 and 3. Mode 5 sends nothing and leaves the settings of mode 4 in force.
    const Case kCases[] = {
        {1, {"COLOROP 1", "ALPHAOP 1"}},
        {2, {"COLORARG1 2", "COLOROP 4", "COLORARG2 1", "ALPHAOP 4", "ALPHAARG1 2", "ALPHAARG2 1"}},
        {3, {"COLORARG1 2", "COLOROP 2", "COLORARG2 1", "ALPHAOP 2", "ALPHAARG1 2", "ALPHAARG2 1"}},
        {4, {"COLORARG1 2", "COLOROP 13", "COLORARG2 1", "ALPHAOP 4", "ALPHAARG1 1", "ALPHAARG2 2"}},
        {5, {}},
        {6, {"COLORARG1 2", "COLOROP 7", "COLORARG2 1", "ALPHAOP 1"}},
        {9, {"COLOROP 3", "ALPHAOP 3"}},
    };
    BindTriangle();
    CRecordingTexture texture(m_device, 1);
    CDisplay::SetTexture(1, &texture);
    for (const Case& c : kCases) {
        CDisplay::SetStageMode(1, c.mode);
        Texts sent;
        for (const std::string& text : Draw()) {
            const std::string prefix = "SetTextureStageState 1 D3DTSS_";
            // Keeps the combine settings of stage 1 only; coordinate index and transform flags are
            // sent by separate rules.
            if (text.rfind(prefix, 0) == 0 && text.find("TEXCOORDINDEX") == std::string::npos &&
                text.find("TEXTURETRANSFORMFLAGS") == std::string::npos)
                sent.push_back(text.substr(prefix.size()));
        }
        EXPECT_EQ(sent, c.sent) << "mode " << c.mode;
    }
    // Explicit operations go through the tables.
    CDisplay::SetStageOps(1, 3, 3, 0, 5, 1, 6);
    Draw();
    const auto& stage = m_device.State().stageStates[1];
    EXPECT_EQ(stage[D3DTSS_COLOROP], D3DTOP_MODULATE);
    EXPECT_EQ(stage[D3DTSS_COLORARG2], D3DTA_CURRENT);
    EXPECT_EQ(stage[D3DTSS_ALPHAARG1], D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    EXPECT_EQ(stage[D3DTSS_ALPHAARG2], D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    EXPECT_EQ(stage[D3DTSS_ALPHAOP], D3DTOP_SELECTARG1);
}

TEST_F(DisplayTest, CoordinateGeneration)
{
    BindTriangle();
    CRecordingTexture texture(m_device, 1);
    CDisplay::SetTexture(0, &texture);
    CDisplay::SetTexCoordIndex(0, 1);
    struct Case { int32_t mode; uint32_t index; uint32_t flags; };
    // The device index joins the coordinate set, 1 here, with a generation flag in the high bits,
    // so the set must survive in every mode. Mode 5 generates from the position like mode 2 but
    // leaves the transform off, and mode 7 generates nothing.
    const Case kCases[] = {
        {1, 1 | D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_COUNT2},
        {2, 1 | D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2},
        {5, 1 | D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_DISABLE},
        {6, 1 | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT3},
        {7, 1, D3DTTFF_DISABLE},
    };
    for (const Case& c : kCases) {
        CDisplay::SetTexGenMode(0, c.mode);
        Draw();
        EXPECT_EQ(m_device.State().stageStates[0][D3DTSS_TEXCOORDINDEX], c.index) << c.mode;
        EXPECT_EQ(m_device.State().stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], c.flags) << c.mode;
    }
    CDisplay::SetTexGenMode(0, 1);
    Draw();
    const auto& sphere = m_device.State().transforms[D3DTS_TEXTURE(0)];
    // Scale 0.5 and offset 0.5 map a normal component from -1..1 to 0..1: -1 gives 0 and 1 gives
    // 1.
    EXPECT_EQ(sphere[0], 0.5f);
    EXPECT_EQ(sphere[12], 0.5f);
    EXPECT_EQ(sphere[13], 0.5f);
}

TEST_F(DisplayTest, CameraSpaceProjectionUsesTheInverseOfModelTimesCamera)
{
    BindTriangle();
    CRecordingTexture texture(m_device, 1);
    CDisplay::SetTexture(0, &texture);
    CMatrix4 model, camera, textureMatrix;
    model.SetTranslation({1, 2, 3});
    camera.SetScale(2);
    textureMatrix.SetScale(3);
    CDisplay::SetTransform(0, model);
    CDisplay::SetTransform(2, camera);
    CDisplay::SetTransform(3, textureMatrix);
    CDisplay::SetTexGenMode(0, 3);
    Draw();
    // Generated coordinates arrive in camera space. The inverse takes them back to model space
    // first and the texture matrix applies after that, so the order of the factors matters.
    const CMatrix4 expected = (model * camera).Inverse() * textureMatrix;
    const auto& sent = m_device.State().transforms[D3DTS_TEXTURE(0)];
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(sent[i], expected.Data()[i]) << i;
}

TEST_F(DisplayTest, TextureMatricesWaitForTheirStageToTransform)
{
    BindTriangle();
    CMatrix4 scale;
    scale.SetScale(2);
    CDisplay::SetTransform(4, scale);  // stage 1's texture matrix
    EXPECT_FALSE(Contains(Draw(), "SetTransform 17"));
    CDisplay::SetTextureTransformFlags(1, 2);
    // The matrix has not changed since the first Draw, which held it back because the stage did
    // not transform. It must still count as unsent, or turning the transform on would use a stale
    // matrix.
    EXPECT_TRUE(Contains(Draw(), "SetTransform 17"));
    EXPECT_EQ(m_device.State().stageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS], D3DTTFF_COUNT2);
}

TEST_F(DisplayTest, IndexedBlendingSendsThePaletteAtEveryDraw)
{
    CDisplay::SetStreamSource(0, Buffer(3, CVertexFormat(kVertexPosition | 0x300, 0)));
    CDisplay::SetPrimitive(CDisplay::kTriangles, 3);
    CDisplay::SetBlendMatrixCount(2);
    Draw();
    const Texts second = Draw();
    // 256 and 257 are the world matrices of the two blend entries, sent again although nothing
    // changed. Blending is switched on before the draw and off after it, so a later draw without
    // blending starts clean. The texture factor appears because this format has no colour and
    // lighting is off.
    EXPECT_EQ(second, (Texts{
                          "SetRenderState D3DRS_INDEXEDVERTEXBLENDENABLE 1",
                          "SetRenderState D3DRS_VERTEXBLEND 2",
                          "SetRenderState D3DRS_LIGHTING 0",
                          "SetRenderState D3DRS_TEXTUREFACTOR 4294967295",
                          "SetTextureStageState 0 D3DTSS_COLORARG2 3",
                          "SetTextureStageState 0 D3DTSS_ALPHAARG2 3",
                          "SetTransform 256",
                          "SetTransform 257",
                          "DrawPrimitive 4 0 1",
                          "SetRenderState D3DRS_VERTEXBLEND 0",
                          "SetRenderState D3DRS_INDEXEDVERTEXBLENDENABLE 0",
                      }));
}

TEST_F(DisplayTest, LightsAndTheirAttenuation)
{
    BindTriangle();
    const CColor white(1, 1, 1, 1);
    // Both lights get the same attenuation numbers, but only light 0 has the flag that makes them
    // count. Light 1 falls back to 1, 0 and so keeps its full strength at any distance.
    CDisplay::SetLight(0, kLightPoint | kLightAttenuated, white, white, white, 0.5f, 0.25f, 0.125f, 10, 1, 0.2f, 0.4f);
    CDisplay::SetLight(1, kLightSpot, white, white, white, 0.5f, 0.25f, 0.125f, 10, 1, 0.2f, 0.4f);
    CDisplay::SetLightEnable(0, true);
    CDisplay::SetLightEnable(1, true);
    CDisplay::SetLightPosition(0, {1, 2, 3});
    const Texts texts = Draw();
    EXPECT_TRUE(Contains(texts, "SetLight 0"));
    const D3DLIGHT9& point = m_device.State().lights[0];
    EXPECT_EQ(point.type, D3DLIGHT_POINT);
    EXPECT_EQ(point.attenuation1, 0.25f);
    EXPECT_EQ(point.position[2], 3.0f);
    const D3DLIGHT9& spot = m_device.State().lights[1];
    EXPECT_EQ(spot.type, D3DLIGHT_SPOT);
    EXPECT_EQ(spot.attenuation0, 1.0f);
    EXPECT_EQ(spot.attenuation1, 0.0f);
    EXPECT_EQ(spot.theta, 0.2f);
    EXPECT_EQ(spot.phi, 0.4f);
    // The light was sent by the previous Draw and has not changed since.
    EXPECT_FALSE(Contains(Draw(), "SetLight 0"));
}

TEST_F(DisplayTest, RenderStateTranslations)
{
    BindTriangle();
    CDisplay::SetAlphaTest(true);
    CDisplay::SetAlphaFunc(4, 1.5f);
    CDisplay::SetFogEnable(true);
    CDisplay::SetFog(2, 10, 100, 0.5f);
    CDisplay::SetStencilMode(2);
    CDisplay::SetStencilOps(1, 3, 5);
    CDisplay::SetDepthTest(2);
    CDisplay::SetColorWriteMask(true, false, true, false);
    CDisplay::SetClipPlane(true, {0, 1, 0, -2});
    Draw();
    const auto& rs = m_device.State().renderStates;
    // 1.5 * 255 = 382.5, cut to 382.
    EXPECT_EQ(rs[D3DRS_ALPHAREF], 382u);  // not clamped
    EXPECT_EQ(rs[D3DRS_ALPHAFUNC], D3DCMP_GREATEREQUAL);
    EXPECT_EQ(rs[D3DRS_FOGTABLEMODE], D3DFOG_LINEAR);
    EXPECT_EQ(rs[D3DRS_FOGCOLOR], 0xFF000000u);
    EXPECT_EQ(rs[D3DRS_TWOSIDEDSTENCILMODE], 1u);
    EXPECT_EQ(rs[D3DRS_STENCILFAIL], D3DSTENCILOP_ZERO);
    EXPECT_EQ(rs[D3DRS_STENCILZFAIL], D3DSTENCILOP_INCR);
    EXPECT_EQ(rs[D3DRS_STENCILPASS], D3DSTENCILOP_INVERT);
    EXPECT_EQ(rs[D3DRS_ZENABLE], D3DZB_USEW);
    // Red is 1 and blue is 4, which gives 5; green (2) and alpha (8) are masked out.
    EXPECT_EQ(rs[D3DRS_COLORWRITEENABLE], 5u);
    EXPECT_EQ(rs[D3DRS_CLIPPLANEENABLE], 1u);
    EXPECT_EQ(m_device.State().clipPlanes[0][3], -2.0f);
}

TEST_F(DisplayTest, ClearSendsOnlyTheViewportAndMapsItsFlags)
{
    const uint32_t colour = 0xFF102030;
    CDisplay::Clear(8, &colour, 1.0f, 0);
    CDisplay::SetViewport(CViewport(10, 20, 109, 69));
    CDisplay::Clear(6, &colour, 0.5f, 3);
    // Engine flag 8 becomes the device's target flag 1, while 6, depth and stencil, comes out as
    // 6. Viewport corners are inclusive: 109 - 10 + 1 = 100 wide and 69 - 20 + 1 = 50 high. No
    // other pending state is sent, and the first clear needs no viewport.
    EXPECT_EQ(m_device.CallTexts(), (Texts{
                                        "Clear 1 4279246896 0",
                                        "SetViewport 10 20 100 50",
                                        "Clear 6 4279246896 3",
                                    }));
}

TEST_F(DisplayTest, AnInvertedViewportIsEmpty)
{
    CDisplay::SetViewport(CViewport(100, 100, 50, 40));
    const uint32_t colour = 0;
    // The clear is what sends the viewport. 50 - 100 + 1 = -49 has to become 0, because the
    // unsigned size on the device would turn it into a huge number.
    CDisplay::Clear(1, &colour, 1.0f, 0);
    EXPECT_EQ(m_device.State().viewport.width, 0u);
    EXPECT_EQ(m_device.State().viewport.height, 0u);
}

TEST_F(DisplayTest, SetterIndicesOutsideTheirTablesAreIgnored)
{
    CRecordingTexture texture(m_device, 1);
    CDisplay::SetTexture(16, &texture);
    CDisplay::SetTexture(-1, &texture);
    CDisplay::SetLightEnable(8, true);
    CDisplay::SetStageMode(8, 2);
    CDisplay::SetTransform(275, CMatrix4());
    CDisplay::SetStreamSource(8, nullptr);
    for (const auto& sampler : CDisplay::States().samplers)
        EXPECT_EQ(sampler.Current().texture, nullptr);
    // Reading outside the table gives a default matrix in place of an element beyond its end.
    EXPECT_EQ(CDisplay::GetTransform(275), CMatrix4());
}

namespace {

// Pretends to have two passes, succeeds at every call and writes one mark per call, so the whole
// sequence can be compared as a single string.
class CFakeDeviceEffect : public CDeviceEffect {
public:
    int32_t Begin(uint32_t* passes) override
    {
        *passes = 2;
        m_log += "B";
        return D3D_OK;
    }
    int32_t BeginPass(uint32_t pass) override
    {
        m_log += "P" + std::to_string(pass);
        return D3D_OK;
    }
    int32_t CommitChanges() override
    {
        m_log += "C";
        return D3D_OK;
    }
    int32_t EndPass() override
    {
        m_log += "e";
        return D3D_OK;
    }
    int32_t End() override
    {
        m_log += "E";
        return D3D_OK;
    }
    std::string m_log;
};

// Hands out whatever device effect it was given, which may be null, and does not own it; the
// caller keeps it alive.
class CTestEffect : public CEffect {
public:
    explicit CTestEffect(CDeviceEffect* deviceEffect) : m_deviceEffect(deviceEffect) {}
    CDeviceEffect* DeviceEffect() const override { return m_deviceEffect; }

private:
    CDeviceEffect* m_deviceEffect;
};

}  // namespace

TEST_F(DisplayTest, AnEffectWithoutADeviceEffectDrawsNothing)
{
    BindTriangle();
    CTestEffect effect(nullptr);
    CDisplay::SetEffect(&effect);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(DisplayTest, AnEffectDrawsEachOfItsPasses)
{
    BindTriangle();
    CFakeDeviceEffect deviceEffect;
    CTestEffect effect(&deviceEffect);
    CDisplay::SetEffect(&effect);
    Draw();
    // Begin, then pass 0 with its commit and end, then pass 1 likewise, then End. The commit has
    // to come inside the pass, after BeginPass. The log does not show the draws, so they are
    // counted separately, one for each pass.
    EXPECT_EQ(deviceEffect.m_log, "BP0CeP1CeE");
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 2u);
}
