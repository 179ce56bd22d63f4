/*
 * Plays one short stereo tone along two paths and compares the 16-bit samples that come out with
 * those put in. The first path opens the default output and records what it plays through a tap;
 * the second mixes the same bytes in the null device. The recording may begin with silence, so it
 * is aligned to the tone before comparing, while the null device's mix must match from its first
 * sample.
 */
#include "platform/DirectSound.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/DirectSoundDevice.h"
#include "tests/support/NullAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

using namespace Platform;

namespace {

constexpr uint32_t kToneFrames = 4410;  // 0.2 s

// The frames of recorded from the first one that is not silent, one before it
// (the tone starts at a zero sample).
std::vector<int16_t> FromToneStart(const std::vector<int16_t>& recorded)
{
    size_t first = 0;
    while (first < recorded.size() && recorded[first] == 0)
        ++first;
    // Rounds down to a whole stereo frame, then steps one back: first = 5 lies in frame 2, so the
    // copy starts at sample 2, the left of frame 1. An all-silent recording leaves at most its
    // last frame, which fails the caller's size check.
    const size_t start = first / 2 > 0 ? (first / 2 - 1) * 2 : 0;
    return std::vector<int16_t>(recorded.begin() + std::ptrdiff_t(start), recorded.end());
}

}  // namespace

TEST(AudioOutput, ToneSoundsThroughTheSystemOutputAndByteExactThroughTheNullDevice)
{
    const std::vector<uint8_t> tone = TestSupport::ToneBytes(440, 22050, 2, kToneFrames, 8000);
    const std::vector<int16_t> expected = TestSupport::Samples16(tone);

    CDirectSoundDevice* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0)
        EXPECT_FALSE(device->IsNullOutput());  // SDL's dummy driver is a real SDL output
    auto recorded = std::make_shared<std::vector<int16_t>>();
    auto lock = std::make_shared<std::mutex>();
    // The tap holds its own shares of the vector and mutex, so both live as long as it does.
    device->SetOutputTap([recorded, lock](const int16_t* samples, uint32_t frames) {
        std::lock_guard<std::mutex> guard(*lock);
        recorded->insert(recorded->end(), samples, samples + frames * 2);
    });
    device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    // 4 bytes per frame is 2 channels of 16 bits; 22050 frames of 4 bytes give 88200 bytes per
    // second.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = uint32_t(tone.size());
    desc.lpwfxFormat = &format;
    CDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* part = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(buffer->Lock(0, uint32_t(tone.size()), &part, &bytes, nullptr, nullptr, 0), DS_OK);
    std::memcpy(part, tone.data(), bytes);
    buffer->Unlock(part, bytes, nullptr, 0);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Starts as playing so that the loop polls at least once.
    uint32_t status = DSBSTATUS_PLAYING;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((status & DSBSTATUS_PLAYING) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetStatus(&status);
    }
    EXPECT_FALSE(status & DSBSTATUS_PLAYING) << "the tone never finished";
    buffer->Release();
    device->Release();  // the output closes: no more taps
    {
        std::vector<int16_t> played = FromToneStart(*recorded);
        // Checked before the resize, which would pad a short recording with zeros.
        ASSERT_GE(played.size(), expected.size());
        played.resize(expected.size());
        EXPECT_EQ(played, expected);
    }

    TestSupport::CNullAudio audio;
    CDirectSoundBuffer* same = audio.CreateBuffer(tone, 22050, 16, 2, DSBCAPS_CTRLVOLUME);
    same->Play(0, 0, 0);
    std::vector<int16_t> mixed = audio.Run(250);
    same->Release();
    ASSERT_GE(mixed.size(), expected.size());
    // Silence after the tone shows it played once, without looping; the resize below drops this
    // tail.
    EXPECT_TRUE(std::all_of(mixed.begin() + std::ptrdiff_t(expected.size()), mixed.end(), [](int16_t s) { return s == 0; }));
    mixed.resize(expected.size());
    EXPECT_EQ(mixed, expected);
}
