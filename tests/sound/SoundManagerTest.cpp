#include "sound/SoundManager.h"

#include "framework/Log.h"
#include "platform/Audio3DRule.h"
#include "platform/DirectSound.h"
#include "platform/DirectSoundBuffer.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace Platform;
using TestSupport::CMemorySoundReader;
using TestSupport::CSoundLibraryFixture;

namespace {

// A short 16-bit stereo sound of frames frames.
CMemorySoundReader ShortSound(uint32_t frames = 2205)
{
    // The default 2205 frames last 100 ms; the 441 used by several tests last 20 ms.
    return CMemorySoundReader(TestSupport::ConstantBytes(2, frames, 1000), 22050, 16, 2);
}

int32_t BufferVolume(SoundInstance* instance)
{
    // DirectSound volumes are 0 or lower, so 1 shows that the buffer didn't answer.
    int32_t volume = 1;
    instance->buffer->GetVolume(&volume);
    return volume;
}

int32_t BufferPan(SoundInstance* instance)
{
    int32_t pan = 1;
    instance->buffer->GetPan(&pan);
    return pan;
}

uint32_t BufferFrequency(SoundInstance* instance)
{
    // Zero lies below the lowest DirectSound rate of 100 Hz, so it can't pass for a real answer.
    uint32_t frequency = 0;
    instance->buffer->GetFrequency(&frequency);
    return frequency;
}

}  // namespace

TEST(SoundManager, OpenAndCloseRules)
{
    // Flags of 0 leave the manager closed, so the test can make the first Open itself.
    CSoundLibraryFixture library(0);
    CSoundManager& manager = library.Manager();
    // Exactly one of the two lowest bits has to be set: 0x3 has both, the other two have none,
    // while 0x4000C1 and 0x2 below are accepted.
    for (uint32_t flags : {0x3u, 0x0u, 0x4000C0u}) {
        EXPECT_EQ(manager.Open(nullptr, library.NullDevice(), flags), 0) << flags;
        EXPECT_EQ(manager.GetLastError(), SoundError::kBadArgument) << flags;
        EXPECT_FALSE(manager.IsOpened()) << flags;
    }
    EXPECT_STREQ(manager.GetLastErrorString(), "SoundManager Error -1360\tUndefined error.");
    SoundDevice forged;
    EXPECT_EQ(manager.Open(nullptr, &forged, 0x2), 0);  // a record without its tag
    // The refused Opens must have left the manager closed, so there is nothing to close.
    EXPECT_EQ(manager.Close(), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kNotOpenedClose);
    EXPECT_STREQ(manager.GetLastErrorString(), "SoundManager Error -1020\tSound Manager is not Opened. Can't close.");
    ASSERT_TRUE(library.Open(0x4000C1));
    EXPECT_NE(manager.GetListenerInterface(), nullptr);
    // The flags are valid by themselves; the call fails only because the manager is open, and it
    // must leave it open, as the successful Close shows.
    EXPECT_EQ(manager.Open(nullptr, library.NullDevice(), 0x2), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kAlreadyOpened);
    EXPECT_EQ(manager.Close(), 1);
    EXPECT_EQ(manager.GetListenerInterface(), nullptr);
    ASSERT_TRUE(library.Open(0x2));  // open again, in 2D: no listener
    EXPECT_EQ(manager.GetListenerInterface(), nullptr);
    EXPECT_FALSE(manager.IsSoftwareMixing());
}

TEST(SoundManager, ErrorTextsTakeTheCodeAndDetail)
{
    CSoundManager manager;
    // The detail is printed in hexadecimal and only by texts that have a place for it. The number
    // takes at least four places, so code 0 follows three extra spaces. A code without a text of
    // its own gives the undefined text and drops the detail, as -1090 with 5 does.
    EXPECT_STREQ(manager.GetErrorString(-1030, 0x8878000A),
                 "SoundManager Error -1030\tcannot create direct sound object (8878000a).");
    EXPECT_STREQ(manager.GetErrorString(-1510, 0), "SoundManager Error -1510\tGiven instance is now unavailable (0).");
    EXPECT_STREQ(manager.GetErrorString(0, 0), "SoundManager Error    0\tUndefined error.");
    EXPECT_STREQ(manager.GetErrorString(-1090, 5), "SoundManager Error -1090\tUndefined error.");
}

TEST(SoundManager, VersionWarningGoesToTheLogAndInitializeGoesOn)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("report.log");
    SetLoggingEnabled(true);
    CreateLog(path.c_str(), true, false);
    CSoundManager manager;
    // One version behind the header's 110008. This is a warning only: Initialize still answers 1
    // and finds the devices.
    EXPECT_EQ(manager.Initialize(110007, 0), 1);
    // Logging ends before the file is read, and later tests don't write into it.
    CreateLog("", false, false);
    SetLoggingEnabled(false);
    EXPECT_NE(folder.Read("report.log").find("VEXASND.H reports to be at version 110008\nand LIBRARY indicates "
                                             "version 110007.\nCheck out for updated library\nat technical direction "
                                             "offices."),
              std::string::npos);
    EXPECT_GT(manager.GetDeviceCount(), 0);
}

TEST(SoundManager, AudioModuleVersionCheck)
{
    struct Case {
        const char* version;
        int32_t result, code, detail;
    };
    const Case kCases[] = {
        {"4.05", 1, 0, 0},   {"4.9.0.1", 1, 0, 0}, {"5.0", 1, 0, 0},  {"4.04", 0, -1410, 4},
        {"3.9", 0, -1410, 0}, {"4", 0, -1440, 0},  {"", 0, -1430, 0},
    };
    for (const Case& c : kCases) {
        CSoundManager::SetDirectSoundVersionForTests(c.version);
        CSoundManager manager;
        EXPECT_EQ(manager.Initialize(CSoundManager::kVersion, 1), c.result) << c.version;
        EXPECT_EQ(manager.GetLastError(), c.code) << c.version;
        EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.version;
    }
    // The pretended version is static and would otherwise decide later tests.
    CSoundManager::SetDirectSoundVersionForTests(nullptr);
}

TEST(SoundManager, DeviceThatCannotBeCreatedIsDropped)
{
    SetFailingAudioDevicesForTests({"Broken card"});
    CSoundManager manager;
    manager.Initialize(CSoundManager::kVersion, 0);
    // Only the Initialize above should meet the failing device, so the list is emptied at once.
    SetFailingAudioDevicesForTests({});
    const int32_t count = manager.GetDeviceCount();
    ASSERT_GT(count, 0);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NE(manager.GetDevice(i)->description, "Broken card");
    EXPECT_EQ(manager.GetDevice(count - 1)->description, kNullAudioDeviceDescription);
    // Valid indices run from 0 to count - 1; anything outside gives null.
    EXPECT_EQ(manager.GetDevice(count), nullptr);
    EXPECT_EQ(manager.GetDevice(-1), nullptr);
}

TEST(SoundManager, ReaderFormatsOutsidePlayableOnesFailTheLoadAndCloseTheReader)
{
    struct Case {
        uint32_t rate, bits, channels;
        bool loads;
    };
    // The limits are tested from both sides: a rate of 100000 loads, 100001 and 0 don't. Samples
    // must have 8 or 16 bits and there must be one or two channels.
    const Case kCases[] = {
        {22050, 16, 2, true}, {11025, 8, 1, true}, {100000, 16, 1, true}, {0, 16, 2, false},
        {100001, 16, 2, false}, {22050, 4, 1, false}, {22050, 24, 2, false}, {22050, 16, 0, false},
        {22050, 16, 3, false},
    };
    CSoundLibraryFixture library;
    for (const Case& c : kCases) {
        CMemorySoundReader reader(std::vector<uint8_t>(400), c.rate, c.bits, c.channels);
        SoundWave wave;
        EXPECT_EQ(library.Load(wave, reader), c.loads) << c.rate << " " << c.bits << " " << c.channels;
        // The size doubles as the mark of a loaded wave: it is 96 after a load and 0 when the wave
        // is empty.
        EXPECT_EQ(wave.size, c.loads ? 96 : 0);
        // The reader has to be closed on both paths, since a load that fails on the format has
        // already opened it.
        EXPECT_FALSE(reader.IsOpen());
        if (!c.loads)
            EXPECT_EQ(library.Manager().GetLastError(), SoundError::kReaderOpen);
        library.Manager().FreeWave(&wave);
    }
}

TEST(SoundManager, FailedReaderOpenOrReadLeavesAnEmptyWave)
{
    CSoundLibraryFixture library;
    CMemorySoundReader reader = ShortSound();
    reader.failOpen = true;
    SoundWave wave;
    EXPECT_FALSE(library.Load(wave, reader));
    EXPECT_EQ(library.Manager().GetLastError(), SoundError::kReaderOpen);
    EXPECT_EQ(wave.size, 0);
    reader.failOpen = false;
    // Opening now works and the very first read fails, which gives a different code and means the
    // reader must be closed again.
    reader.failReadAfter = 0;
    EXPECT_FALSE(library.Load(wave, reader));
    EXPECT_EQ(library.Manager().GetLastError(), SoundError::kReaderRead);
    EXPECT_EQ(library.Manager().GetLastErrorDetail(), 2);
    EXPECT_EQ(wave.size, 0);
    EXPECT_FALSE(reader.IsOpen());
    // The emptied wave is refused as an argument, not played as silence.
    EXPECT_EQ(library.Manager().PlaySound2D(&wave, 0), 0);
    EXPECT_EQ(library.Manager().GetLastError(), SoundError::kBadArgument);
}

TEST(SoundManager, SecondOverlappingPlayDuplicatesWithSoftwareMixingAndMakesAFreshBufferWithout)
{
    for (const uint32_t flags : {0x6000C1u, 0x4000C1u}) {
        CSoundLibraryFixture library(flags);
        CSoundManager& manager = library.Manager();
        // One full second, so the first play is still running at the second one and its instance
        // can't be reused.
        CMemorySoundReader reader = ShortSound(22050);
        SoundWave wave;
        ASSERT_TRUE(library.Load(wave, reader, WaveFlag::kOnDisk));  // every new buffer reads the reader again
        const int32_t opensAfterLoad = reader.opens;
        ASSERT_EQ(manager.PlaySound2D(&wave, 0), 1);
        ASSERT_EQ(manager.PlaySound2D(&wave, 0), 1);
        EXPECT_EQ(wave.instanceCount, 2);
        EXPECT_EQ(manager.GetInstanceSlotCount(), 2);
        const bool duplicated = flags & SoundMode::kSoftwareMixing;
        // With the wave left on disk, the number of opens tells how many buffers were filled. A
        // duplicate shares the data of the first buffer, so one open is enough; without software
        // mixing the second buffer is filled by itself and takes another.
        EXPECT_EQ(reader.opens - opensAfterLoad, duplicated ? 1 : 2) << std::hex << flags;
        EXPECT_FALSE(reader.IsOpen());
        manager.FreeWave(&wave);
        // The byte count has to return to 0, or the budget for later sounds would shrink with each
        // freed wave.
        EXPECT_EQ(manager.GetBufferBytes(), 0);
    }
}

TEST(SoundManager, IdleInstanceIsReused)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = ShortSound(441);
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    ASSERT_EQ(manager.PlaySound2D(&wave, 0), 1);
    const int32_t first = manager.GetLastInstanceIndex();
    library.Run(30);  // the 20 ms sound has ended
    ASSERT_EQ(manager.PlaySound2D(&wave, 0), 1);
    EXPECT_EQ(manager.GetLastInstanceIndex(), first);
    EXPECT_EQ(manager.GetInstanceSlotCount(), 1);
    manager.FreeWave(&wave);
}

TEST(SoundManager, OverTheBudgetTheOldestIdleInstanceOfAnotherWaveIsRecycled)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    const uint32_t frames = 300000;  // 1.2 MB each: two reach the 2 MiB budget
    CMemorySoundReader readerA(std::vector<uint8_t>(frames * 4), 22050, 16, 2);
    CMemorySoundReader readerB(std::vector<uint8_t>(frames * 4), 22050, 16, 2);
    CMemorySoundReader readerC = ShortSound(441);
    SoundWave a, b, c;
    ASSERT_TRUE(library.Load(a, readerA));
    ASSERT_TRUE(library.Load(b, readerB));
    ASSERT_TRUE(library.Load(c, readerC));
    // Takes 441 * 4 = 1764 bytes.
    ASSERT_EQ(manager.PlaySound2D(&c, 0), 1);  // small, started first: the oldest
    library.Run(10);
    ASSERT_EQ(manager.PlaySound2D(&a, 0), 1);
    manager.StopInstances(&a);
    // With the 10 ms above, c has had 40 ms for its 20 and is idle by now; a was stopped. Both
    // could be recycled, and c is the older.
    library.Run(30);
    // 1,764 and 1,200,000 bytes are in use, and another 1,200,000 would pass the 2,097,152 of the
    // budget. Recycling c returns just 1,764, so 2,400,000 remain in use: the budget decides when
    // to recycle, but is not a hard limit.
    ASSERT_EQ(manager.PlaySound2D(&b, 0), 1);
    EXPECT_EQ(manager.GetInstanceSlotCount(), 2);
    // The entry stays in c's list as -1, so code that walks a wave's instances has to skip such
    // places.
    EXPECT_EQ(c.instances, (std::vector<int32_t>{-1}));  // its record now plays b
    EXPECT_EQ(c.instanceCount, 0);
    EXPECT_EQ(a.instanceCount, 1);
    EXPECT_EQ(manager.GetBufferBytes(), int32_t(2 * frames * 4));
    for (SoundWave* wave : {&a, &b, &c})
        manager.FreeWave(wave);
    EXPECT_EQ(manager.GetBufferBytes(), 0);
}

TEST(SoundManager, VolumePanAndFrequencyMappingsReachTheBuffer)
{
    CSoundLibraryFixture library(0x4000C2);
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = ShortSound();
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    int32_t index = -1;
    // Looped, because the index of a sound that has ended would be released and SetVolumeByIndex
    // would then fail.
    ASSERT_EQ(manager.PlaySoundIndexed(&wave, InstanceFlag::kLoop, &index), 1);
    SoundInstance* instance = manager.GetInstance(index);
    struct VolumeCase {
        int32_t volume, millibels;
    };
    // Volume follows 2000 * log10(percent / 100): 50 gives -602 and 10 gives -2000. The logarithm
    // has no value at 0, which is mapped to DirectSound's silence, -10000.
    for (const VolumeCase& c : {VolumeCase{50, -602}, {10, -2000}, {1, -4000}, {0, -10000}, {100, 0}}) {
        EXPECT_EQ(manager.SetVolumeByIndex(index, c.volume), 1) << c.volume;
        EXPECT_EQ(BufferVolume(instance), c.millibels) << c.volume;
    }
    EXPECT_EQ(manager.SetInstanceVolume(instance, 101), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kBadArgument);
    // The detail is the place of the refused argument: the volume is the second.
    EXPECT_EQ(manager.GetLastErrorDetail(), 2);
    struct PanCase {
        int32_t pan, millibels;
        bool reverse;
    };
    // Pan uses the same curve on what is left of the quieter side: 50 leaves half, so 602, with
    // the sign giving the side. Reversed stereo turns the sign, so 30 must arrive as -30 would.
    for (const PanCase& c : {PanCase{50, 602, false}, {-50, -602, false}, {100, 10000, false}, {-100, -10000, false},
                             {0, 0, false}, {30, PanPercentToMillibels(-30), true}}) {
        manager.SetReverseStereo(c.reverse);
        EXPECT_EQ(manager.SetInstancePan(instance, c.pan), 1) << c.pan;
        EXPECT_EQ(BufferPan(instance), c.millibels) << c.pan;
    }
    manager.SetReverseStereo(0);
    EXPECT_EQ(manager.SetInstancePan(instance, -101), 0);
    struct FrequencyCase {
        int32_t frequency;
        uint32_t hertz;
    };
    // Rates are pulled into 100 to 100000 instead of being refused, and 0 brings back the wave's
    // own 22050.
    for (const FrequencyCase& c : {FrequencyCase{50, 100}, {200000, 100000}, {44100, 44100}, {0, 22050}}) {
        EXPECT_EQ(manager.SetInstanceFrequency(instance, c.frequency), 1) << c.frequency;
        EXPECT_EQ(BufferFrequency(instance), c.hertz) << c.frequency;
    }
    manager.FreeWave(&wave);
}

TEST(SoundManager, IndexOfAnEndedShortSoundIsReleasedUnlessIndicesAreKept)
{
    for (const uint32_t flags : {0x4000C2u, 0x4000D2u}) {
        CSoundLibraryFixture library(flags);
        CSoundManager& manager = library.Manager();
        CMemorySoundReader reader = ShortSound(441);
        SoundWave wave;
        ASSERT_TRUE(library.Load(wave, reader));
        int32_t index = -1;
        ASSERT_EQ(manager.PlaySoundIndexed(&wave, 0, &index), 1);
        EXPECT_EQ(manager.IsPlayingByIndex(index), 1);
        library.Run(30);
        const bool keep = flags & SoundMode::kKeepIndices;
        // The sound has ended by itself. Unless indices are kept, the manager then lets go of the
        // index, and using it is an error even though the slot still exists.
        EXPECT_EQ(manager.SetVolumeByIndex(index, 50), keep ? 1 : 0) << std::hex << flags;
        EXPECT_EQ(manager.GetLastError(), keep ? 0 : SoundError::kIndexUnavailable);
        EXPECT_EQ(manager.GetInstance(index)->flags & InstanceFlag::kHeldIndex, keep ? InstanceFlag::kHeldIndex : 0u);
        EXPECT_EQ(manager.IsPlayingByIndex(index), 0);
        // Released, the instance serves the next play of the wave.
        int32_t again = -1;
        ASSERT_EQ(manager.PlaySoundIndexed(&wave, 0, &again), 1);
        // A kept index still holds its instance, so the next play needs another slot; a released
        // one is taken again.
        EXPECT_EQ(again == index, !keep);
        // The slot count is one past the last index, so it fails as a bad first argument, not as
        // an unavailable index.
        EXPECT_EQ(manager.SetVolumeByIndex(manager.GetInstanceSlotCount(), 50), 0);
        EXPECT_EQ(manager.GetLastErrorDetail(), 1);
        manager.FreeWave(&wave);
    }
}

TEST(SoundManager, StopByIndexAndFreeAllInstances)
{
    CSoundLibraryFixture library(0x4000D2);
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = ShortSound(441);
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    int32_t indices[3] = {-1, -1, -1};
    for (int32_t& index : indices)
        ASSERT_EQ(manager.PlaySoundIndexed(&wave, InstanceFlag::kLoop, &index), 1);
    // Stopping ends the sound but doesn't give the index back; in this mode that takes
    // FreeAllInstances.
    EXPECT_EQ(manager.StopByIndex(indices[0]), 1);
    EXPECT_EQ(manager.IsPlayingByIndex(indices[0]), 0);
    manager.StopByIndex(indices[1]);
    manager.StopByIndex(indices[2]);
    int32_t freed[2] = {-1, -1};
    int32_t count = -1;
    // The last argument is the room in the array. Only as many instances are released as can be
    // reported, lowest first here, so no index is given up without the caller learning of it. The
    // caller repeats the call for the rest.
    EXPECT_EQ(manager.FreeAllInstances(freed, &count, 2), 1);  // room for two of the three
    EXPECT_EQ(count, 2);
    EXPECT_EQ(freed[0], indices[0]);
    EXPECT_EQ(freed[1], indices[1]);
    EXPECT_NE(manager.GetInstance(indices[2])->flags & InstanceFlag::kHeld, 0u);
    EXPECT_EQ(manager.FreeAllInstances(freed, &count, 2), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(manager.FreeAllInstances(nullptr, &count, 2), 0);
    EXPECT_EQ(manager.GetLastErrorDetail(), 1);
    manager.FreeWave(&wave);
}

TEST(SoundManager, PauseAndResume)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = ShortSound();
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    int32_t index = -1;
    ASSERT_EQ(manager.PlaySoundIndexed(&wave, 0, &index), 1);
    SoundInstance* instance = manager.GetInstance(index);
    // Only a paused instance can be resumed; this one is playing.
    EXPECT_EQ(manager.ResumeInstance(instance), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kResume);
    EXPECT_EQ(manager.GetLastErrorDetail(), 0);
    EXPECT_EQ(manager.PauseByIndex(index), 1);
    uint32_t paused = 0, later = 0;
    manager.GetPositionByIndex(index, &paused);
    // 20 of the sound's 100 ms pass on the device, and the equal positions show that the buffer
    // stood still.
    library.Run(20);
    manager.GetPositionByIndex(index, &later);  // a paused index stays valid
    EXPECT_EQ(paused, later);
    EXPECT_EQ(manager.IsPlayingByIndex(index), 0);
    EXPECT_EQ(manager.ResumeByIndex(index), 1);
    EXPECT_EQ(manager.IsPlayingByIndex(index), 1);
    manager.FreeWave(&wave);
}

TEST(SoundManager, PlayDefaultsApplyWithStartFlagTwo)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = ShortSound();
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    // Pan -30 and volume 80. They are only stored here; a play without kPlayDefaults still starts
    // centered at full volume, as the second one shows.
    manager.SetPlayDefaults(-30, 80, 0, 0);
    int32_t index = -1;
    ASSERT_EQ(manager.PlaySoundIndexed(&wave, InstanceFlag::kPlayDefaults, &index), 1);
    EXPECT_EQ(BufferPan(manager.GetInstance(index)), PanPercentToMillibels(-30));
    EXPECT_EQ(BufferVolume(manager.GetInstance(index)), AmplitudePercentToMillibels(80));
    int32_t plain = -1;
    ASSERT_EQ(manager.PlaySoundIndexed(&wave, 0, &plain), 1);
    EXPECT_EQ(BufferPan(manager.GetInstance(plain)), 0);
    EXPECT_EQ(BufferVolume(manager.GetInstance(plain)), 0);
    manager.FreeWave(&wave);
}

TEST(SoundManager, ClosedManagerRefusesDeviceWork)
{
    CSoundLibraryFixture library(0);
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = ShortSound();
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));  // loading needs no device
    int32_t index = 0;
    EXPECT_EQ(manager.PlaySound2D(&wave, 0), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kNotOpened);
    EXPECT_EQ(manager.PlaySoundIndexed(&wave, 0, &index), 0);
    EXPECT_EQ(manager.StopInstances(&wave), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kNotOpened);
    EXPECT_EQ(manager.FreeWave(&wave), 1);
    // The first call emptied the wave, so a second one is refused instead of freeing twice.
    EXPECT_EQ(manager.FreeWave(&wave), 0);
}
