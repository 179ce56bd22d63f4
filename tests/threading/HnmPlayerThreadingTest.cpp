// The movie player's reader thread, its clocks and Stop; these also run
// under ThreadSanitizer.
#include "platform/Event.h"
#include "platform/VirtualClock.h"
#include "platform/WaveOut.h"
#include "sound/HnmPlayer.h"
#include "sound/SoundManager.h"
#include "tests/support/HnmTestMovies.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/SoundLibraryFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// A player on a movie in memory with 32-bit memory output; every frame
// callback notes the grey level the output holds.
struct Played {
    // The player is given a pointer into this vector, so it must not be resized while the movie is
    // open. Both buffers are declared before player and are therefore destroyed after it.
    Bytes file;
    Bytes output;
    CHnmPlayer player;
    // Guards seen, which is filled by whichever thread runs the frame callback and read by the
    // test's thread.
    std::mutex seenLock;
    std::vector<int32_t> seen;

    explicit Played(Bytes movie, CSoundManager* manager = nullptr) : file(std::move(movie))
    {
        EXPECT_EQ(player.Init(CHnmPlayer::kVersion, 0, manager), kHnmOk);
        EXPECT_TRUE(player.SetSource(kHnmSourceMemory));
        EXPECT_TRUE(player.SetFrameCallback(&OnFrame, this));
    }

    int32_t Open() { return player.Open(file.data(), kHnmOutput32, file.size()); }

    // Needs a successful Open, because the buffer is sized from the header: width * height pixels
    // of 4 bytes. A request for 16 slots is an upper limit, and a movie of 10 frames gets a ring
    // of 10.
    int32_t Start(int32_t slots = 16)
    {
        const HnmHeader& header = player.GetHeader();
        output.assign(size_t(header.width) * header.height * 4, 0);
        return player.Start(output.data(), kHnmStartMemory, nullptr, slots, output.size());
    }

    std::vector<int32_t> Seen()
    {
        std::lock_guard<std::mutex> guard(seenLock);
        return seen;
    }

    // One byte stands for the whole picture because the test movies are flat grey. It is read
    // under the player's picture lock, which is released before seenLock is taken, so the two
    // locks are never held together.
    static void OnFrame(void* user)
    {
        auto* self = static_cast<Played*>(user);
        int32_t level = 0;
        {
            std::lock_guard<std::mutex> guard(self->player.PictureLock());
            level = self->output[0];
        }
        std::lock_guard<std::mutex> guard(self->seenLock);
        self->seen.push_back(level);
    }
};

// The frames' grey levels as decoded (JPEG keeps flat levels within 2).
void ExpectFrames(const std::vector<int32_t>& seen, int32_t frames, int32_t first = 0)
{
    // The size check comes first because the loop indexes seen without bounds. With frames 10 and
    // first 1 it wants nine levels and compares seen[0] with the level of frame 1. A failed ASSERT
    // leaves this helper only, not the test that called it.
    ASSERT_EQ(int32_t(seen.size()), frames - first);
    for (int32_t f = first; f < frames; ++f)
        EXPECT_NEAR(seen[size_t(f - first)], HnmTestLevel(f), 2) << "frame " << f;
}

// Moves the clock one step at a time and sleeps 200 microseconds of real time after each, which
// lets the reader thread keep up with a clock that otherwise costs no time. The step limit turns a
// movie that never ends into a failed expectation instead of a hang.
template <typename Advance>
void RunUntilEnd(CHnmPlayer& player, Advance advance, int32_t maxSteps = 400)
{
    for (int32_t i = 0; i < maxSteps && player.IsPlaying(); ++i) {
        advance();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

// Here the sound library paces the movie: play moves on through library.Run, and the test makes no
// clock of its own.
TEST(HnmPlayerThreading, SoundMoviesGiveOneFrameEachThroughTheLibrarysStream)
{
    for (const HnmTestSound sound : {HnmTestSound::kApc, HnmTestSound::kVorbis}) {
        TestSupport::CSoundLibraryFixture library(0x4000C1);
        Played movie(MakeHnmTestMovie({10, sound}), &library.Manager());
        ASSERT_EQ(movie.Open(), kHnmOk);
        ASSERT_EQ(movie.Start(), kHnmOk);
        ASSERT_NE(movie.player.GetStreamHandle(), nullptr);
        EXPECT_EQ(movie.player.GetRingSize(), 10);
        bool stereo = false;
        uint32_t rate = 0;
        EXPECT_TRUE(movie.player.GetSoundFormat(stereo, rate));
        EXPECT_EQ(rate, 22050u);
        // Both test sounds run at 22050 Hz, but only the Vorbis one has two channels, so the pass
        // over both kinds also checks mono and stereo.
        EXPECT_EQ(stereo, sound == HnmTestSound::kVorbis);
        // Frame 0 came with the stream's first fill, one more per segment.
        EXPECT_EQ(movie.Seen().size(), 1u);
        RunUntilEnd(movie.player, [&] { library.Run(10); });
        EXPECT_FALSE(movie.player.IsPlaying());
        ExpectFrames(movie.Seen(), 10);
        EXPECT_EQ(movie.player.GetError(), kHnmOk);
        // The movie has already ended by itself, yet Stop still succeeds, and the stream handle is
        // gone after it.
        EXPECT_EQ(movie.player.Stop(), kHnmOk);
        EXPECT_EQ(movie.player.GetStreamHandle(), nullptr);
    }
}

// With a period of 66 ms the ticks fall at 66, 132 and 198 ms. The first shows nothing, so frame 0
// appears at 132 ms and frame 1 at 198 ms.
TEST(HnmPlayerThreading, ASilentMovieTicksEvery66msAfterSkippingTheFirstTick)
{
    Platform::CVirtualClock clock;
    Played movie(MakeHnmTestMovie({6, HnmTestSound::kNone, 32, 24, 0}));
    ASSERT_EQ(movie.Open(), kHnmOk);
    ASSERT_EQ(movie.Start(), kHnmOk);
    EXPECT_EQ(movie.player.GetTimerPeriod(), 66u);
    // The count is read straight after Advance, with no sleep between, so this relies on the ticks
    // that fall due having run by the time Advance returns.
    const auto framesAfter = [&](uint32_t ms) {
        clock.Advance(ms);
        return movie.Seen().size();
    };
    EXPECT_EQ(framesAfter(65), 0u);
    EXPECT_EQ(framesAfter(1), 0u);  // the first tick is skipped
    EXPECT_EQ(framesAfter(65), 0u);
    EXPECT_EQ(framesAfter(1), 1u);
    EXPECT_EQ(framesAfter(66), 2u);
    RunUntilEnd(movie.player, [&] { clock.Advance(66); });
    ExpectFrames(movie.Seen(), 6);
    EXPECT_FALSE(movie.player.IsPlaying());
    movie.player.Stop();
}

// Without the sound library the player feeds a wave output device itself. The choice is made
// before Open, since the player refuses it during play, and the null device lets the virtual clock
// drive the blocks.
TEST(HnmPlayerThreading, TheBlockQueueClockPlaysEveryFrameAndTakesVolumeAndRate)
{
    Platform::CVirtualClock clock;
    Played movie(MakeHnmTestMovie({10, HnmTestSound::kApc}));
    ASSERT_TRUE(movie.player.SetUseSoundLibrary(false));
    movie.player.SetWaveOutDevice(Platform::kNullWaveOutDevice);
    ASSERT_EQ(movie.Open(), kHnmOk);
    ASSERT_EQ(movie.Start(), kHnmOk);
    ASSERT_NE(movie.player.GetWaveOut(), nullptr);
    // The accepted volumes end below 100: 99 is taken and 100 is refused.
    EXPECT_FALSE(movie.player.SetVolume(100));
    EXPECT_TRUE(movie.player.SetVolume(99));
    uint32_t volume = 0;
    Platform::waveOutGetVolume(movie.player.GetWaveOut(), &volume);
    // The volume word holds one channel in each 16-bit half, and 99 * 655 = 64845 goes into both.
    EXPECT_EQ(volume, 99u * 655 | (99u * 655) << 16);
    EXPECT_TRUE(movie.player.SetRate(12.5f));  // half the frame rate
    uint32_t rate = 0;
    Platform::waveOutGetPlaybackRate(movie.player.GetWaveOut(), &rate);
    // The playback rate is 16.16 fixed point with 0x10000 as normal speed, so 12.5 of 25 frames
    // per second gives 0x8000.
    EXPECT_EQ(rate, 0x8000u);
    EXPECT_TRUE(movie.player.SetRate(25.0f));
    RunUntilEnd(movie.player, [&] { clock.Advance(10); }, 2000);
    EXPECT_FALSE(movie.player.IsPlaying());
    // Frame 0 filled the first blocks and signals nothing.
    ExpectFrames(movie.Seen(), 10, 1);
    movie.player.Stop();
    EXPECT_EQ(movie.player.GetWaveOut(), nullptr);
}

TEST(HnmPlayerThreading, PauseHoldsTheClockAndResumeReleasesIt)
{
    Platform::CVirtualClock clock;
    Played movie(MakeHnmTestMovie({8, HnmTestSound::kNone}));
    ASSERT_EQ(movie.Open(), kHnmOk);
    ASSERT_EQ(movie.Start(), kHnmOk);
    EXPECT_EQ(movie.player.GetTimerPeriod(), 40u);
    // 120 ms hold three ticks of 40 ms; the first is skipped and the other two show frames 0 and
    // 1.
    clock.Advance(120);
    const size_t before = movie.Seen().size();
    EXPECT_EQ(before, 2u);
    movie.player.Pause();
    // A running clock would tick 25 times in this span, more than enough to finish the eight
    // frames, so an unchanged count shows that the pause holds.
    clock.Advance(1000);
    EXPECT_EQ(movie.Seen().size(), before);
    EXPECT_TRUE(movie.player.IsPlaying());
    movie.player.Resume();
    EXPECT_TRUE(movie.player.SetRate(50.0f));  // a silent movie's timer follows the rate
    // The period is 1000 / rate: 25 frames per second gave 40 ms and 50 give 20 ms. The steps
    // below shrink to match.
    EXPECT_EQ(movie.player.GetTimerPeriod(), 20u);
    RunUntilEnd(movie.player, [&] { clock.Advance(20); });
    ExpectFrames(movie.Seen(), 8);
    movie.player.Stop();
}

// All ten frames fit in the ring, so after the first pass the player can loop from memory. The
// test proves it by destroying the source bytes and letting the movie loop twice more.
TEST(HnmPlayerThreading, ALoopingMovieHeldWholeInItsRingIsNotReadAgain)
{
    Platform::CVirtualClock clock;
    Played movie(MakeHnmTestMovie({10, HnmTestSound::kNone}));
    ASSERT_TRUE(movie.player.SetLoop(true));
    ASSERT_EQ(movie.Open(), kHnmOk);
    ASSERT_EQ(movie.Start(16), kHnmOk);
    EXPECT_EQ(movie.player.GetRingSize(), 10);
    for (int32_t i = 0; i < 400 && movie.player.GetLoopCount() < 1; ++i) {
        clock.Advance(40);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(movie.player.GetLoopCount(), 1);
    // Every slot must hold its frame before the source is wiped, otherwise the wipe would break a
    // read that is still needed.
    EXPECT_EQ(movie.player.GetRingFrames(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The source's bytes go bad: a read from them now would end the movie.
    std::fill(movie.file.begin() + kHnmHeaderSize, movie.file.end(), 0);
    for (int32_t i = 0; i < 400 && movie.player.GetLoopCount() < 3; ++i) {
        clock.Advance(40);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(movie.player.GetLoopCount(), 3);
    EXPECT_TRUE(movie.player.IsPlaying());
    const std::vector<int32_t> seen = movie.Seen();
    // Three finished loops of ten frames mean at least 30 callbacks. Position 23, for example,
    // must show the level of frame 3.
    ASSERT_GE(seen.size(), 30u);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_NEAR(seen[i], HnmTestLevel(int32_t(i % 10)), 2) << i;
    EXPECT_EQ(movie.player.Stop(), kHnmOk);
    EXPECT_FALSE(movie.player.GetLoopState() == 2);
}

// Four slots cannot hold ten frames, so the reader has to go back to the start of the source while
// play goes on. 25 frames cover two full passes and half of a third, and the level must drop from
// frame 9 to frame 0 at positions 10 and 20.
TEST(HnmPlayerThreading, ALoopingMovieLongerThanItsRingReadsItAgain)
{
    Platform::CVirtualClock clock;
    Played movie(MakeHnmTestMovie({10, HnmTestSound::kNone}));
    ASSERT_TRUE(movie.player.SetLoop(true));
    ASSERT_EQ(movie.Open(), kHnmOk);
    ASSERT_EQ(movie.Start(4), kHnmOk);
    EXPECT_EQ(movie.player.GetRingSize(), 4);
    for (int32_t i = 0; i < 800 && movie.Seen().size() < 25; ++i) {
        clock.Advance(40);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::vector<int32_t> seen = movie.Seen();
    ASSERT_GE(seen.size(), 25u);
    for (size_t i = 0; i < 25; ++i)
        EXPECT_NEAR(seen[i], HnmTestLevel(int32_t(i % 10)), 2) << i;
    movie.player.Stop();
}

TEST(HnmPlayerThreading, RefusalsWhilePlayingAndWhileOpen)
{
    Platform::CVirtualClock clock;
    Played movie(MakeHnmTestMovie({10, HnmTestSound::kNone}));
    // Start before Open is reported as a read error, the same code that a second Start gets during
    // play, while a second Open gives kHnmRefused.
    EXPECT_EQ(movie.player.Start(nullptr, kHnmStartMemory, nullptr), kHnmReadError);  // nothing open
    ASSERT_EQ(movie.Open(), kHnmOk);
    EXPECT_EQ(movie.Open(), kHnmRefused);  // a file is open
    EXPECT_FALSE(movie.player.SetSource(kHnmSourceFile));
    ASSERT_EQ(movie.Start(), kHnmOk);
    // Five ticks of 40 ms, the first one skipped, so play is well under way when the refusals are
    // tried.
    clock.Advance(200);
    const size_t shown = movie.Seen().size();
    EXPECT_EQ(movie.Open(), kHnmRefused);
    EXPECT_EQ(movie.Start(), kHnmReadError);
    EXPECT_EQ(movie.player.CreateFrameEvent(), nullptr);
    EXPECT_FALSE(movie.player.SetLoop(true));
    EXPECT_FALSE(movie.player.SetFrameLimit(3));
    EXPECT_FALSE(movie.player.SetWindowMode(800));
    EXPECT_FALSE(movie.player.SetUseSoundLibrary(false));
    EXPECT_FALSE(movie.player.SetFrameCallback(nullptr, nullptr));
    // Unlike the settings above, the sound channel may be chosen during play, and the call
    // succeeds even on a silent movie.
    EXPECT_TRUE(movie.player.SelectSoundChannel(0));
    // The playing movie goes on untouched.
    clock.Advance(80);
    // The 80 ms just passed are two ticks, so exactly two more frames must have been shown in
    // spite of the refused calls.
    EXPECT_TRUE(movie.player.IsPlaying());
    EXPECT_EQ(movie.Seen().size(), shown + 2);
    EXPECT_EQ(movie.player.Stop(), kHnmOk);
    EXPECT_EQ(movie.player.Stop(), kHnmOk);  // nothing left to release
    EXPECT_FALSE(movie.player.IsFileOpen());
    EXPECT_EQ(movie.player.Init(9999, 0, nullptr), kHnmWrongVersion);
}

TEST(HnmPlayerThreading, StopDuringADecodeWaitsForIt)
{
    Platform::CVirtualClock clock;
    Played movie(MakeHnmTestMovie({10, HnmTestSound::kNone}));
    // The callback sets inside when it is entered and finished only after its 50 ms sleep. If Stop
    // returned while the callback was still asleep, finished would be false at the check below.
    struct Gate {
        std::atomic<bool> inside{false};
        std::atomic<bool> finished{false};
    } gate;
    ASSERT_TRUE(movie.player.SetChunkCallback(
        [](const char*, const uint8_t*, uint32_t, void* user) {
            auto* g = static_cast<Gate*>(user);
            g->inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            g->finished = true;
        },
        &gate));
    ASSERT_EQ(movie.Open(), kHnmOk);
    ASSERT_EQ(movie.Start(), kHnmOk);
    // Advance has a thread of its own so that the test's thread is free to call Stop while the
    // callback sleeps. Waiting for gate.inside makes sure Stop really meets a callback in
    // progress.
    std::thread ticks([&] { clock.Advance(120); });  // the tick that decodes frame 0
    while (!gate.inside)
        std::this_thread::yield();
    EXPECT_EQ(movie.player.Stop(), kHnmOk);
    EXPECT_TRUE(gate.finished);
    ticks.join();
    EXPECT_FALSE(movie.player.IsPlaying());
    EXPECT_FALSE(movie.player.IsFileOpen());
}

// Stop is called here by the very callback that play is running, so it must not wait for that
// callback to return, or it would wait for itself.
TEST(HnmPlayerThreading, StopFromTheFrameCallbackEndsThePlay)
{
    Platform::CVirtualClock clock;
    Bytes file = MakeHnmTestMovie({10, HnmTestSound::kNone});
    CHnmPlayer player;
    player.Init(CHnmPlayer::kVersion, 0, nullptr);
    player.SetSource(kHnmSourceMemory);
    player.SetFrameCallback([](void* user) { static_cast<CHnmPlayer*>(user)->Stop(); }, &player);
    ASSERT_EQ(player.Open(file.data(), kHnmOutput32, file.size()), kHnmOk);
    ASSERT_EQ(player.Start(nullptr, kHnmStartMemory, nullptr), kHnmOk);
    // Enough for four frames, so a decode count of 1 shows that the later ticks did nothing.
    clock.Advance(200);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetFramesDecoded(), 1);  // stopped by its first frame
    EXPECT_FALSE(player.IsFileOpen());
}

TEST(HnmPlayerThreading, BrokenMoviesEndWithTheReadersError)
{
    const Bytes whole = MakeHnmTestMovie({10, HnmTestSound::kNone});
    const std::vector<std::span<const uint8_t>> records = HnmRecords(whole);
    ASSERT_EQ(records.size(), 10u);
    // Cut inside record 5.
    const size_t cut = size_t(records[5].data() - whole.data()) + 6;
    Bytes truncated(whole.begin(), whole.begin() + long(cut));
    // A record of size 0 in place of record 5.
    Bytes zero(whole.begin(), whole.begin() + long(records[5].data() - whole.data()) - 4);
    // These four zero bytes stand where the size field of record 5 was. The old record and all
    // that follow come after them, so the file does not simply run out at this point.
    zero.insert(zero.end(), {0, 0, 0, 0});
    zero.insert(zero.end(), whole.begin() + long(records[5].data() - whole.data()) - 4, whole.end());

    struct Case {
        const char* name;
        Bytes file;
        int32_t error;
    };
    const Case cases[] = {{"truncated", truncated, kHnmReadError}, {"zero record", zero, kHnmEndOfData}};
    for (const Case& c : cases) {
        Platform::CVirtualClock clock;
        Played movie(c.file);
        ASSERT_EQ(movie.Open(), kHnmOk) << c.name;
        // The reader may meet the bad record before Start returns.
        const int32_t started = movie.Start();
        EXPECT_TRUE(started == kHnmOk || started == c.error) << c.name << " " << started;
        RunUntilEnd(movie.player, [&] { clock.Advance(40); });
        EXPECT_FALSE(movie.player.IsPlaying()) << c.name;
        EXPECT_EQ(movie.player.GetError(), c.error) << c.name;
        // Only frames 0 to 4 lie before the bad record. Fewer may be seen, since the error can end
        // play before all of them are shown.
        EXPECT_LE(movie.Seen().size(), 5u) << c.name;
        movie.player.Stop();
    }
}

TEST(HnmPlayerThreading, TheFrameEventWakesAWaiterOnEveryFrameAndAtTheEnd)
{
    Platform::CVirtualClock clock;
    Bytes file = MakeHnmTestMovie({5, HnmTestSound::kNone});
    CHnmPlayer player;
    player.Init(CHnmPlayer::kVersion, 0, nullptr);
    player.SetSource(kHnmSourceMemory);
    // The event is made before Start, because CreateFrameEvent returns null while a movie plays.
    Platform::CEvent* event = player.CreateFrameEvent();
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(player.Open(file.data(), kHnmOutput32, file.size()), kHnmOk);
    ASSERT_EQ(player.Start(nullptr, kHnmStartMemory, nullptr), kHnmOk);
    // Signals that come while the waiter is away are kept for its next wait
    // (several as one): every wake counts, the one that finds the play over
    // ends the wait.
    std::atomic<int32_t> wakes{0};
    std::atomic<bool> sawTheEnd{false};
    std::thread waiter([&] {
        // The time limit keeps a lost final signal from hanging the test: Wait gives up, the loop
        // ends and sawTheEnd stays false.
        while (event->Wait(5000)) {
            ++wakes;
            if (!player.IsPlaying()) {
                sawTheEnd = true;
                break;
            }
        }
    });
    RunUntilEnd(player, [&] { clock.Advance(40); });
    // The waiter uses both event and player, so it is joined before Stop.
    waiter.join();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(sawTheEnd.load());
    EXPECT_GE(wakes.load(), 1);
    // Five frames and the end make six signals at most. Signals may merge while the waiter is
    // busy, so only one wake is certain.
    EXPECT_LE(wakes.load(), 6);
    player.Stop();
}
