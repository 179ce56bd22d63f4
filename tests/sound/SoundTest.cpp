/*
 * Checks CSound, which plays one file either from a loaded wave or as a stream, against the sound
 * library and files built in memory. The fixture supplies the library and an archive of small WAV,
 * OGG and APC files, and a test creates a sound, plays it, advances time with Run and compares the
 * sound's state with the library's. Many cases run once loaded and once streamed, since both paths
 * must keep the same contract. The later tests cover how a loaded voice is cut into voiced and
 * quiet segments and how playback walks through them. Volume factors and voice settings outlive a
 * single sound, so tests that change them put them back or rely on the next CSound to reset them.
 */
#include "sound/Sound.h"

#include "framework/Log.h"
#include "platform/Audio3DRule.h"
#include "platform/DirectSoundBuffer.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/OggWriter.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundLibraryFixture.h"
#include "tests/support/SoundSamples.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using TestSupport::CSoundLibraryFixture;

namespace {

using Bytes = std::vector<uint8_t>;
// Create and CreateStream take the category as a plain int32_t, so the enum values are converted
// once here.
constexpr int32_t kSfx = int32_t(SoundCategory::Sfx);
constexpr int32_t kVoice = int32_t(SoundCategory::Voice);
constexpr int32_t kAmbient = int32_t(SoundCategory::Ambient);

// One stretch of a test voice: frames of silence or of loud square wave.
struct Stretch {
    uint32_t frames;
    bool loud;
};

// 16-bit PCM of stretches; quiet frames hold quietValue.
Bytes Voice16(std::initializer_list<Stretch> stretches, uint16_t channels = 1, int16_t quietValue = 0)
{
    // Every channel of a frame gets the same value, so stretch lengths stay in frames whatever the
    // channel count. Loud frames alternate between -8000 and 8000.
    std::vector<int16_t> samples;
    for (const Stretch& s : stretches)
        for (uint32_t i = 0; i < s.frames; ++i)
            for (uint16_t c = 0; c < channels; ++c)
                samples.push_back(s.loud ? int16_t(i % 2 ? 8000 : -8000) : quietValue);
    return PcmBytes(samples);
}

// 8-bit unsigned PCM of stretches: silence is 128.
Bytes Voice8(std::initializer_list<Stretch> stretches)
{
    // Quiet frames alternate between 126 and 130, 2 away from the middle and inside the default
    // 8-bit threshold of 4. Loud ones use 56 and 200, 72 away.
    Bytes pcm;
    for (const Stretch& s : stretches)
        for (uint32_t i = 0; i < s.frames; ++i)
            pcm.push_back(s.loud ? uint8_t(i % 2 ? 200 : 56) : uint8_t(i % 2 ? 130 : 126));
    return pcm;
}

// Gives each test its own library and file set. GoogleTest builds a new fixture object for every
// test, so nothing kept in the members carries over from one to the next.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 11025 frames at 22050 Hz last half a second, the length the tests expect of Tone.wav.
        m_tone = MakeSquare(11025, 1, 22050, 440, 8000);
        m_files.Add("wav\\Tone.wav", MakeWav(1, 22050, 16, PcmBytes(m_tone)));
        m_files.Add("wav\\Stereo.wav", MakeWav(2, 22050, 16, PcmBytes(MakeSquare(22050, 2, 22050, 440, 8000))));
        // Three seconds, longer than the library's stream buffer of about one second, so a stream
        // of this file has to be refilled while it plays.
        m_files.Add("wav\\Long.wav", MakeWav(1, 22050, 16, PcmBytes(MakeSquare(66150, 1, 22050, 440, 8000))));
        // There is deliberately no theme.wav beside it, because the fallback from a missing WAV to
        // the OGG is tested with this name.
        m_files.Add("ogg\\theme.ogg", EncodeOgg(MakeTone(22050, 1, 22050, 330, 8000), 1, 22050));
        m_files.Add("apc\\Rain.apc", EncodeApc(MakeTone(22050, 1, 22050, 220, 8000), 22050, false));
        Bytes truncated = MakeWav(1, 22050, 16, PcmBytes(m_tone));
        // 30 bytes cut the file inside its format chunk: the RIFF header and a PCM format chunk
        // already take 12 + 8 + 16 = 36.
        truncated.resize(30);
        m_files.Add("wav\\Broken.wav", truncated);
        // A pause long enough to split, one too short to, and 8-bit silence.
        m_files.Add("voice\\Split.wav", MakeWav(1, 22050, 16, Voice16({{2000, true}, {1000, false}, {2000, true}})));
        m_files.Add("voice\\Walk.wav", MakeWav(1, 22050, 16, Voice16({{4410, true}, {4410, false}, {8820, true}})));
    }

    // A sound reading through the archive.
    std::unique_ptr<CSound> NewSound()
    {
        auto sound = std::make_unique<CSound>();
        sound->SetFileManager(&m_files.Archived());
        return sound;
    }

    // Finds the library's instance through the sound's index. This is used for loaded sounds; a
    // stream's instance is reached through its handle.
    SoundInstance* Instance(CSound& sound) { return m_library.Manager().GetInstance(sound.GetInstanceIndex()); }

    // The sounds are locals of the test bodies, so they are gone before the library and the files
    // are destroyed.
    CSoundLibraryFixture m_library;
    CSoundFiles m_files;
    std::vector<int16_t> m_tone;
};

// The log written while body runs.
template <typename Body>
std::string LogOf(Body body)
{
    CTemporaryFolder folder;
    const std::string path = folder.File("report.log");
    // Logging is a process-wide switch, so it is turned on just around body and off again
    // afterwards. Otherwise later tests would write to the log as well.
    SetLoggingEnabled(true);
    CreateLog(path.c_str(), true, false);
    body();
    CreateLog("", false, false);
    SetLoggingEnabled(false);
    // The text is read before folder goes out of scope, since the return value is built before
    // locals are destroyed.
    return folder.Read("report.log");
}

// Searched for byte for byte, so its spacing counts, including the missing space before .ogg.
const char kExtensionMessage[] = " Erreur ( CSound \\ IsADPCM ) : extension de son invalide (ni .wav ni .apc ni.ogg)!";

TEST_F(SoundTest, ReaderKindFollowsTheExtension)
{
    // The kinds are 1 for .wav, 2 for .apc, 3 for .ogg and 0 for anything else. Case is ignored
    // and only the end of the name counts, so a .wav inside a folder name or before another
    // extension gives 0.
    struct Case {
        const char* file;
        int32_t kind;
    };
    const Case cases[] = {
        {"wav\\Door.wav", 1}, {"DOOR.WAV", 1},      {"a\\b.Apc", 2},        {"music/x.ogg", 3},
        {"x.OGG", 3},         {"music\\theme", 0},  {"x.mp3", 0},           {"snd.wav\\name", 0},
        {"x.wav.bak", 0},     {"", 0},
    };
    for (const Case& c : cases) {
        CSound sound;
        // Without preload no file is opened, so names that don't exist, and even an empty one, are
        // accepted here.
        ASSERT_TRUE(sound.Create(c.file, kSfx, true, false, &m_library.Manager()));
        const std::string log = LogOf([&] { EXPECT_EQ(sound.IsADPCM(), c.kind) << c.file; });
        // The message has to appear exactly when the kind is 0, so a known extension must stay
        // quiet too.
        EXPECT_EQ(log.find(kExtensionMessage) != std::string::npos, c.kind == 0) << c.file;
    }
    // Before Create a sound reports kind 2, not the 0 of an unknown extension.
    CSound fresh;
    EXPECT_EQ(fresh.GetKind(), 2);
}

TEST_F(SoundTest, AnUnknownExtensionNeitherLoadsNorPlays)
{
    for (const bool streamed : {false, true}) {
        auto sound = NewSound();
        // Creating succeeds because nothing is loaded yet; the bad extension shows up at the first
        // Play.
        ASSERT_TRUE(streamed ? sound->CreateStream("wav\\Tone.mp3", kSfx, true, &m_library.Manager())
                             : sound->Create("wav\\Tone.mp3", kSfx, true, false, &m_library.Manager()));
        EXPECT_FALSE(sound->Play(1, false));
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_EQ(sound->GetKind(), 0);
    }
}

TEST_F(SoundTest, CreateRefusesANullFileAndPreloadGivesLoadsResult)
{
    CSound sound;
    EXPECT_FALSE(sound.Create(nullptr, kSfx, true, true, &m_library.Manager()));
    EXPECT_FALSE(sound.CreateStream(nullptr, kSfx, true, &m_library.Manager()));
    auto broken = NewSound();
    // With preload, Create returns what the load returned, so a damaged file is refused here and
    // not at the first Play.
    EXPECT_FALSE(broken->Create("wav\\Broken.wav", kSfx, true, true, &m_library.Manager()));
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_FALSE(broken->Play(1, false));
    // The load failed after the file was opened, so it must have closed the file on its way out.
    EXPECT_TRUE(NoOpenHandles(m_files.Archived()));
    // The file is good this time. The load fails because there is no library to load into, and
    // Play fails for the same reason.
    auto orphan = NewSound();
    EXPECT_FALSE(orphan->Create("wav\\Tone.wav", kSfx, true, true, nullptr));
    EXPECT_FALSE(orphan->Play(1, false));
}

TEST_F(SoundTest, AMissingWavPlaysTheOggOfItsBaseNameAndKeepsThatName)
{
    for (const bool streamed : {false, true}) {
        // Only the base name is carried over: music\theme.wav becomes ogg\theme.ogg, whatever
        // folder was asked for.
        auto sound = NewSound();
        ASSERT_TRUE(streamed ? sound->CreateStream("music\\theme.wav", kAmbient, false, &m_library.Manager())
                             : sound->Create("music\\theme.wav", kAmbient, false, false, &m_library.Manager()));
        EXPECT_FALSE(sound->IsLoaded());
        ASSERT_TRUE(sound->Play(1, false)) << streamed;
        EXPECT_EQ(sound->GetFileName(), "ogg\\theme.ogg");
        EXPECT_EQ(sound->GetKind(), 3);
        // Without preload the first play loaded it.
        EXPECT_EQ(sound->IsLoaded(), !streamed);
        // The second play starts from the replaced name, which must lead to the same file and not
        // be changed again.
        EXPECT_TRUE(sound->Stop());
        ASSERT_TRUE(sound->Play(1, false));
        EXPECT_EQ(sound->GetFileName(), "ogg\\theme.ogg");
        // The tone lasts one second. The margin allows for a small difference in length after the
        // OGG round trip.
        EXPECT_GT(sound->GetLength(), 0.9);
    }
}

TEST_F(SoundTest, VolumeTimesTheCategoryFactorReachesTheLibraryClampedTo99)
{
    // The sound is never handed this object, so the category factor reaches it through shared
    // state. That is why the factor is set back to 100 further down.
    CSoundManagerEx front;
    front.SetSfxVolume(100);
    auto sound = NewSound();
    ASSERT_TRUE(sound->Create("wav\\Tone.wav", kSfx, true, true, &m_library.Manager()));
    EXPECT_TRUE(sound->SetVolume(100));
    ASSERT_TRUE(sound->Play(1, false));
    int32_t millibels = 0;
    Instance(*sound)->buffer->GetVolume(&millibels);
    // 100 * 100 / 100 would be 100, but the library receives at most 99.
    EXPECT_EQ(millibels, Platform::AmplitudePercentToMillibels(99));

    front.SetSfxVolume(50);
    // 80 * 50 / 100 = 40 is what the buffer gets, while GetVolume still returns the 80 that was
    // asked for, without the factor. The new factor is checked after another SetVolume.
    EXPECT_TRUE(sound->SetVolume(80));
    Instance(*sound)->buffer->GetVolume(&millibels);
    EXPECT_EQ(millibels, Platform::AmplitudePercentToMillibels(40));
    EXPECT_EQ(sound->GetVolume(), 80.0f);
    front.SetSfxVolume(100);

    // NaN fails every ordered comparison, so a test like v < 0 || v > 100 would let it through. A
    // refused value leaves the 80 in place.
    for (const float refused : {-1.0f, 100.5f, std::nanf("")})
        EXPECT_FALSE(sound->SetVolume(refused)) << refused;
    EXPECT_EQ(sound->GetVolume(), 80.0f);
}

TEST_F(SoundTest, PitchInSemitonesSetsTheFrequencyFromTheWavesRate)
{
    auto sound = NewSound();
    ASSERT_TRUE(sound->Create("wav\\Tone.wav", kSfx, true, true, &m_library.Manager()));
    // 12 and -6 are out of range and leave the frequency at 0, while -5 and 5 are accepted.
    EXPECT_FALSE(sound->SetPitch(12));
    EXPECT_FALSE(sound->SetPitch(-6));
    EXPECT_EQ(sound->GetFrequency(), 0);
    ASSERT_TRUE(sound->SetPitch(-5));
    // 22050 * 2^(-5/12) = 16518.8, cut to 16518. The same formula gives 29433.2 and so 29433 for
    // +5, counted from the wave's rate and not from the frequency set before.
    EXPECT_EQ(sound->GetFrequency(), 16518);
    EXPECT_EQ(sound->GetPitch(), -5);
    // The pitch was set before there was an instance, so Play has to apply it. Later changes go
    // straight to the playing buffer.
    ASSERT_TRUE(sound->Play(1, false));
    uint32_t hertz = 0;
    Instance(*sound)->buffer->GetFrequency(&hertz);
    EXPECT_EQ(hertz, 16518u);
    ASSERT_TRUE(sound->SetPitch(5));
    EXPECT_EQ(sound->GetFrequency(), 29433);
    Instance(*sound)->buffer->GetFrequency(&hertz);
    EXPECT_EQ(hertz, 29433u);
    EXPECT_FALSE(sound->SetFrequency(0));
    EXPECT_FALSE(sound->SetFrequency(44101));
    ASSERT_TRUE(sound->SetFrequency(11025));
    Instance(*sound)->buffer->GetFrequency(&hertz);
    EXPECT_EQ(hertz, 11025u);
}

TEST_F(SoundTest, PlayPositionOfAStaticSoundIsAlignedToItsFrames)
{
    auto sound = NewSound();
    ASSERT_TRUE(sound->Create("wav\\Stereo.wav", kSfx, true, true, &m_library.Manager()));
    ASSERT_TRUE(sound->Play(1, false));
    // 5 ms of 16-bit stereo at 22050 Hz is 441 bytes: the frame begins at 440.
    ASSERT_TRUE(sound->SetPlayPosition(5));
    uint32_t cursor = 0;
    ASSERT_EQ(m_library.Manager().GetPositionByIndex(sound->GetInstanceIndex(), &cursor), 1);
    EXPECT_EQ(cursor, 440u);
    // The position is worked out from the aligned cursor: 440 / 88200 s is 4.99 ms, not the 5 ms
    // that was asked for.
    EXPECT_NEAR(sound->GetPlayPositionMs(), 440.0 / 88200.0 * 1000.0, 1e-9);
    EXPECT_FALSE(sound->SetPlayPosition(-1));

    auto stream = NewSound();
    ASSERT_TRUE(stream->CreateStream("wav\\Long.wav", kSfx, true, &m_library.Manager()));
    ASSERT_TRUE(stream->Play(1, false));
    const uint32_t before = stream->GetSoundHandle()->bytesRead;
    // For a stream the call returns true but moves nothing: no data is read, and the position
    // still reports 0.
    EXPECT_TRUE(stream->SetPlayPosition(500));
    EXPECT_EQ(stream->GetSoundHandle()->bytesRead, before);
    EXPECT_EQ(stream->GetPlayPositionMs(), 0.0);
}

TEST_F(SoundTest, LengthIsZeroUnlessPlaying)
{
    struct Case {
        const char* file;
        bool streamed;
        double seconds;
    };
    // Tone.wav is also streamed although it is shorter than the stream buffer, the case where the
    // library plays a wave held by the handle. Stereo.wav checks that channels are divided out,
    // and Rain.apc that the length is that of the decoded sound, not of the compressed bytes.
    const Case cases[] = {{"wav\\Tone.wav", false, 0.5},
                          {"wav\\Tone.wav", true, 0.5},
                          {"wav\\Long.wav", true, 3.0},
                          {"wav\\Stereo.wav", false, 1.0},
                          {"apc\\Rain.apc", false, 1.0},
                          {"apc\\Rain.apc", true, 1.0}};
    for (const Case& c : cases) {
        auto sound = NewSound();
        ASSERT_TRUE(c.streamed ? sound->CreateStream(c.file, kSfx, true, &m_library.Manager())
                               : sound->Create(c.file, kSfx, true, true, &m_library.Manager()));
        // A loaded sound has its wave already, yet the length stays 0 until it plays and returns
        // to 0 after Stop.
        EXPECT_EQ(sound->GetLength(), 0.0) << c.file;
        ASSERT_TRUE(sound->Play(1, false)) << c.file << c.streamed;
        EXPECT_DOUBLE_EQ(sound->GetLength(), c.seconds) << c.file << c.streamed;
        sound->Stop();
        EXPECT_EQ(sound->GetLength(), 0.0) << c.file;
    }
}

TEST_F(SoundTest, PlayPauseResumeStopAndReleaseKeepTheFlagsAndTheLibraryInStep)
{
    CSoundManager& library = m_library.Manager();
    for (const bool streamed : {false, true})
        for (const bool threeD : {false, true}) {
            SCOPED_TRACE(testing::Message() << "streamed " << streamed << " 3D " << threeD);
            // The stream is longer than the library's buffer, so it is refilled as it plays.
            auto sound = NewSound();
            ASSERT_TRUE(streamed ? sound->CreateStream("wav\\Long.wav", kSfx, false, &library)
                                 : sound->Create("wav\\Tone.wav", kSfx, false, false, &library));
            // Pause and Resume are refused while nothing plays.
            EXPECT_FALSE(sound->Pause());
            EXPECT_FALSE(sound->Resume());
            Sound3DParams params;
            ASSERT_EQ(library.GetDefault3DParams(&params), 1);
            // The 2D case plays a fixed 3 times and the 3D case plays endlessly, so both kinds of
            // loop count are covered.
            ASSERT_TRUE(threeD ? sound->Play3D(&params, -1, true) : sound->Play(3, false));
            EXPECT_TRUE(sound->IsPlaying());
            // The play under way is already taken off: 3 plays leave 2. Endless play stays at -1.
            EXPECT_EQ(sound->GetRemainingLoops(), threeD ? -1 : 2);
            // The library is asked by handle for a stream and by wave for a loaded sound, so the
            // sound's own flag is checked against an independent source.
            const auto libraryPlays = [&] {
                return streamed ? library.IsSoundPlaying(sound->GetSoundHandle())
                                : library.IsWavePlaying(&sound->GetWave());
            };
            // Fetched while the sound plays, because Stop drops the stream's handle and with it
            // the way to the instance.
            SoundInstance* instance = streamed ? sound->GetSoundHandle()->instance : Instance(*sound);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(libraryPlays(), 1);
            EXPECT_EQ(library.IsInstance3D(instance), threeD ? 1 : 0);
            // Only the endless play asks the library to loop.
            const uint32_t loopFlags = streamed ? sound->GetSoundHandle()->flags : uint32_t(instance->flags);
            EXPECT_EQ((loopFlags & 1u) != 0, threeD);
            // A 2D sound has no 3D parameters to take.
            EXPECT_EQ(sound->Update3D(&params), threeD);

            ASSERT_TRUE(sound->Pause());
            EXPECT_TRUE(sound->IsPaused());
            EXPECT_FALSE(sound->Pause());
            EXPECT_NE(instance->flags & InstanceFlag::kPaused, 0u);
            ASSERT_TRUE(sound->Resume());
            EXPECT_FALSE(sound->IsPaused());
            EXPECT_FALSE(sound->Resume());
            EXPECT_EQ(instance->flags & InstanceFlag::kPaused, 0u);

            // Stopping from the paused state must clear both flags; a leftover pause would make
            // the next play look paused.
            ASSERT_TRUE(sound->Pause());
            ASSERT_TRUE(sound->Stop());
            EXPECT_FALSE(sound->IsPlaying());
            EXPECT_FALSE(sound->IsPaused());
            EXPECT_EQ(sound->GetSoundHandle(), nullptr);
            // Stop closes a stream but keeps a loaded wave, so the next Play of a loaded sound
            // needs no file access.
            EXPECT_EQ(sound->IsLoaded(), !streamed);
            if (!streamed)
                EXPECT_EQ(library.IsWavePlaying(&sound->GetWave()), 0);
            // Stopping a sound that is already stopped succeeds.
            EXPECT_TRUE(sound->Stop());
            // Once stopped, even the 2D sound returns true here, although it refused the same call
            // while playing.
            EXPECT_TRUE(sound->Update3D(&params));

            ASSERT_TRUE(sound->Play(1, false));
            // Pan and volume are moved off their defaults so that the checks after Release can
            // tell a reset from an untouched value.
            sound->SetPan(40);
            sound->SetVolume(20);
            ASSERT_TRUE(sound->Release());
            EXPECT_FALSE(sound->IsPlaying());
            EXPECT_FALSE(sound->IsLoaded());
            EXPECT_FALSE(sound->IsStreamed());
            EXPECT_TRUE(sound->IsAutoDestroy());
            EXPECT_EQ(sound->GetPan(), 0);
            EXPECT_EQ(sound->GetVolume(), 100.0f);
            EXPECT_EQ(sound->GetRemainingLoops(), 0);
            EXPECT_EQ(sound->GetLibrary(), nullptr);
            EXPECT_EQ(sound->GetWave().size, 0);
            // The category survives Release, unlike the other settings checked here.
            EXPECT_EQ(sound->GetCategory(), kSfx);
            // Release dropped the library pointer, so the sound can't play until it is created
            // again.
            EXPECT_FALSE(sound->Play(1, false));
            // Covers the stream's file too, which was open until Release.
            EXPECT_TRUE(NoOpenHandles(m_files.Archived()));
        }
}

TEST_F(SoundTest, APlayingStaticSoundIsHeardThroughTheDevice)
{
    auto sound = NewSound();
    ASSERT_TRUE(sound->Create("wav\\Tone.wav", kSfx, true, false, &m_library.Manager()));
    ASSERT_TRUE(sound->Play(1, false));
    // The sound was created without preload, so this also shows that the first Play loads the data
    // and starts it.
    const std::vector<int16_t> mixed = m_library.Run(100);
    int32_t loudest = 0;
    for (const int16_t s : mixed)
        loudest = std::max(loudest, std::abs(int32_t(s)));
    // The tone's amplitude is 8000, so 1000 proves it is audible without depending on the exact
    // gain of the mix.
    EXPECT_GT(loudest, 1000);
}

TEST_F(SoundTest, TraceNamesFollowTheKindOfSoundAndTheLanguage)
{
    struct Case {
        const char* file;
        int32_t category;
        bool streamed;
        int32_t language;
        const char* trace;
    };
    // The folder is dropped at either kind of slash and the extension becomes .wav, or is added
    // when there is none. The language matters only for voices that aren't streamed: 0 gives FR, 3
    // RU, 4 JP and 13 cd1, and the out-of-range 99 falls back to FR. A streamed voice gets loc\fr
    // without the leading backslash, even with language 13.
    const Case cases[] = {
        {"wav\\Door.wav", kSfx, false, 0, "cmn\\cmn\\wav\\Door.wav"},
        {"amb/Rain.ogg", kAmbient, true, 3, "cmn\\cmn\\wav\\Rain.wav"},
        {"Step.apc", int32_t(SoundCategory::Sfx3d), false, 1, "cmn\\cmn\\wav\\Step.wav"},
        {"voice\\Hello.apc", kVoice, false, 0, "\\loc\\FR\\cmn\\wav\\Hello.wav"},
        {"voice\\Hello.apc", kVoice, false, 3, "\\loc\\RU\\cmn\\wav\\Hello.wav"},
        {"voice\\Hello.apc", kVoice, false, 4, "\\loc\\JP\\cmn\\wav\\Hello.wav"},
        {"voice\\Hello.apc", kVoice, false, 13, "\\loc\\cd1\\cmn\\wav\\Hello.wav"},
        {"voice\\Hello.apc", kVoice, true, 13, "loc\\fr\\cmn\\wav\\Hello.wav"},
        {"voice\\Hello", kVoice, false, 99, "\\loc\\FR\\cmn\\wav\\Hello.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSound::MakeTraceName(c.file, c.category, c.streamed, c.language), c.trace) << c.file;
    // Without a capture tool no trace name is given.
    CSound sound;
    ASSERT_TRUE(sound.Create("wav\\Door.wav", kSfx, true, false, &m_library.Manager()));
    EXPECT_EQ(sound.GetTraceName(), "");
}

TEST_F(SoundTest, EveryNewSoundResetsTheVoiceSettings)
{
    // Only the 16-bit threshold differs from the defaults here, and constructing a CSound brings
    // it back from 8000 to 1000. Custom settings must therefore be made after the sound exists.
    CSound::SetVoiceAnalysis(4, 8000, 800);
    EXPECT_EQ(CSound::GetThreshold16(), 8000);
    CSound sound;
    EXPECT_EQ(CSound::GetThreshold8(), 4);
    EXPECT_EQ(CSound::GetThreshold16(), 1000);
    EXPECT_EQ(CSound::GetSilenceRun(), 800);
}

TEST_F(SoundTest, AVoiceIsSplitIntoVoicedAndQuietStretches)
{
    using Segments = std::vector<std::pair<int32_t, bool>>;
    struct Case {
        const char* name;
        Bytes wav;
        Segments segments;
    };
    // With the defaults, 16-bit samples up to 1000 either way are quiet, and a quiet stretch is
    // cut off from 800 frames on. A shorter one joins its voiced neighbour: 441 + 2000 gives one
    // segment of 2441, and 2000 + 500 + 2000 one of 4500. Quiet at the very end stays separate
    // even at 300 frames. Lengths count frames, so stereo doesn't double them.
    const Case cases[] = {
        {"lead", MakeWav(1, 22050, 16, Voice16({{441, false}, {2000, true}})), {{2441, true}}},
        {"split", MakeWav(1, 22050, 16, Voice16({{2000, true}, {1000, false}, {2000, true}})),
         {{2000, true}, {1000, false}, {2000, true}}},
        {"short pause", MakeWav(1, 22050, 16, Voice16({{2000, true}, {500, false}, {2000, true}})), {{4500, true}}},
        {"exactly the run", MakeWav(1, 22050, 16, Voice16({{2000, true}, {800, false}, {10, true}})),
         {{2000, true}, {800, false}, {10, true}}},
        {"quiet", MakeWav(1, 22050, 16, Voice16({{3000, false}}, 1, -1000)), {{3000, false}}},
        {"quiet end", MakeWav(1, 22050, 16, Voice16({{2000, true}, {300, false}})), {{2000, true}, {300, false}}},
        {"long lead", MakeWav(1, 22050, 16, Voice16({{900, false}, {50, true}})), {{900, false}, {50, true}}},
        {"stereo", MakeWav(2, 22050, 16, Voice16({{1000, true}, {1000, false}, {1000, true}}, 2, 999)),
         {{1000, true}, {1000, false}, {1000, true}}},
        {"8-bit", MakeWav(1, 11025, 8, Voice8({{2000, true}, {1000, false}, {2000, true}})),
         {{2000, true}, {1000, false}, {2000, true}}},
        {"8-bit silence", MakeWav(1, 11025, 8, Voice8({{3000, false}})), {{3000, false}}},
    };
    for (const Case& c : cases) {
        // Each case stores its own data under the same name, so it needs a fresh file set. The
        // CSound built next also puts the voice settings back to their defaults.
        CSoundFiles files;
        files.Add("voice\\Line.wav", c.wav);
        CSound sound;
        sound.SetFileManager(&files.Loose());
        ASSERT_TRUE(sound.Create("voice\\Line.wav", kVoice, true, true, &m_library.Manager())) << c.name;
        // Copied into pairs because those can be compared as a whole and printed by GoogleTest.
        Segments segments;
        for (const VoiceSegment& s : sound.GetVoiceSegments())
            segments.emplace_back(s.frames, s.voiced);
        EXPECT_EQ(segments, c.segments) << c.name;
    }
}

TEST_F(SoundTest, SettingsMadeAfterASoundIsCreatedReachItsAnalysis)
{
    struct Case {
        int16_t threshold16;
        int32_t silenceRun;
        size_t segments;
    };
    // A negative threshold makes no sample quiet; a shorter run splits at the pause; a longer one does not.
    const Case cases[] = {{1000, 800, 3}, {-1, 800, 1}, {1000, 1001, 1}, {1000, 100, 3}};
    for (const Case& c : cases) {
        // The sound has to be constructed before the settings are made, since its constructor
        // resets them. Create with preload then runs the analysis with the new values.
        auto voice = NewSound();
        CSound::SetVoiceAnalysis(4, c.threshold16, c.silenceRun);
        ASSERT_TRUE(voice->Create("voice\\Split.wav", kVoice, true, true, &m_library.Manager()));
        // The pause in Split.wav is 1000 frames: a run of 800 or 100 cuts it out once and gives 3
        // segments, while 1001 is one frame too long and leaves 1.
        EXPECT_EQ(voice->GetVoiceSegments().size(), c.segments) << c.threshold16 << " " << c.silenceRun;
    }
    // The settings are static, so they are put back to the defaults.
    CSound::SetVoiceAnalysis(4, 1000, 800);
}

TEST_F(SoundTest, OnlyLoadedVoicesAreAnalysed)
{
    auto effect = NewSound();
    ASSERT_TRUE(effect->Create("voice\\Split.wav", kSfx, true, true, &m_library.Manager()));
    EXPECT_TRUE(effect->GetVoiceSegments().empty());
    // A sound without segments counts as silent, even if its samples are loud.
    EXPECT_TRUE(effect->IsSilent());

    auto stream = NewSound();
    ASSERT_TRUE(stream->CreateStream("voice\\Split.wav", kVoice, true, &m_library.Manager()));
    ASSERT_TRUE(stream->Play(1, false));
    // The file lasts 227 ms, so the stream is still playing when the level is updated.
    m_library.Run(100);
    stream->UpdateVoiceLevel();
    EXPECT_TRUE(stream->GetVoiceSegments().empty());
    EXPECT_TRUE(stream->IsSilent());
}

TEST_F(SoundTest, TheSegmentWalkStepsOncePerUpdateAndNeverSkips)
{
    // Voiced 0..200 ms, quiet 200..400 ms, voiced 400..800 ms.
    auto voice = NewSound();
    ASSERT_TRUE(voice->Create("voice\\Walk.wav", kVoice, true, true, &m_library.Manager()));
    ASSERT_EQ(voice->GetVoiceSegments().size(), 3u);
    ASSERT_TRUE(voice->Play(1, false));
    // Play puts the walk on segment 0, so the answer is right before the first update.
    EXPECT_FALSE(voice->IsSilent());
    m_library.Run(100);
    voice->UpdateVoiceLevel();
    EXPECT_EQ(voice->GetSegmentIndex(), 0);
    EXPECT_FALSE(voice->IsSilent());
    // The cursor is now at 300 ms, inside the quiet segment that begins at frame 4410, or 200 ms.
    m_library.Run(200);
    voice->UpdateVoiceLevel();
    EXPECT_EQ(voice->GetSegmentIndex(), 1);
    EXPECT_EQ(voice->GetSegmentStart(), 4410);
    EXPECT_TRUE(voice->IsSilent());

    // Replayed from the start, the cursor passes two ends before the first update.
    ASSERT_TRUE(voice->Play(1, false));
    // Playing again without a Stop also returns the walk to the first segment.
    EXPECT_EQ(voice->GetSegmentIndex(), 0);
    m_library.Run(500);
    voice->UpdateVoiceLevel();
    // At 500 ms the cursor is already in the third segment, but one update moves one step. For
    // that one update the voice counts as silent although loud samples are playing.
    EXPECT_EQ(voice->GetSegmentIndex(), 1);
    EXPECT_TRUE(voice->IsSilent());
    voice->UpdateVoiceLevel();
    EXPECT_EQ(voice->GetSegmentIndex(), 2);
    EXPECT_EQ(voice->GetSegmentStart(), 8820);
    EXPECT_FALSE(voice->IsSilent());
    // The cursor is still inside the last segment, so a further update must not step past the end
    // of the list.
    voice->UpdateVoiceLevel();
    EXPECT_EQ(voice->GetSegmentIndex(), 2);
}

}  // namespace
