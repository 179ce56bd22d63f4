/*
 * Plays buffers through a software mixer and checks the samples and byte cursors that come out.
 * Most tests own a CNullAudio, fill a buffer, start it with Play and call Run with a number of
 * milliseconds, which returns the mix as interleaved left and right 16-bit samples. Run also moves
 * the cursors, so the checks depend on how much has been run so far. Interfaces obtained from a
 * buffer or device are released by hand at the end of the test. The device failure list and the
 * master line volume are set through free functions, so tests that change them put them back.
 */
#include "platform/Audio3DRule.h"
#include "platform/DirectSound.h"
#include "platform/DirectSound3DBuffer.h"
#include "platform/DirectSound3DListener.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/DirectSoundDevice.h"
#include "platform/DirectSoundNotify.h"
#include "platform/Event.h"
#include "platform/KsPropertySet.h"
#include "platform/MixerLines.h"
#include "tests/support/NullAudio.h"

#include <gtest/gtest.h>

#include <string>

using namespace Platform;
using TestSupport::CNullAudio;

namespace {

// DirectSound accepts volume, pan and frequency calls only on a buffer created with the matching
// control flag, so tests that make those calls start from this set and add 3D or notification
// flags as needed.
constexpr uint32_t kControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GETCURRENTPOSITION2;

// Gives the play cursor in bytes, not frames. A failed query is reported as a test failure but
// does not stop the caller, which then compares against the initial 0.
uint32_t PlayCursor(CDirectSoundBuffer* buffer)
{
    uint32_t play = 0, write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    return play;
}

bool IsPlaying(CDirectSoundBuffer* buffer)
{
    // Starting from 0 means that a call which leaves the status unwritten reads as not playing.
    uint32_t status = 0;
    buffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
}

// The first stereo frame mixed after playing a constant buffer for 10 ms.
std::pair<int, int> ConstantFrame(int32_t volume, int32_t pan, uint32_t master)
{
    CNullAudio audio;
    // 2205 frames at 22050 Hz last 100 ms, far more than the 10 ms run, and the level is constant,
    // so the first frame depends on the gains alone.
    CDirectSoundBuffer* buffer = audio.CreateBuffer(TestSupport::ConstantBytes(2, 2205, 10000), 22050, 16, 2, kControls);
    buffer->SetVolume(volume);
    buffer->SetPan(pan);
    SetMixerLineVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, master);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    const std::vector<int16_t> out = audio.Run(10);
    // The line volume belongs to no buffer or device object, so it is set back to full here.
    // Otherwise a quiet case would scale the mix of whatever runs next.
    SetMixerLineVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 65535);
    buffer->Release();
    return {out.at(0), out.at(1)};
}

}  // namespace

TEST(AudioMixer, DeviceListEndsWithTheNullDeviceAndDropsNothingItself)
{
    SetFailingAudioDevicesForTests({"Broken card"});
    std::pair<std::vector<std::string>, std::vector<GUID>> list;
    DirectSoundEnumerateA(
        [](const GUID* guid, const char* description, const char*, void* context) {
            auto* found = static_cast<std::pair<std::vector<std::string>, std::vector<GUID>>*>(context);
            found->first.push_back(description);
            // An entry may come without a GUID; storing an empty one keeps both vectors the same
            // length, so one index finds the name and the GUID of the same device.
            found->second.push_back(guid ? *guid : GUID{});
            return true;
        },
        &list);
    const auto& [names, guids] = list;
    // Cleared before the first ASSERT, since an early return there would leave the broken card in
    // the list for later tests. The size check in turn protects the size() - 2 index from
    // wrapping.
    SetFailingAudioDevicesForTests({});
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), kNullAudioDeviceDescription);
    EXPECT_EQ(names[names.size() - 2], "Broken card");
    CDirectSoundDevice* device = nullptr;
    // A listed device can still fail to open: the error must leave the out pointer null, and the
    // null device, last in the list, must then open and report no hardware mixing.
    EXPECT_EQ(DirectSoundCreate(&guids[guids.size() - 2], &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(DirectSoundCreate(&guids.back(), &device, nullptr), DS_OK);
    DSCAPS caps;
    EXPECT_EQ(device->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMaxHwMixingAllBuffers, 0u);
    EXPECT_EQ(caps.dwMaxHwMixingStreamingBuffers, 0u);
    device->Release();
}

// At 22050 Hz, 10 ms are 220.5 frames, of which 220 are played. The half frame is carried and not
// lost: 50 ms give 1102 frames, where five separate roundings would give 1100.
TEST(AudioMixer, LoopingStereoCursorMovesFourBytesAFrameAndWraps)
{
    CNullAudio audio;
    CDirectSoundBuffer* buffer = audio.CreateBuffer(std::vector<uint8_t>(4000), 22050, 16, 2, kControls);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    audio.Run(10);  // 220 frames
    EXPECT_EQ(PlayCursor(buffer), 880u);
    audio.Run(40);  // 1102 frames in all: 4408 bytes, wrapped past 4000
    EXPECT_EQ(PlayCursor(buffer), 408u);
    EXPECT_TRUE(IsPlaying(buffer));
    buffer->Release();
}

TEST(AudioMixer, OneShotBufferStopsAtItsEndAndFallsSilent)
{
    CNullAudio audio;
    CDirectSoundBuffer* buffer = audio.CreateBuffer(TestSupport::ConstantBytes(2, 300, 1000), 22050, 16, 2, kControls);
    buffer->Play(0, 0, 0);
    // The 300 frames end inside this 50 ms run, so one result holds both sides of the end: frame
    // 299 is the last with sound and frame 300 the first of silence.
    const std::vector<int16_t> out = audio.Run(50);
    EXPECT_FALSE(IsPlaying(buffer));
    EXPECT_EQ(PlayCursor(buffer), 1200u);  // rests at the end
    ASSERT_GE(out.size(), 2u * 400);
    EXPECT_EQ(out[2 * 299], 1000);
    EXPECT_EQ(out[2 * 300], 0);
    EXPECT_EQ(out[2 * 399 + 1], 0);
    buffer->Release();
}

TEST(AudioMixer, HalfTheFrequencyMovesAtHalfTheSpeed)
{
    CNullAudio audio;
    CDirectSoundBuffer* buffer = audio.CreateBuffer(std::vector<uint8_t>(40000), 22050, 16, 2, kControls);
    EXPECT_EQ(buffer->SetFrequency(11025), DS_OK);
    // The refused value must not disturb the rate already set: 441 output frames at 11025 Hz still
    // read 220.5 source frames, counted as 220.
    EXPECT_EQ(buffer->SetFrequency(50), DSERR_INVALIDPARAM);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    audio.Run(20);  // 441 output frames
    EXPECT_EQ(PlayCursor(buffer), 220u * 4);
    buffer->Release();
}

TEST(AudioMixer, BytesWrittenThroughATwoPortionLockSoundAtTheirPlace)
{
    CNullAudio audio;
    CDirectSoundBuffer* buffer = audio.CreateBuffer(std::vector<uint8_t>(4000), 22050, 16, 2, kControls);
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    // 2000 bytes from offset 3000 run past the end of a 4000-byte buffer, so the lock splits: 1000
    // bytes up to the end, then 1000 from offset 0.
    ASSERT_EQ(buffer->Lock(3000, 2000, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 1000u);
    EXPECT_EQ(bytes2, 1000u);
    // Both channels of a frame get the same value, low byte first as 16-bit PCM requires. 500
    // frames of 4 bytes fill the 2000 locked bytes exactly.
    const std::vector<uint8_t> ramp = [] {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 500; ++i)  // frames 750..999, then 0..249: value = frame order
            for (int c = 0; c < 2; ++c) {
                bytes.push_back(uint8_t(i & 0xFF));
                bytes.push_back(uint8_t(i >> 8));
            }
        return bytes;
    }();
    std::copy(ramp.begin(), ramp.begin() + 1000, static_cast<uint8_t*>(part1));
    std::copy(ramp.begin() + 1000, ramp.end(), static_cast<uint8_t*>(part2));
    ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
    EXPECT_EQ(buffer->SetCurrentPosition(2998), DS_OK);  // aligned down to 2996: frame 749
    EXPECT_EQ(PlayCursor(buffer), 2996u);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    const std::vector<int16_t> out = audio.Run(30);
    EXPECT_EQ(out[0], 0);
    // Output frame 0 is the untouched frame 749, hence the 1 + i. At i = 250 the sound has wrapped
    // and reads the start of the buffer, which was written through the second portion.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(out[size_t(1 + i) * 2], i) << i;
    buffer->Release();
}

TEST(AudioMixer, VolumePanAndMasterGainScaleTheMix)
{
    struct Case {
        int32_t volume, pan;
        uint32_t master;
        int left, right;
    };
    // Volume and pan are in hundredths of a decibel: -602 gives 10^(-602/2000), about 0.5, and
    // -2000 gives 0.1. A positive pan lowers only the left side, a negative one only the right.
    // The master is linear, so 32768 of 65535 halves the mix.
    const Case kCases[] = {
        {0, 0, 65535, 10000, 10000},      {-602, 0, 65535, 5000, 5000},     {-2000, 0, 65535, 1000, 1000},
        {-10000, 0, 65535, 0, 0},         {0, 10000, 65535, 0, 10000},      {0, -10000, 65535, 10000, 0},
        {0, 602, 65535, 5000, 10000},     {0, 0, 32768, 5000, 5000},        {-602, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        const auto [left, right] = ConstantFrame(c.volume, c.pan, c.master);
        EXPECT_NEAR(left, c.left, 2) << c.volume << " " << c.pan << " " << c.master;
        EXPECT_NEAR(right, c.right, 2) << c.volume << " " << c.pan << " " << c.master;
    }
}

TEST(AudioMixer, DuplicateSharesTheBytesWithItsOwnCursor)
{
    CNullAudio audio;
    CDirectSoundBuffer* buffer = audio.CreateBuffer(std::vector<uint8_t>(8000), 22050, 16, 2, kControls);
    CDirectSoundBuffer* duplicate = nullptr;
    ASSERT_EQ(audio.Device()->DuplicateSoundBuffer(buffer, &duplicate), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    audio.Run(10);
    EXPECT_EQ(PlayCursor(buffer), 880u);
    EXPECT_EQ(PlayCursor(duplicate), 0u);
    duplicate->Play(0, 0, DSBPLAY_LOOPING);
    // Bytes written through the original sound from the duplicate too.
    void* part = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 8000, &part, &bytes, nullptr, nullptr, 0), DS_OK);
    std::fill_n(static_cast<int16_t*>(part), 4000, int16_t(100));
    buffer->Unlock(part, bytes, nullptr, 0);
    // With the original stopped, only the duplicate is heard, so a first sample of 100 proves that
    // it reads the bytes just written. The original's cursor must stay at 880.
    buffer->Stop();
    const std::vector<int16_t> out = audio.Run(10);
    EXPECT_EQ(out[0], 100);
    // The first 10 ms used 220 of 220.5 frames, so the second 10 ms bring the total to 441 and
    // this run has 221.
    EXPECT_EQ(PlayCursor(duplicate), 884u);  // 221 frames
    EXPECT_EQ(PlayCursor(buffer), 880u);
    duplicate->Release();
    buffer->Release();
}

// With the default minimum distance of 1, a source 2 units to the right plays at 1/2 gain and
// fully right. The flat buffer gets the same through pan 100 and volume 50 percent, and the two
// mixes must match sample for sample.
TEST(AudioMixer, SourceBesideTheListenerSoundsAsTheTwoDimensionalBufferAtItsPanAndVolume)
{
    const std::vector<uint8_t> tone = TestSupport::ToneBytes(440, 22050, 1, 4410, 12000);
    std::vector<int16_t> spatial, flat;
    {
        CNullAudio audio;
        CDirectSoundBuffer* buffer = audio.CreateBuffer(tone, 22050, 16, 1, kControls | DSBCAPS_CTRL3D);
        CDirectSound3DBuffer* buffer3D = nullptr;
        ASSERT_EQ(buffer->Query3DBuffer(&buffer3D), DS_OK);
        EXPECT_EQ(buffer3D->SetPosition(2, 0, 0, DS3D_IMMEDIATE), DS_OK);
        buffer->Play(0, 0, 0);
        spatial = audio.Run(100);
        buffer3D->Release();
        buffer->Release();
    }
    {
        CNullAudio audio;
        CDirectSoundBuffer* buffer = audio.CreateBuffer(tone, 22050, 16, 1, kControls);
        buffer->SetPan(PanPercentToMillibels(100));
        buffer->SetVolume(AmplitudePercentToMillibels(50));
        buffer->Play(0, 0, 0);
        flat = audio.Run(100);
        buffer->Release();
    }
    EXPECT_EQ(spatial, flat);
    // Equality alone would also hold for two silent mixes, so the right channel must carry sound
    // while the left stays at 0.
    EXPECT_EQ(spatial[0 * 2], 0);
    EXPECT_NE(spatial[100 * 2 + 1], 0);
    EXPECT_EQ(spatial[100 * 2], 0);
}

TEST(AudioMixer, ThreeDimensionalRulesAroundTheListener)
{
    struct Case {
        const char* what;
        D3DVECTOR position;
        uint32_t flags;
        uint32_t mode;
        bool deferred;
        int left, right;
    };
    // Constant 10000 mono; listener at the origin facing +z; minimum 1, maximum 10.
    const Case kCases[] = {
        {"inside the minimum", {0, 0, 0.5f}, 0, DS3DMODE_NORMAL, false, 10000, 10000},
        {"behind at 4", {0, 0, -4}, 0, DS3DMODE_NORMAL, false, 2300, 2300},
        {"beyond the maximum keeps min / max", {0, 0, 20}, 0, DS3DMODE_NORMAL, false, 1000, 1000},
        {"beyond the maximum muted", {0, 0, 20}, DSBCAPS_MUTE3DATMAXDISTANCE, DS3DMODE_NORMAL, false, 0, 0},
        {"disabled 3D plays flat", {0, 0, 20}, 0, DS3DMODE_DISABLE, false, 10000, 10000},
        {"left of the listener", {-2, 0, 0}, 0, DS3DMODE_NORMAL, false, 5000, 0},
        {"deferred until committed", {0, 0, 20}, 0, DS3DMODE_NORMAL, true, 10000, 10000},
    };
    // Gain is minimum / distance, held at 1 inside the minimum and at 1/10 from the maximum on, so
    // distance 20 gives 1000 and not 500. Behind at 4, distance alone would give 2500; the
    // expected 2300 includes a further factor of 0.92 for sources at the back.
    for (const Case& c : kCases) {
        CNullAudio audio;
        CDirectSoundBuffer* buffer = audio.CreateBuffer(TestSupport::ConstantBytes(1, 2205, 10000), 22050, 16, 1,
                                                        DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D | c.flags);
        CDirectSound3DBuffer* buffer3D = nullptr;
        ASSERT_EQ(buffer->Query3DBuffer(&buffer3D), DS_OK);
        buffer3D->SetMaxDistance(10, DS3D_IMMEDIATE);
        buffer3D->SetMode(c.mode, DS3D_IMMEDIATE);
        // The deferred case is never committed, so its source must still sound from the origin at
        // full level.
        buffer3D->SetPosition(c.position.x, c.position.y, c.position.z, c.deferred ? DS3D_DEFERRED : DS3D_IMMEDIATE);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        const std::vector<int16_t> out = audio.Run(5);
        EXPECT_NEAR(out[0], c.left, 3) << c.what;
        EXPECT_NEAR(out[1], c.right, 3) << c.what;
        buffer3D->Release();
        buffer->Release();
    }
}

TEST(AudioMixer, ListenerCommitAppliesDeferredSettings)
{
    CNullAudio audio;
    CDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(audio.Primary()->QueryListener(&listener), DS_OK);
    CDirectSoundBuffer* buffer = audio.CreateBuffer(TestSupport::ConstantBytes(1, 2205, 10000), 22050, 16, 1,
                                                    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D);
    CDirectSound3DBuffer* buffer3D = nullptr;
    buffer->Query3DBuffer(&buffer3D);
    buffer3D->SetPosition(0, 0, 4, DS3D_DEFERRED);
    listener->SetPosition(0, 0, 2, DS3D_DEFERRED);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_NEAR(audio.Run(5)[0], 10000, 2);  // both still at the origin
    // One commit on the listener must apply the buffer's pending position too. Both moves together
    // leave the source 2 in front, for 5000; the source's move alone would put it at 4, for 2500.
    EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
    EXPECT_NEAR(audio.Run(5)[0], 5000, 2);  // two apart
    D3DVECTOR position;
    listener->GetPosition(&position);
    EXPECT_EQ(position.z, 2.0f);
    buffer3D->Release();
    buffer->Release();
    listener->Release();
}

TEST(AudioMixer, PropertySetAnswersNoSupport)
{
    CNullAudio audio;
    CDirectSoundBuffer* buffer = audio.CreateBuffer(std::vector<uint8_t>(400), 22050, 16, 1, DSBCAPS_CTRL3D);
    CKsPropertySet* properties = nullptr;
    ASSERT_EQ(buffer->QueryPropertySet(&properties), DS_OK);
    // Starts at a value that is no valid answer, so the 0 checked below must have been written by
    // the query, which itself succeeds.
    uint32_t support = 99;
    EXPECT_EQ(properties->QuerySupport(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL, &support), S_OK);
    EXPECT_EQ(support, 0u);
    float mix = 1;
    EXPECT_TRUE(Failed(properties->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, DSPROPERTY_EAXBUFFER_REVERBMIX,
                                       nullptr, 0, &mix, 4)));
    properties->Release();
    buffer->Release();
}

TEST(AudioMixer, NotificationPositionsFireOncePerPassInOrder)
{
    CNullAudio audio;
    CDirectSoundBuffer* buffer = audio.CreateBuffer(std::vector<uint8_t>(4000), 22050, 16, 2,
                                                    kControls | DSBCAPS_CTRLPOSITIONNOTIFY);
    CDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(buffer->QueryNotify(&notify), DS_OK);
    CEvent first(false, false), second(false, false), stopped(false, false);
    // Listed with the later offset first, so the order of firing has to come from the cursor and
    // not from the array.
    const DSBPOSITIONNOTIFY positions[] = {{2999, &second}, {999, &first}, {DSBPN_OFFSETSTOP, &stopped}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    audio.Run(10);  // cursor 880
    EXPECT_FALSE(first.Wait(0));
    audio.Run(2);  // cursor 1056
    EXPECT_TRUE(first.Wait(0));
    EXPECT_FALSE(first.Wait(0));  // the zero-timeout wait took the signal
    EXPECT_FALSE(second.Wait(0));
    audio.Run(30);  // cursor 3704
    EXPECT_TRUE(second.Wait(0));
    EXPECT_FALSE(first.Wait(0));
    audio.Run(10);  // wrapped to 584
    // The wrap itself must not fire anything: 584 is still short of 999, and the event waits until
    // the second pass crosses that offset.
    EXPECT_FALSE(first.Wait(0));
    audio.Run(10);  // second pass past 999: 1468
    EXPECT_TRUE(first.Wait(0));
    EXPECT_FALSE(stopped.Wait(0));
    EXPECT_EQ(notify->SetNotificationPositions(1, positions), DSERR_INVALIDCALL);  // only while stopped
    // Looping past the end did not count as a stop; this call is what signals the stop event.
    buffer->Stop();
    EXPECT_TRUE(stopped.Wait(0));
    notify->Release();
    buffer->Release();
}

TEST(AudioMixer, BadBufferDescriptionsAreRefused)
{
    CNullAudio audio;
    struct Case {
        const char* what;
        uint16_t channels, bits;
        uint32_t rate, bytes;
    };
    // Each row is meant to break one rule. The three-channel row has 600 bytes, a whole 100 frames
    // of 6, so its size is no reason to refuse it; the last row has 2 bytes where one frame needs
    // 4.
    const Case kCases[] = {
        {"no channels", 0, 16, 22050, 400}, {"three channels", 3, 16, 22050, 600}, {"4 bits", 1, 4, 22050, 400},
        {"rate 0", 1, 16, 0, 400},          {"too small", 2, 16, 22050, 2},
    };
    for (const Case& c : kCases) {
        WAVEFORMATEX format;
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = c.channels;
        format.wBitsPerSample = c.bits;
        format.nSamplesPerSec = c.rate;
        format.nBlockAlign = uint16_t(c.channels * c.bits / 8);
        DSBUFFERDESC desc;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = &format;
        CDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(audio.Device()->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM) << c.what;
        // A refused creation must leave the caller's pointer null, so there is nothing to release.
        EXPECT_EQ(buffer, nullptr) << c.what;
    }
}
