/*
 * Checks how the sound library places sounds in space, both by its own software rule and through a
 * hardware 3D buffer. A test opens a library fixture and, where it needs sound, loads a one-second
 * mono wave; a parameter block filled by the manager then carries position and distances into the
 * play call. What the device was told is read back from the buffer or listener, so the tests see
 * the effect and not just the return code. Listener changes wait in the manager until Commit3D.
 */
#include "sound/SoundManager.h"

#include "platform/Audio3DRule.h"
#include "platform/DirectSound3DListener.h"
#include "platform/DirectSoundBuffer.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"

#include <gtest/gtest.h>

using namespace Platform;
using TestSupport::CMemorySoundReader;
using TestSupport::CSoundLibraryFixture;

namespace {

constexpr uint32_t kSoftware3D = 0x4000E1;  // the engine's flags with software 3D

// 22050 frames at 22050 Hz last one second, long enough for a test to read the buffer while the
// sound still plays.
CMemorySoundReader MonoSound()
{
    return CMemorySoundReader(TestSupport::ConstantBytes(1, 22050, 1000), 22050, 16, 1);
}

}  // namespace

TEST(Sound3D, SoftwareRuleAroundTheListener)
{
    // Both results are percentages. Volume is the minimum distance over the distance: (2, 0, 0)
    // gives 1/2, so 50, and (0, 3, 4) lies 5 away and gives 20. Nearer than 1 it stays at 100. The
    // distance is capped at maxDistance, so 40 with a maximum of 10 gives 10, and a maximum of 0
    // gives silence. Straight behind, (0, 0, -4) gives 23 instead of 25. Pan follows the side: 100
    // at the right, -100 at the left, 0 when x is 0.
    struct Case {
        D3DVECTOR position;
        float maxDistance;
        int32_t volume, pan;
    };
    // Listener at the origin facing (0, 0, 1); minimum distance 1.
    const Case kCases[] = {
        {{2, 0, 0}, 1e9f, 50, 100},   {{0, 0, -4}, 1e9f, 23, 0},  {{0.5f, 0, 0}, 1e9f, 100, 100},
        {{-2, 0, 0}, 1e9f, 50, -100}, {{0, 0, 40}, 10.0f, 10, 0}, {{0, 3, 4}, 1e9f, 20, 0},
        {{0, 0, 5}, 0.0f, 0, 0},
    };
    for (const Case& c : kCases) {
        // A new library for each case keeps listener settings and idle instances of the previous
        // case out of the numbers.
        CSoundLibraryFixture library(kSoftware3D);
        CSoundManager& manager = library.Manager();
        CMemorySoundReader reader = MonoSound();
        SoundWave wave;
        ASSERT_TRUE(library.Load(wave, reader));
        Sound3DParams params;
        ASSERT_EQ(manager.GetDefault3DParams(&params), 1);
        manager.Set3DPosition(&params, c.position);
        manager.Set3DMaxDistance(&params, c.maxDistance);
        int32_t index = -1;
        ASSERT_EQ(manager.PlaySound3DIndexed(&wave, &params, 0, &index), 1);
        SoundInstance* instance = manager.GetInstance(index);
        EXPECT_NE(instance->flags & InstanceFlag::kSoftware3D, 0u);
        // With no 3D buffer the position can only show in the plain volume and pan, which is why
        // these are read next.
        EXPECT_EQ(instance->buffer3D, nullptr);
        int32_t volume = 0, pan = 0;
        instance->buffer->GetVolume(&volume);
        instance->buffer->GetPan(&pan);
        EXPECT_EQ(volume, AmplitudePercentToMillibels(c.volume)) << c.position.x << " " << c.position.z;
        EXPECT_EQ(pan, PanPercentToMillibels(c.pan)) << c.position.x << " " << c.position.z;
        manager.FreeWave(&wave);
    }
}

TEST(Sound3D, ListenerMovesAndCommitRecomputesSoftwareInstances)
{
    CSoundLibraryFixture library(kSoftware3D);
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = MonoSound();
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    Sound3DParams params;
    manager.GetDefault3DParams(&params);
    manager.Set3DPosition(&params, 0, 0, 4);
    int32_t index = -1;
    ASSERT_EQ(manager.PlaySound3DIndexed(&wave, &params, InstanceFlag::kLoop, &index), 1);
    // The source stays at z 4 while the listener goes from z 0 to 2. The distance halves from 4 to
    // 2, so the volume rises from 25 to 50 percent, but only once the commit has recomputed it.
    manager.SetListenerPosition(0, 0, 2);
    manager.Commit3D();
    int32_t volume = 0;
    manager.GetInstance(index)->buffer->GetVolume(&volume);
    EXPECT_EQ(volume, AmplitudePercentToMillibels(50));
    manager.FreeWave(&wave);
}

TEST(Sound3D, CoordinateKindTwoNegatesY)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    Sound3DParams params;
    manager.GetDefault3DParams(&params);
    manager.SetCoordinateSystem(2, nullptr);
    manager.Set3DPosition(&params, 1, 2, 3);
    EXPECT_EQ(params.ds.vPosition.x, 1.0f);
    EXPECT_EQ(params.ds.vPosition.y, -2.0f);
    EXPECT_EQ(params.ds.vPosition.z, 3.0f);
    // The callback edits the three floats in place, so (1, 2, 3) becomes (3, 2, 1).
    manager.SetCoordinateSystem(4, [](float* xyz) { std::swap(xyz[0], xyz[2]); });
    manager.Set3DPosition(&params, 1, 2, 3);
    EXPECT_EQ(params.ds.vPosition.x, 3.0f);
    EXPECT_EQ(params.ds.vPosition.z, 1.0f);
    // A block that no Get...3DParams call has filled is refused; detail 1 names the first argument
    // as the bad one.
    Sound3DParams unsized;
    EXPECT_EQ(manager.Set3DPosition(&unsized, 1, 2, 3), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kBadArgument);
    EXPECT_EQ(manager.GetLastErrorDetail(), 1);
}

TEST(Sound3D, CommitWithoutChangesSendsNothing)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    CDirectSound3DListener* listener = manager.GetListenerInterface();
    ASSERT_NE(listener, nullptr);
    // The 9 is a marker: a commit that sent unchanged settings would overwrite it.
    listener->SetPosition(9, 9, 9, DS3D_IMMEDIATE);  // behind the library's back
    EXPECT_EQ(manager.Commit3D(), 1);
    D3DVECTOR position;
    listener->GetPosition(&position);
    EXPECT_EQ(position.x, 9.0f);  // nothing was sent
    manager.SetListenerPosition(1, 2, 3);
    listener->GetPosition(&position);
    EXPECT_EQ(position.x, 9.0f);  // not before the commit
    EXPECT_EQ(manager.Commit3D(), 1);
    listener->GetPosition(&position);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.z, 3.0f);
}

TEST(Sound3D, HardwareBuffersGetTheBlockAndReverbIsNotSupported)
{
    CSoundLibraryFixture library;
    CSoundManager& manager = library.Manager();
    EXPECT_EQ(manager.GetEAXLevel(), -1);  // not asked yet
    CMemorySoundReader reader = MonoSound();
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    Sound3DParams params;
    manager.GetDirected3DParams(&params);
    EXPECT_EQ(params.ds.dwInsideConeAngle, 0u);
    EXPECT_EQ(params.ds.vConeOrientation.x, 1.0f);
    manager.GetDefault3DParams(&params);
    EXPECT_EQ(params.ds.flMaxDistance, 1e9f);
    manager.Set3DPosition(&params, 2, 0, 0);
    int32_t index = -1;
    ASSERT_EQ(manager.PlaySound3DIndexed(&wave, &params, 0, &index), 1);
    SoundInstance* instance = manager.GetInstance(index);
    ASSERT_NE(instance->buffer3D, nullptr);
    D3DVECTOR position;
    instance->buffer3D->GetPosition(&position);
    EXPECT_EQ(position.x, 2.0f);
    // Playing on a 3D buffer made the manager ask for the level, which moves it from -1 to 0,
    // meaning no support.
    EXPECT_EQ(manager.GetEAXLevel(), 0);
    // The call answers 0 but leaves the last error at 0, so a caller can't tell this refusal from
    // the error code.
    EXPECT_EQ(manager.SetInstanceReverbMix(instance, 0.5f), 0);
    EXPECT_EQ(manager.GetLastError(), 0);
    EXPECT_EQ(manager.SetEAXEnvironment(3), 1);
    EXPECT_EQ(manager.Commit3D(), 1);
    manager.FreeWave(&wave);
}

TEST(Sound3D, TwoDimensionalManagerRefuses3D)
{
    CSoundLibraryFixture library(0x4000C2);
    CSoundManager& manager = library.Manager();
    CMemorySoundReader reader = MonoSound();
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    Sound3DParams params;
    EXPECT_EQ(manager.GetDefault3DParams(&params), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kNot3D);
    // Sized by hand, because the manager refused to fill the block; the play must fail for the 2D
    // mode, not for an unsized block.
    params.size = SoundTag::k3DParams;
    EXPECT_EQ(manager.PlaySound3D(&wave, &params, 0), 0);
    EXPECT_EQ(manager.GetLastError(), SoundError::kNot3D);
    EXPECT_EQ(manager.SetListenerPosition(1, 1, 1), 0);
    manager.FreeWave(&wave);
}
