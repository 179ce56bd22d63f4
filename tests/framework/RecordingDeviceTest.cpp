#include "framework/RecordingDevice.h"

#include <gtest/gtest.h>

#include <bit>

TEST(RecordingDevice, StartsWithTheDeviceDefaults)
{
    CRecordingDevice device(4, 800, 600);
    const CDeviceState& state = device.State();
    EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], D3DCULL_CCW);
    EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 1u);
    // Float states are stored as their raw bits in a 32-bit value, so the expected 1.0f is
    // converted the same way.
    EXPECT_EQ(state.renderStates[D3DRS_FOGEND], std::bit_cast<uint32_t>(1.0f));
    EXPECT_EQ(state.stageStates[0][D3DTSS_COLOROP], D3DTOP_MODULATE);
    EXPECT_EQ(state.stageStates[1][D3DTSS_COLOROP], D3DTOP_DISABLE);
    // The default coordinate set of a stage is its own number, so stage 2 is read here; stage 0
    // could not tell this from a plain zero.
    EXPECT_EQ(state.stageStates[2][D3DTSS_TEXCOORDINDEX], 2u);
    EXPECT_EQ(state.samplerStates[0][D3DSAMP_MINFILTER], D3DTEXF_POINT);
    EXPECT_EQ(state.viewport.width, 800u);
    EXPECT_EQ(device.TextureStageCount(), 4u);
}

TEST(RecordingDevice, RecordsCallsAsText)
{
    CRecordingDevice device;
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device.SetFVF(0x152);
    // States are logged by symbolic name but their values as plain numbers, so D3DCULL_NONE
    // appears as 1 and D3DTEXF_LINEAR as 2. The vertex format is logged in hexadecimal.
    EXPECT_EQ(device.CallTexts(), (std::vector<std::string>{
                                      "SetRenderState D3DRS_CULLMODE 1",
                                      "SetSamplerState 1 D3DSAMP_MIPFILTER 2",
                                      "SetTextureStageState 0 D3DTSS_COLORARG2 3",
                                      "SetFVF 0x152",
                                  }));
    EXPECT_EQ(device.State().renderStates[D3DRS_CULLMODE], D3DCULL_NONE);
}

TEST(RecordingDevice, RefusesIndicesOutsideItsTables)
{
    // With two stages the valid stage and sampler indices are 0 and 1, so index 2 below is the
    // first one refused.
    CRecordingDevice device(2);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(device.SetRenderState(D3DRS_COUNT, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetTextureStageState(2, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetSamplerState(2, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetTransform(D3DTS_WORLDMATRIX(256), identity), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.LightEnable(8, true), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetCurrentTexturePalette(64), D3DERR_INVALIDCALL);
    EXPECT_TRUE(device.Calls().empty());
}

TEST(RecordingDevice, BufferLocksStayInsideTheBuffer)
{
    CRecordingDevice device;
    std::unique_ptr<CDeviceBuffer> buffer;
    ASSERT_EQ(device.CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer), D3D_OK);
    void* data = nullptr;
    // The range would end at byte 68 of a 64-byte buffer.
    EXPECT_EQ(buffer->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
    // An offset past the end is refused even with size 0, while the same size is accepted at
    // offset 16.
    EXPECT_EQ(buffer->Lock(65, 0, &data, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(buffer->Lock(16, 0, &data, 0), D3D_OK);
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);  // already locked
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
}

TEST(RecordingDevice, DrawsOnlyInsideASceneWithAStream)
{
    CRecordingDevice device;
    EXPECT_EQ(device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    std::unique_ptr<CDeviceBuffer> buffer;
    // 36 bytes hold three positions of 12 bytes each, just enough for the one triangle drawn
    // below.
    device.CreateVertexBuffer(36, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer);
    device.SetStreamSource(0, buffer.get(), 0, 12);
    ASSERT_EQ(device.BeginScene(), D3D_OK);
    EXPECT_EQ(device.BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // No index buffer has been set, so the indexed draw fails although the scene and the stream
    // are in place.
    EXPECT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.EndScene(), D3D_OK);
    // Three draws were tried but one is logged: the early draw and the indexed one were refused.
    // The 4 is the value of D3DPT_TRIANGLELIST.
    EXPECT_EQ(device.CallTexts(EDeviceCall::DrawPrimitive), (std::vector<std::string>{"DrawPrimitive 4 0 1"}));
}
