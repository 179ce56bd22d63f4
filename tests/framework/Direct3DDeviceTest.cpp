// The device's creation, reset and capabilities, on a recording device handed
// out in place of the OpenGL one.
#include "framework/Direct3D.h"
#include "framework/Direct3D2DTexture.h"
#include "framework/Direct3DDevice.h"
#include "framework/DisplaySettings.h"
#include "framework/Exception.h"
#include "framework/RecordingDevice.h"
#include "platform/GLDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

class CFixedSurface : public CDeviceSurface {
public:
    CFixedSurface() { m_desc.width = 640, m_desc.height = 480; }
    const D3DSURFACE_DESC& Desc() const override { return m_desc; }
    int32_t LockRect(D3DLOCKED_RECT*, const RECT*, uint32_t) override { return D3DERR_INVALIDCALL; }
    int32_t UnlockRect() override { return D3D_OK; }

private:
    D3DSURFACE_DESC m_desc;
};

// A device with capabilities of the test's choosing, render targets up to a
// refused index, and a reset answering what it is told.
class CCapsDevice : public CRecordingDevice {
public:
    D3DCAPS9 caps;
    uint32_t refusedTarget = 8;
    int32_t resetResult = D3D_OK;
    int resets = 0;

    void GetDeviceCaps(D3DCAPS9* out) const override { *out = caps; }
    CDeviceSurface* GetBackBuffer() override { return &m_targets[0]; }
    CDeviceSurface* GetRenderTarget(uint32_t index) override
    {
        return index < refusedTarget && index < m_targets.size() ? &m_targets[index] : nullptr;
    }
    int32_t Reset(const D3DPRESENT_PARAMETERS&) override
    {
        ++resets;
        return resetResult;
    }
    int32_t CreateTexture(const D3DTEXTURE_DESC& desc, std::unique_ptr<CDeviceTexture>* texture) override
    {
        created.push_back(desc);
        return CRecordingDevice::CreateTexture(desc, texture);
    }
    std::vector<D3DTEXTURE_DESC> created;

private:
    std::array<CFixedSurface, 8> m_targets;
};

// Device creations answer the results listed, in turn; a success hands out
// the device prepared by the test.
class Direct3DDeviceTest : public ::testing::Test {
protected:
    Direct3DDeviceTest()
    {
        m_type.caps.numSimultaneousRTs = 1;
        m_adapter.deviceTypes = {m_type};
        Platform::SetRenderDeviceCreator(
            [this](Platform::WindowHandle, const D3DPRESENT_PARAMETERS&, std::unique_ptr<CRenderDevice>* device) {
                const int32_t result = m_calls < m_results.size() ? m_results[m_calls] : D3D_OK;
                ++m_calls;
                if (result == D3D_OK) {
                    m_handedOut = m_prepared.get();
                    *device = std::move(m_prepared);
                }
                return result;
            });
    }
    ~Direct3DDeviceTest() override { Platform::SetRenderDeviceCreator(nullptr); }

    void Initialize() { m_device.Initialize(nullptr, &m_adapter, &m_adapter.deviceTypes[0], CDisplaySettings()); }
    // What Initialize raised: its result and text; none when it succeeded.
    std::string InitializeError(int32_t* result = nullptr)
    {
        try {
            Initialize();
        } catch (const Ondrel::CDirectXException& error) {
            if (result)
                *result = error.Result();
            return error.what();
        }
        return "";
    }

    CDirect3DAdapter m_adapter;
    CDirect3DDeviceType m_type;
    std::unique_ptr<CCapsDevice> m_prepared = std::make_unique<CCapsDevice>();
    CCapsDevice* m_handedOut = nullptr;
    std::vector<int32_t> m_results;
    size_t m_calls = 0;
    CDirect3DDevice m_device;
};

TEST_F(Direct3DDeviceTest, AFirstFailedCreationIsTriedOnceMore)
{
    m_results = {D3DERR_NOTAVAILABLE, D3D_OK};
    EXPECT_EQ(InitializeError(), "");
    EXPECT_EQ(m_calls, 2u);
    EXPECT_NE(m_device.Device(), nullptr);
}

TEST_F(Direct3DDeviceTest, TwoFailedCreationsRaiseTheSecondResult)
{
    m_results = {D3DERR_NOTAVAILABLE, D3DERR_OUTOFVIDEOMEMORY, D3D_OK};
    int32_t result = 0;
    const std::string text = InitializeError(&result);
    EXPECT_EQ(m_calls, 2u);
    EXPECT_EQ(result, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_NE(text.find("D3DERR_OUTOFVIDEOMEMORY"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(", CDirect3DDevice::Initialize\n")) << text;
}

// Once the device exists, Initialize resets it, without a retry; Reset on its
// own raises under its own name.
TEST_F(Direct3DDeviceTest, FailedResetsRaiseUnderTheirOperationsNames)
{
    Initialize();
    ASSERT_NE(m_handedOut, nullptr);
    m_handedOut->resetResult = D3DERR_DEVICELOST;
    int32_t result = 0;
    std::string text = InitializeError(&result);
    EXPECT_EQ(m_handedOut->resets, 1);
    EXPECT_EQ(result, D3DERR_DEVICELOST);
    EXPECT_TRUE(text.ends_with(", CDirect3DDevice::Initialize\n")) << text;
    try {
        m_device.Reset();
        FAIL() << "no exception";
    } catch (const Ondrel::CDirectXException& error) {
        text = error.what();
    }
    EXPECT_TRUE(text.ends_with(", CDirect3DDevice::Reset\n")) << text;
    EXPECT_EQ(m_calls, 1u) << "a reset never creates a device";
}

TEST_F(Direct3DDeviceTest, ShaderVersionCodesAreKnownOnlyUpToOnePointFour)
{
    struct Case {
        uint32_t pixel, vertex;
        int32_t pixelCode, vertexCode;
    };
    const Case kCases[] = {
        {0xFFFF0100, 0xFFFE0100, 1, 7},
        {0xFFFF0104, 0xFFFE0104, 5, 11},
        {0xFFFF0200, 0xFFFE0200, 0, 6},  // 2.0: the codes stay what they were
        {0xFFFE0101, 0xFFFF0101, 0, 6},  // each kind answers only its own version
    };
    for (const Case& c : kCases) {
        CDirect3DDevice device;
        auto prepared = std::make_unique<CCapsDevice>();
        prepared->caps.pixelShaderVersion = c.pixel;
        prepared->caps.vertexShaderVersion = c.vertex;
        m_prepared = std::move(prepared);
        device.Initialize(nullptr, &m_adapter, &m_adapter.deviceTypes[0], CDisplaySettings());
        EXPECT_EQ(device.PixelShaderVersion(), c.pixelCode) << std::hex << c.pixel;
        EXPECT_EQ(device.VertexShaderVersion(), c.vertexCode) << std::hex << c.vertex;
    }
}

TEST_F(Direct3DDeviceTest, ARefusedRenderTargetLowersTheTargetCount)
{
    m_prepared->caps.numSimultaneousRTs = 4;
    m_prepared->refusedTarget = 2;
    Initialize();
    EXPECT_EQ(m_device.SimultaneousRenderTargets(), 2u);
    EXPECT_NE(m_device.GetRenderTarget(1), nullptr);
}

// The framework's usage bits choose the pool: any of depth (1), target (2)
// and dynamic (4) puts a texture in the default pool, registered with the
// device to be made again after a reset; none leaves it managed.
TEST_F(Direct3DDeviceTest, ATexturesPoolFollowsItsUsageBits)
{
    Initialize();
    ASSERT_NE(m_handedOut, nullptr);
    struct Case {
        uint32_t usage;
        uint32_t deviceUsage;
        D3DPOOL pool;
    };
    const Case kCases[] = {
        {0, 0, D3DPOOL_MANAGED},
        {4, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT},
        {2, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT},
        {1, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT},
        {6, D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT},
    };
    for (const Case& c : kCases) {
        const size_t registered = m_device.TextureCount();
        {
            CDirect3D2DTexture texture(16, 16, CPixelFormat::kA8R8G8B8, 1, c.usage, nullptr, &m_device);
            ASSERT_FALSE(m_handedOut->created.empty()) << c.usage;
            EXPECT_EQ(m_handedOut->created.back().usage, c.deviceUsage) << c.usage;
            EXPECT_EQ(m_handedOut->created.back().pool, c.pool) << c.usage;
            EXPECT_EQ(m_device.TextureCount(), registered + (c.pool == D3DPOOL_DEFAULT ? 1 : 0)) << c.usage;
        }
        EXPECT_EQ(m_device.TextureCount(), registered) << c.usage;
    }
}

}  // namespace
