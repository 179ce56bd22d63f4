// The device the engine's sound plays through: SDL's while SDL has an audio
// driver, else the null device. SDL_AUDIODRIVER set to a driver SDL lacks
// must leave the null device running; the device in use is recorded as the
// test's property "audio_device" ("null", or the SDL driver's name). A run
// that must reach one kind of device says which in ONDREL_EXPECT_AUDIO_DEVICE
// ("null" or "sdl"), so a machine whose SDL lost its driver cannot pass for
// one that tested the null device, nor the other way round.
#include "platform/DirectSound.h"
#include "platform/DirectSoundDevice.h"
#include "platform/VirtualClock.h"
#include "sound/SoundManager.h"
#include "sound/StaticSoundManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

TEST(AudioDeviceTest, TheNullDeviceRunsExactlyWhenSdlHasNoAudioDriver)
{
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    const std::string driver = Platform::GetAudioDriverName();
    if (asked && *asked && !Platform::HasAudioDriver(asked))
        EXPECT_EQ(driver, "") << "SDL_AUDIODRIVER=" << asked;
    if (asked && std::string(asked) == "dummy")
        EXPECT_EQ(driver, "dummy");

    ASSERT_TRUE(InitializeStaticSoundManager(nullptr));
    Platform::CDirectSoundDevice* device = GetStaticSoundManager()->GetDirectSound();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->IsNullOutput(), driver.empty()) << "SDL audio driver: " << driver;
    RecordProperty("audio_device", device->IsNullOutput() ? "null" : driver);
    if (const char* expected = std::getenv("ONDREL_EXPECT_AUDIO_DEVICE"); expected && *expected)
        EXPECT_EQ(device->IsNullOutput() ? "null" : "sdl", std::string(expected));

    // It runs on real time: mixed sound comes out.
    std::atomic<uint64_t> mixed{0};
    device->SetOutputTap([&](const int16_t*, uint32_t frames) { mixed += frames; });
    for (int i = 0; i < 5000 && mixed.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    device->SetOutputTap({});
    EXPECT_GT(mixed.load(), 0u);
    ReleaseStaticSoundManager();
}

// Under a virtual clock the default device is the null one, which follows
// that clock: a sound card would play on real time whatever the clock says.
TEST(AudioDeviceTest, UnderAVirtualClockTheDefaultDeviceIsTheNullOneAndFollowsIt)
{
    Platform::CVirtualClock clock;
    ASSERT_TRUE(InitializeStaticSoundManager(nullptr));
    Platform::CDirectSoundDevice* device = GetStaticSoundManager()->GetDirectSound();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsNullOutput());
    std::atomic<uint64_t> mixed{0};
    device->SetOutputTap([&](const int16_t*, uint32_t frames) { mixed += frames; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mixed.load(), 0u) << "real time went by, the clock did not";
    clock.Advance(100);
    EXPECT_GT(mixed.load(), 0u);
    device->SetOutputTap({});
    ReleaseStaticSoundManager();
}
