#include "tests/core/FrameFixture.h"

#include "core/SaveManager.h"
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "items/Item.h"
#include "platform/VirtualClock.h"
#include "script/ScriptManager.h"
#include "sound/HnmMovie.h"
#include "sound/HnmPlayer.h"
#include "sound/Movie.h"
#include "sound/SoundManager.h"
#include "sound/StaticSoundManager.h"
#include "sound/VideoItem.h"
#include "tests/support/HnmTestMovies.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/SoundLibraryFixture.h"
#include "tests/support/TestSceneItems.h"
#include "ui/Screen.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <cstdint>
#include <string>

using ::testing::HasSubstr;

namespace {

// A screen that tells when it goes; its Create answers as asked.
class CTestScreen : public CScreen {
public:
    CTestScreen(bool creates, bool& deleted) : m_creates(creates), m_deleted(deleted) {}
    ~CTestScreen() override { m_deleted = true; }
    bool Create() override { return m_creates; }

private:
    bool m_creates;
    bool& m_deleted;
};

}  // namespace

class QueueTest : public FrameTest {
protected:
    // Level file "Levels\<name>.lvl": decor Hall with scenes Warp_1 and Warp_2.
    void WriteLevel(const std::string& file, const std::string& levelName) const
    {
        CLevelFileWriter writer(levelName);
        LevelFileDecor& hall = writer.AddDecor("Hall", "hall");
        for (const char* name : {"Warp_1", "Warp_2"})
            hall.scenes.emplace_back().name = name;
        const std::vector<uint8_t> bytes = writer.Build();
        WriteRootFile("Levels/" + file, std::string(bytes.begin(), bytes.end()));
    }
    // The interface script keeps the last action it heard in config.ini.
    void HearActions() const
    {
        WriteData("Scp/Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n"
                                       "function INTERFACE.ActionNotify(n, a) SetMemoVar('heard', n .. ':' .. a) end\n");
    }
    void WriteMovie(int32_t frames, HnmTestSound sound = HnmTestSound::kNone) const
    {
        const std::vector<uint8_t> movie = MakeHnmTestMovie({frames, sound});
        WriteRootFile("Movies/Intro.hnm", std::string(movie.begin(), movie.end()));
    }

    std::string Heard() const
    {
        std::string value;
        m_core->GetMemoVar("heard", value);
        return value;
    }
};

// A level asked for by a script is loaded, made current and drawn by the
// frames that follow.
TEST_F(QueueTest, QueuedLevelCommandsReachTheSceneAtTheNextFrame)
{
    WriteLevel("Hall.lvl", "Level1");
    EXPECT_TRUE(m_core->LoadLevel("Levels\\Hall.lvl"));
    m_core->SetStateLevel("Level1", "Hall", "Warp_2", "");
    EXPECT_EQ(m_core->GetCurLevel(), nullptr);
    EXPECT_FALSE(RunFrame());
    ASSERT_NE(m_core->GetCurScene(), nullptr) << Log();
    EXPECT_EQ(m_core->GetCurScene()->GetName(), "Warp_2");
    EXPECT_TRUE(m_core->GetQueuedCommands().empty());
    TakeEvents();
    EXPECT_TRUE(RunFrame());
    EXPECT_THAT(TakeEvents(), ::testing::Contains("SceneDrawing"));
}

// A level change and the destruction of the old level in one frame leave no
// level pointer behind (the sanitiser watches the next main loop).
TEST_F(QueueTest, ReplacingAndDestroyingLevelsInOneFrameLeavesNothingDangling)
{
    WriteLevel("One.lvl", "Level1");
    WriteLevel("Two.lvl", "Level2");
    m_core->LoadLevel("Levels\\One.lvl");
    m_core->SetStateLevel("Level1", "Hall", "Warp_1", "");
    RunFrame();
    m_core->LoadLevel("Levels\\Two.lvl");
    m_core->SetStateLevel("Level2", "Hall", "Warp_1", "");
    m_core->DestroyLevel("Level1");
    RunFrame();
    RunFrame();
    EXPECT_EQ(m_core->GetPendingDeactivation(), nullptr);
    EXPECT_EQ(m_core->GetLevels().size(), 1u);
    ASSERT_NE(m_core->GetCurLevel(), nullptr);
    EXPECT_EQ(m_core->GetCurLevel()->GetName(), "Level2");
}

TEST_F(QueueTest, AnUnknownLevelStateKeepsTheRequests)
{
    m_core->SetStateLevel("Level9", "Hall", "Warp_1", "");
    m_core->RunCommandQueue();
    EXPECT_FALSE(m_core->IsSceneChangeRequested());
    EXPECT_THAT(Log(), HasSubstr("Erreur( CCore \\ SetCurLevel ) : Erreur Level Level9 introuvable !"));
}

// The screen's address survives the text of the command whole.
TEST_F(QueueTest, AnOpenedScreenBecomesCurrent)
{
    bool deleted = false;
    auto* screen = new CTestScreen(true, deleted);
    m_core->OpenScreen(screen);
    ASSERT_EQ(m_core->GetQueuedCommands().size(), 1u);
    EXPECT_EQ(m_core->GetQueuedCommands()[0].arguments[0], std::to_string(reinterpret_cast<uintptr_t>(screen)));
    m_core->RunCommandQueue();
    EXPECT_EQ(m_core->GetCurScreen(), screen);
    EXPECT_TRUE(m_core->IsScreenMode());
    EXPECT_TRUE(m_core->GetQueuedCommands().empty());
    // Closed here, while the flag it sets at its end still exists.
    m_core->DoCloseScreen();
    EXPECT_TRUE(deleted);
}

// The CloseScreen queued by the failing Create runs in the same pass.
TEST_F(QueueTest, AScreenThatFailsToStartClosesInTheSameFrame)
{
    bool deleted = false;
    m_core->OpenScreen(new CTestScreen(false, deleted));
    m_core->RunCommandQueue();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(m_core->GetCurScreen(), nullptr);
    EXPECT_FALSE(m_core->IsScreenMode());
    EXPECT_EQ(m_core->GetQueuePosition(), 0u);
}

TEST_F(QueueTest, ClosingAScreenGoesBackToTheOneBelow)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* first = new CTestScreen(true, firstDeleted);
    CInterface* page = m_core->GetInterface();
    m_core->OpenScreen(first);
    m_core->RunCommandQueue();
    m_core->OpenScreen(new CTestScreen(true, secondDeleted));
    m_core->RunCommandQueue();
    m_core->GetMouseButtons()[0] = 1;
    m_core->CloseScreen();
    m_core->RunCommandQueue();
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(m_core->GetCurScreen(), first);
    EXPECT_EQ(m_core->GetInterface(), page);
    EXPECT_TRUE(m_core->IsScreenMode());
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0);
    m_core->CloseScreen();
    m_core->RunCommandQueue();
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(m_core->GetCurScreen(), nullptr);
    EXPECT_FALSE(m_core->IsScreenMode());
}

TEST_F(QueueTest, AMovieStartEndsThePassAndTheRestRunsNextFrame)
{
    WriteMovie(3);
    EXPECT_TRUE(m_core->PlayVideo("Movies\\Intro.hnm", 0, 0, -1, -1, "", 0x12FF8040));
    m_core->PlayVideo("Movies\\Intro.hnm", 0, 0, 10, 10, "", 0);
    m_core->RunCommandQueue();
    ASSERT_TRUE(m_core->IsVideoPlaying()) << Log();
    ASSERT_NE(m_core->GetVideoItem(), nullptr);
    EXPECT_EQ(m_core->GetVideoItem()->GetName(), "MOVIES\\INTRO.HNM");
    // The item takes the picture's own size, centred.
    EXPECT_FLOAT_EQ(m_core->GetVideoItem()->GetWidth(), 32.0f / float(m_core->GetScreenWidth()));
    EXPECT_FLOAT_EQ(m_core->GetVideoItem()->GetHeight(), 24.0f / float(m_core->GetScreenHeight()));
    EXPECT_EQ(m_core->GetVideoItem()->GetMovie()->GetBackgroundColor(), 0xFFFF8040u);
    EXPECT_EQ(m_core->GetQueuePosition(), 1u);
    m_core->RunCommandQueue();
    EXPECT_THAT(Log(), HasSubstr("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !\n"));
    EXPECT_TRUE(m_core->GetQueuedCommands().empty());
    EXPECT_EQ(m_core->GetQueuePosition(), 0u);
}

TEST_F(QueueTest, AMovieShowsEveryFrameThenAsksForItsTransitionAndTellsItsScript)
{
    HearActions();
    Restart();
    WriteMovie(10);
    m_core->makeTransitions = true;
    // The movie's timer and the engine's frames on one clock: each tick of
    // 40 ms gives a picture, which the next engine frame shows.
    Platform::CVirtualClock clock;
    m_core->PlayVideo("Movies\\Intro.hnm", 0, 0, -1, -1, "", 0);
    RunFrame();
    ASSERT_TRUE(m_core->IsVideoPlaying()) << Log();
    std::vector<int32_t> shown;
    bool transition = false;
    for (int32_t i = 0; i < 200 && m_core->IsVideoPlaying(); ++i) {
        if (const CVideoItem* item = m_core->GetVideoItem())
            if (const int32_t frame = item->GetMovie()->GetCurrentFrame(); shown.empty() || shown.back() != frame)
                shown.push_back(frame);
        clock.Advance(40);
        RunFrame();
        for (const std::string& event : TakeEvents())
            transition = transition || event == "Start 35";
    }
    EXPECT_FALSE(m_core->IsVideoPlaying());
    EXPECT_EQ(m_core->GetVideoItem(), nullptr);
    EXPECT_TRUE(transition);
    // The script hears it after the frame's updates, once the transition has run.
    for (int32_t i = 0; i < 20 && Heard().empty(); ++i)
        RunFrame();
    EXPECT_EQ(Heard(), "MOVIES\\INTRO.HNM:End");
    // The engine ran at the movie's pace: each frame's picture was there.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 10);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], shown[i - 1] + 1) << i;
}

// A movie with sound is paced by a stream of the engine's one sound library
// manager, which holds that stream for as long as the movie plays.
TEST_F(QueueTest, AMovieWithSoundPlaysThroughTheEnginesSoundLibrary)
{
    WriteMovie(60, HnmTestSound::kApc);
    // The engine's manager on the null device, on a virtual clock.
    TestSupport::CSoundLibraryFixture library(*GetStaticSoundManager());
    CSoundManager* engineLibrary = GetStaticSoundManager();
    m_core->PlayVideo("Movies\\Intro.hnm", 0, 0, -1, -1, "", 0);
    RunFrame();
    ASSERT_TRUE(m_core->IsVideoPlaying()) << Log();
    std::vector<int32_t> shown;
    int32_t framesHeld = 0;
    for (int32_t i = 0; i < 400 && m_core->IsVideoPlaying(); ++i) {
        if (const CVideoItem* item = m_core->GetVideoItem()) {
            const auto* movie = dynamic_cast<const CHnmMovie*>(item->GetMovie());
            ASSERT_NE(movie, nullptr);
            if (movie->GetState() == CMovie::kPlaying) {
                const CHnmPlayer* player = movie->GetPlayer();
                EXPECT_EQ(player->GetSoundManager(), engineLibrary);
                EXPECT_EQ(player->GetWaveOut(), nullptr);
                ASSERT_NE(player->GetStreamHandle(), nullptr) << "frame " << movie->GetCurrentFrame();
                EXPECT_GE(engineLibrary->GetInstanceIndex(player->GetStreamHandle()->instance), 0);
                ++framesHeld;
            }
            if (const int32_t frame = movie->GetCurrentFrame(); shown.empty() || shown.back() != frame)
                shown.push_back(frame);
        }
        library.Run(40);
        RunFrame();
    }
    EXPECT_FALSE(m_core->IsVideoPlaying());
    EXPECT_GT(framesHeld, 20);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 60);
}

// A player that stops giving pictures while it still runs would hold the
// engine in the movie for ever: after two seconds without a picture the
// movie ends as if it had played out.
TEST_F(QueueTest, AMovieWhosePlayerGivesNoPictureForTwoSecondsEndsAndTellsItsScript)
{
    HearActions();
    Restart();
    WriteMovie(20);
    m_core->makeTransitions = true;
    Platform::CVirtualClock clock;
    m_core->PlayVideo("Movies\\Intro.hnm", 0, 0, -1, -1, "", 0);
    RunFrame();
    ASSERT_TRUE(m_core->IsVideoPlaying()) << Log();
    for (int32_t i = 0; i < 3; ++i) {
        clock.Advance(40);
        RunFrame();
    }
    const CVideoItem* item = m_core->GetVideoItem();
    ASSERT_NE(item, nullptr);
    auto* movie = dynamic_cast<CHnmMovie*>(item->GetMovie());
    ASSERT_NE(movie, nullptr);
    ASSERT_GT(movie->GetCurrentFrame(), 0);
    ASSERT_LT(movie->GetCurrentFrame(), 20);
    TakeEvents();
    // The player's clock stops: it still plays but no picture comes.
    movie->GetPlayer()->Pause();
    ASSERT_TRUE(movie->GetPlayer()->IsPlaying());
    int32_t waited = 0;
    while (m_core->GetVideoItem() == item && movie->GetState() == CMovie::kPlaying && waited < 5000) {
        clock.Advance(100);
        waited += 100;
        RunFrame();
    }
    EXPECT_GE(waited, 1900);
    EXPECT_LE(waited, 2200);
    for (int32_t i = 0; i < 20 && (m_core->IsVideoPlaying() || Heard().empty()); ++i) {
        clock.Advance(100);
        RunFrame();
    }
    EXPECT_FALSE(m_core->IsVideoPlaying());
    EXPECT_EQ(m_core->GetVideoItem(), nullptr);
    const std::vector<std::string> events = TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "Start 35"), events.end());
    EXPECT_EQ(Heard(), "MOVIES\\INTRO.HNM:End");
}

TEST_F(QueueTest, ANameOf260CharactersOrMoreIsAFailedStart)
{
    // Names of the given length in folders of short names.
    const auto deep = [](size_t length) {
        std::string name = "Movies\\";
        while (name.size() + 9 + 5 <= length)
            name += "abcdefgh\\";
        return name + std::string(length - name.size() - 4, 'm') + ".hnm";
    };
    const std::vector<uint8_t> movie = MakeHnmTestMovie({3, HnmTestSound::kNone});
    for (const size_t length : {size_t(259), size_t(260)}) {
        std::string name = deep(length), host = name;
        std::replace(host.begin(), host.end(), '\\', '/');
        ASSERT_EQ(name.size(), length);
        WriteRootFile(host, std::string(movie.begin(), movie.end()));
        Restart();
        m_core->PlayVideo(name.c_str(), 0, 0, -1, -1, "", 0);
        RunFrame();
        EXPECT_EQ(m_core->IsVideoPlaying(), length < 260) << length;
        m_core->StopVideo();
        RunFrame();
    }
}

TEST_F(QueueTest, AFileThatIsNoMovieIsAFailedStart)
{
    HearActions();
    Restart();
    WriteRootFile("Movies/Intro.hnm", "movie");
    m_core->PlayVideo("Movies\\Intro.hnm", 0, 0, -1, -1, "", 0);
    RunFrame();
    EXPECT_FALSE(m_core->IsVideoPlaying());
    EXPECT_THAT(Log(), HasSubstr("Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n"));
    EXPECT_EQ(Heard(), ":End");
}

// A script waiting for the movie's end goes on even when it never started.
TEST_F(QueueTest, AMovieThatCannotStartStillEnds)
{
    HearActions();
    Restart();
    m_core->PlayVideo("Movies\\Missing.hnm", 0, 0, -1, -1, "", 0);
    RunFrame();
    EXPECT_FALSE(m_core->IsVideoPlaying());
    EXPECT_EQ(m_core->GetVideoItem(), nullptr);
    EXPECT_THAT(Log(), HasSubstr("Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n"));
    EXPECT_EQ(Heard(), ":End");
}

TEST_F(QueueTest, ADisplayResetKeepsTheCurrentLevel)
{
    WriteLevel("Hall.lvl", "Level1");
    m_core->LoadLevel("Levels\\Hall.lvl");
    m_core->SetStateLevel("Level1", "Hall", "Warp_1", "");
    RunFrame();
    m_core->RequestResetDisplay();
    EXPECT_TRUE(RunFrame() || RunFrame());
    ASSERT_NE(m_core->GetCurScene(), nullptr);
    EXPECT_EQ(m_core->GetCurScene()->GetName(), "Warp_1");
}

// Around a display reset the game is written to the untitled temporary save
// and read back from it; without a current level there is nothing to save.
TEST_F(QueueTest, ADisplayResetGoesThroughTheTemporarySave)
{
    const std::filesystem::path save = std::filesystem::path(m_core->GetDataRoot()) / "Save.tmp";
    std::filesystem::remove(save);
    m_core->RequestResetDisplay();
    EXPECT_TRUE(RunFrame() || RunFrame());
    EXPECT_FALSE(std::filesystem::exists(save)) << "no level: no save";

    WriteLevel("Hall.lvl", "Level1");
    m_core->LoadLevel("Levels\\Hall.lvl");
    m_core->SetStateLevel("Level1", "Hall", "Warp_1", "");
    RunFrame();
    m_core->RequestResetDisplay();
    EXPECT_TRUE(RunFrame() || RunFrame());
    ASSERT_TRUE(std::filesystem::exists(save));
    std::ifstream in(save, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("temporaire"), std::string::npos);
    std::filesystem::remove(save);
}

// Put in the core's interface, it stands for another program writing the
// temporary save while the display is being reset: once the surfaces come
// back, the save holds the game kept in `from`.
class TemporarySaveSwap : public CItem {
public:
    TemporarySaveSwap(std::filesystem::path from, std::filesystem::path to)
        : CItem("Swap"), m_from(std::move(from)), m_to(std::move(to))
    {
    }
    void Refresh() override
    {
        std::filesystem::copy_file(m_from, m_to, std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path m_from;
    std::filesystem::path m_to;
};

// The game after the reset is the one read back from the temporary save, not
// merely the one still in memory.
TEST_F(QueueTest, ADisplayResetReadsTheTemporarySaveBack)
{
    const std::filesystem::path save = std::filesystem::path(m_core->GetDataRoot()) / "Save.tmp";
    const std::filesystem::path kept = std::filesystem::path(m_core->GetDataRoot()) / "Kept.tmp";
    WriteLevel("Hall.lvl", "Level1");
    m_core->LoadLevel("Levels\\Hall.lvl");
    m_core->SetStateLevel("Level1", "Hall", "Warp_1", "");
    RunFrame();
    CScriptManager& scripts = m_core->GetScriptManager();
    ASSERT_TRUE(m_core->GetSaveManager()->AddVariable("score", CSaveManager::kNumber));
    scripts.ExecuteString("score = 1");
    ASSERT_TRUE(m_core->GetSaveManager()->Save(0, nullptr, 0));
    std::filesystem::copy_file(save, kept, std::filesystem::copy_options::overwrite_existing);
    scripts.ExecuteString("score = 2");
    ASSERT_NE(m_core->GetInterface(), nullptr);
    TemporarySaveSwap swap(kept, save);
    ASSERT_TRUE(m_core->GetInterface()->AddItem(&swap));

    m_core->RequestResetDisplay();
    EXPECT_TRUE(RunFrame() || RunFrame());
    m_core->GetInterface()->RemoveItemByName("Swap");
    scripts.ExecuteString("SetMemoVar('score', score)");
    std::string score;
    m_core->GetMemoVar("score", score);
    EXPECT_EQ(score, "1");
    std::filesystem::remove(save);
    std::filesystem::remove(kept);
}

// While a transition runs the scene is not updated, except on the first frame
// after the transition started; once it ends the updates go on.
TEST_F(QueueTest, DuringATransitionTheDecorIsUpdatedOnlyOnItsFirstFrame)
{
    RegisterTestItemClass();
    CLevelFileWriter writer("Level1");
    LevelFileScene& scene = writer.AddDecor("Hall", "hall").scenes.emplace_back();
    scene.name = "Warp_1";
    scene.items = {{"Zone1", kTestItemClass, TestItemData(CItem::kZone)}};
    const std::vector<uint8_t> bytes = writer.Build();
    WriteRootFile("Levels/Hall.lvl", std::string(bytes.begin(), bytes.end()));
    m_core->makeTransitions = true;
    m_core->transitionUpdates = 3;
    m_core->LoadLevel("Levels\\Hall.lvl");
    m_core->SetStateLevel("Level1", "Hall", "Warp_1", "");
    EXPECT_FALSE(RunFrame());  // the scene change starts transition 1
    ASSERT_TRUE(m_core->GetTransition());
    std::vector<bool> updated;
    for (int frame = 0; frame < 5; ++frame) {
        TestItemEvents().clear();
        RunFrame();
        bool any = false;
        for (const std::string& event : TestItemEvents())
            any = any || event.rfind("Zone1:Update", 0) == 0;
        updated.push_back(any);
    }
    EXPECT_EQ(updated, (std::vector<bool>{true, false, false, true, true}));
}

// A scene change to a view turns to it without a smooth move: transition 20,
// then the scene change's transition 1.
TEST_F(QueueTest, ASceneChangeToAViewStartsTheViewTransitionFirst)
{
    WriteLevel("Hall.lvl", "Level1");
    m_core->LoadLevel("Levels\\Hall.lvl");
    m_core->SetStateLevel("Level1", "Hall", "Warp_1", "North");
    RunFrame();
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("Create 20", "Create 1", "EndFrame 0"));
}
