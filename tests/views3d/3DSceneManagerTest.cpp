/*
 * Checks how the scene manager turns a gamma factor into the ramp sent to the display device. The
 * fixture attaches a recording device to the static display, so each SetGamma call can be judged
 * by the ramp last recorded. One test runs without the fixture and expects the factor to be kept
 * even when there is no device.
 */
#include "views3d/3DSceneManager.h"

#include "framework/Display.h"
#include "framework/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class GammaTest : public ::testing::Test {
protected:
    void SetUp() override { CDisplay::AttachDevice(&m_device, 640, 480); }
    // TearDown runs before the members are destroyed, so the display lets go of m_device while it
    // still exists.
    void TearDown() override { CDisplay::AttachDevice(nullptr, 0, 0); }

    CRecordingDevice m_device;
    C3DSceneManager m_manager;
};

// Entries of the ramp the device receives for a factor, the three channels equal.
struct GammaCase {
    float factor;
    int32_t index;
    uint16_t entry;
};

TEST_F(GammaTest, TheDeviceReceivesThreeEqualRampsLimitedTo16Bits)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // An entry is index * factor * 255, cut to a whole number and held within 0 and 65535: 129 * 2
    // * 255 = 65790 gives 65535, and 255 * 0.5 * 255 = 32512.5 gives 32512. Negative and NaN
    // factors give 0.
    const GammaCase kCases[] = {
        {1.0f, 0, 0},       {1.0f, 1, 255},      {1.0f, 255, 65025},  {2.0f, 128, 65280}, {2.0f, 129, 65535},
        {2.0f, 255, 65535}, {0.0f, 0, 0},        {0.0f, 255, 0},      {0.5f, 255, 32512}, {-0.5f, 1, 0},
        {-0.5f, 255, 0},    {kNaN, 0, 0},        {kNaN, 200, 0},      {1e30f, 1, 65535},  {1e30f, 0, 0},
        {1.7f, 150, 65025}, {1.0f / 3.0f, 3, 255},
    };
    for (const GammaCase& c : kCases) {
        const int32_t before = m_device.GammaRampCount();
        m_manager.SetGamma(c.factor);
        ASSERT_EQ(m_device.GammaRampCount(), before + 1) << c.factor;
        const D3DGAMMARAMP& ramp = m_device.LastGammaRamp();
        EXPECT_EQ(ramp.red[c.index], c.entry) << "factor " << c.factor << " index " << c.index;
        EXPECT_EQ(ramp.green[c.index], c.entry) << "factor " << c.factor << " index " << c.index;
        EXPECT_EQ(ramp.blue[c.index], c.entry) << "factor " << c.factor << " index " << c.index;
    }
}

TEST_F(GammaTest, ARampRisesWithTheIndexUntilItsLimit)
{
    for (const float factor : {0.45f, 1.0f, 2.0f, 3.1f}) {
        m_manager.SetGamma(factor);
        const D3DGAMMARAMP& ramp = m_device.LastGammaRamp();
        for (int32_t i = 1; i < 256; ++i) {
            // Equal neighbours are allowed because a ramp goes flat at the limit: with 3.1 a step
            // is 790.5, so the entries from index 83 on are all 65535.
            ASSERT_GE(ramp.red[i], ramp.red[i - 1]) << factor << " at " << i;
            ASSERT_EQ(ramp.red[i], ramp.blue[i]) << factor << " at " << i;
            ASSERT_EQ(ramp.red[i], ramp.green[i]) << factor << " at " << i;
        }
        EXPECT_EQ(m_manager.GetGamma(), factor);
    }
}

TEST(GammaWithoutDisplay, TheFactorIsKeptAndNothingIsSent)
{
    C3DSceneManager manager;
    manager.SetGamma(1.5f);
    EXPECT_EQ(manager.GetGamma(), 1.5f);
}

}  // namespace
