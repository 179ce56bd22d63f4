/*
 * Checks how the text of a state file becomes an automaton: first the tokens, then the states,
 * event ids, transitions and animation tracks. The fixture serves state files and animations from
 * memory and records message boxes and log text, so a load can be judged by its result, its data
 * and what it reported. Strict loading shows a message and fails at a bad state, while normal
 * loading skips or keeps it without a message. A last test uses real files and passes no loader.
 */
#include "views3d/AnimationAutomaton.h"

#include "framework/Log.h"
#include "platform/MessageBox.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> Tokens(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> tokens;
    std::string token;
    // The bound ends the loop if the tokenizer stops making progress. An empty token alone is no
    // end, because a pair of quotes yields one; only an empty token with the stream finished is.
    for (int guard = 0; guard < 100; ++guard) {
        ReadStateToken(stream, token);
        if (token.empty() && !stream.good())
            break;
        tokens.push_back(token);
    }
    return tokens;
}

std::string Animation(int32_t frames, int bones = 2)
{
    const std::vector<uint8_t> bytes = BuildChainAnimation(bones, frames, 10.0f, 0.5f).SaveToBytes();
    // The bytes are binary and may contain zeros, so the string is built from a range and not from
    // a C string.
    return std::string(bytes.begin(), bytes.end());
}

std::string NoAnimation()
{
    CSceneDatabase db;
    // A node without an animation record makes a file that can be read but has nothing to play,
    // which is a different case from a missing file.
    db.hierarchy["Bone00"] = DbNodeRecord{};
    const std::vector<uint8_t> bytes = db.SaveToBytes();
    return std::string(bytes.begin(), bytes.end());
}

// Loads state files from memory, with the message boxes and the log kept.
class AutomatonLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHandler([this](const char* text, const char* caption, unsigned type) {
            // Caption and text are joined so that one comparison covers both; the caption is the
            // name of the state file.
            m_boxes.push_back(std::string(caption) + "|" + text);
            EXPECT_EQ(type, Platform::MB_OK);
        });
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("engine.log").c_str(), true, false);
        m_loader.Add("idle.db", Animation(20));
        m_loader.Add("walk.db", Animation(4));
        m_loader.Add("run.db", Animation(8));
        m_loader.Add("empty.db", NoAnimation());
    }
    void TearDown() override
    {
        // Checked after every test of the fixture, so a load that fails or stops early must close
        // its streams too.
        EXPECT_EQ(m_loader.OpenStreams(), 0);
        CreateLog("", false, false);
        SetLoggingEnabled(false);
        // The handler captures this fixture, so it has to be removed before the object goes away.
        Platform::SetMessageBoxHandler({});
    }

    bool Load(const std::string& text, bool strict, const std::string& name = "Hero.au2")
    {
        // The text replaces an earlier one of the same name, which lets a test load several texts
        // in turn.
        m_loader.Add(name, text);
        return LoadAnimationAutomaton(m_automaton, name, &m_loader, strict);
    }
    std::string Log() const { return m_folder.Read("engine.log"); }
    std::vector<std::string> StateNames() const
    {
        std::vector<std::string> names;
        // The names come in the byte order of the map, not in the order of the file.
        for (const auto& [name, state] : m_automaton.states)
            names.push_back(name);
        return names;
    }

    CTemporaryFolder m_folder;
    CMemoryLoader m_loader;
    CAnimationAutomaton m_automaton;
    std::vector<std::string> m_boxes;
};

using Names = std::vector<std::string>;

}  // namespace

TEST(StateTokenTest, BlanksCommentsAndQuotes)
{
    struct Case {
        const char* text;
        Names tokens;
    };
    // Commas count as blanks. A semicolon or a quote is special only at the start of a token, so
    // "a;b" and a"b stay whole. An unclosed quote ends at the line break or at the end of the
    // text.
    const Case cases[] = {
        {"walk,run", {"walk", "run"}},
        {"  a\t\r\nb ,, c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},  // the closing quote is consumed
        {"\"x,y;z\"", {"x,y;z"}},
        {"a;b", {"a;b"}},
        {"a\"b c", {"a\"b", "c"}},
        {"; c\nx", {"x"}},
        {"x ; to the end", {"x"}},
        {"; only a comment", {}},
        {"\"open\nnext", {"open", "next"}},
        {"\"unclosed", {"unclosed"}},
        {"\"\" b", {"", "b"}},
        {"", {}},
        {"Idle IDLE", {"Idle", "IDLE"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(StateTokenTest, TheStreamEndsOnlyWhenAReadHitsTheEnd)
{
    struct Case {
        const char* text;
        bool ended;
    };
    // A bare token ends only when the next character is read, so "}" as the last byte reaches the
    // end while "}" with a line break does not. A closing quote ends its token without reading on.
    // The loader depends on this to decide whether another state follows.
    const Case cases[] = {{"}", true}, {"}\n", false}, {"\"q\"", false}, {"\"q", true}, {"; c", true}};
    for (const Case& c : cases) {
        std::istringstream stream(c.text);
        std::string token;
        ReadStateToken(stream, token);
        EXPECT_EQ(!stream.good(), c.ended) << c.text;
    }
}

TEST_F(AutomatonLoadTest, EventIdsTransitionsTracksAndTheInitialState)
{
    // The "end" inside the transition block is an ordinary event name; only where a state name is
    // expected does it finish the file.
    const std::string text = WriteStateFile({
        {"Idle", "idle.db", {}, {{"walk", "Walk"}, {"run", "Run"}, {"walk", "Walk2"}, {"end", "Idle"}}},
        {"Walk", "walk.db", {"relative", "break", "norot", "junk"}, {{"default", "Idle"}, {"run", "Run"}}},
        {"Walk2", "walk.db", {}, {}},
        {"Run", "run.db", {}, {{"stop", "Idle"}}},
    });
    ASSERT_TRUE(Load(text, true));
    // Ids are given in order of first appearance over the whole file, after 0 for "default". The
    // "run" in Walk therefore reuses the 2 it received in Idle.
    EXPECT_EQ(m_automaton.eventIds, (std::map<std::string, int32_t>{
                                        {"default", 0}, {"walk", 1}, {"run", 2}, {"end", 3}, {"stop", 4}}));
    const auto& idle = m_automaton.states.at("Idle");
    // Two targets for one event are both kept, which is what allows a random choice between them
    // at run time.
    EXPECT_EQ(idle.transitions, (std::multimap<int32_t, std::string>{
                                    {1, "Walk"}, {1, "Walk2"}, {2, "Run"}, {3, "Idle"}}));
    EXPECT_EQ(idle.length, 20);
    EXPECT_EQ(idle.flags, 0);
    EXPECT_EQ(m_automaton.states.at("Walk").length, 4);
    // "relative" is not stored among the flags but on the tracks, as checked below, and the
    // unknown "junk" is ignored without failing even a strict load.
    EXPECT_EQ(m_automaton.states.at("Walk").flags, kStateBreak | kStateNoRotation);
    EXPECT_EQ(m_automaton.states.at("Run").length, 8);
    ASSERT_NE(m_automaton.initialState, nullptr);
    EXPECT_EQ(m_automaton.initialState->first, "Idle");
    EXPECT_EQ(m_automaton.initialStateName, "Idle");
    EXPECT_TRUE(m_automaton.stateTracks.at("Walk").at("Bone00").relative);
    EXPECT_FALSE(m_automaton.stateTracks.at("Idle").at("Bone00").relative);
    // The animation's skeleton gives the skin list; it has no other node.
    const auto& skin = m_automaton.skinTrackLists.at("Idle");
    ASSERT_EQ(skin.size(), 2u);
    // The lists hold addresses of the tracks stored in stateTracks, so those tracks must not be
    // moved or replaced while the lists are in use.
    EXPECT_EQ(skin[0], &m_automaton.stateTracks.at("Idle").at("Bone00"));
    EXPECT_EQ(skin[1], &m_automaton.stateTracks.at("Idle").at("Bone01"));
    EXPECT_TRUE(m_automaton.mainTrackLists.at("Idle").empty());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AutomatonLoadTest, AnimationFilesAreLookedForBesideTheStateFile)
{
    const std::string text = WriteStateFile({{"Idle", "idle.db", {}, {}}});
    m_loader.Add("chars\\idle.db", Animation(20));
    ASSERT_TRUE(Load(text, false, "chars\\Hero.au2"));
    ASSERT_TRUE(Load(text, false, "Hero.au2"));
    // The folder of the state file is put in front of the animation name, and each animation is
    // asked for once.
    EXPECT_EQ(m_loader.Requests(), (Names{"chars\\Hero.au2", "chars\\idle.db", "Hero.au2", "idle.db"}));
}

TEST_F(AutomatonLoadTest, NormalModeSkipsAMissingAnimationAndReadsOnFromTheNextToken)
{
    // After "missing.db" the tokens "{", "x" and then "B", "}" are taken as
    // states with missing files, until "B b.db" reads as a state again.
    m_loader.Add("b.db", Animation(5));
    ASSERT_TRUE(Load("A missing.db { x B }\nB b.db { y A }\nend\n", false));
    EXPECT_EQ(StateNames(), Names{"B"});
    // The initial state is the first one that loads, not the first one named, so the skipped A
    // does not count.
    EXPECT_EQ(m_automaton.initialStateName, "B");
    EXPECT_EQ(m_automaton.states.at("B").transitions.count(1), 1u);  // "x" was never registered
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AutomatonLoadTest, StrictChecksShowTheirMessageAndFail)
{
    struct Case {
        std::string text;
        std::string box;  // empty: loads
        Names states;  // in normal mode
    };
    const Case cases[] = {
        {"A missing.db { }\nend\n", "Hero.au2|State \"A\": File \"missing.db\" does not exist", {}},
        {"A empty.db { }\nend\n", "Hero.au2|State \"A\" : Animation \"empty.db\" is empty", {"A"}},
        {"A idle.db { go Nowhere }\nend\n",
         "Hero.au2|State \"A\": Transition towards animation \"Nowhere\" does not exist", {"A"}},
        // Without "end": a line break after the last "}" reads one more,
        // empty, state; a file ending at the "}" does not.
        {"A idle.db { }\n", "Hero.au2|State \"\": File \"\" does not exist", {"A"}},
        {"A idle.db { }", "", {"A"}},
        {"A idle.db { } end B walk.db { }", "", {"A"}},
    };
    // Each text is loaded in both modes: strict gives one box and false, or no box and true;
    // normal gives true without a box, and its states show what was kept. An empty animation and
    // an unknown target stay in, a missing file does not.
    for (const Case& c : cases) {
        m_boxes.clear();
        EXPECT_EQ(Load(c.text, true), c.box.empty()) << c.text;
        EXPECT_EQ(m_boxes, c.box.empty() ? Names{} : Names{c.box}) << c.text;
        m_boxes.clear();
        EXPECT_TRUE(Load(c.text, false)) << c.text;
        EXPECT_EQ(StateNames(), c.states) << c.text;
        EXPECT_TRUE(m_boxes.empty()) << c.text;
    }
}

TEST_F(AutomatonLoadTest, EndOfFileEndsEveryConstruct)
{
    const char* texts[] = {
        "A idle.db relative break",  // in the options
        "A idle.db { go",  // in a transition block, an event without its target
        "A idle.db { ; a comment",
        "A idle.db",
        "A",
        "; nothing but a comment",
        "\"A idle.db { }",
    };
    // What matters first is that each load returns at all: a loop waiting for "}" or for another
    // option would never see one. An event cut off before its target must not leave a transition
    // behind.
    for (const char* text : texts) {
        EXPECT_TRUE(Load(text, false)) << text;
        for (const auto& [name, state] : m_automaton.states)
            EXPECT_TRUE(state.transitions.empty()) << text;
    }
}

TEST_F(AutomatonLoadTest, AStateNamedTwiceKeepsItsFirstDefinitionAndGainsTransitions)
{
    // The second A names an 8-frame animation and the relative option, and neither may take
    // effect: the length stays 20 and the flags stay as they were. Only its transition is added,
    // under the new id 2 for "stop".
    ASSERT_TRUE(Load("A idle.db break { go B }\nB walk.db { }\nA run.db relative { stop B }\nend\n", true));
    const auto& a = m_automaton.states.at("A");
    EXPECT_EQ(a.length, 20);
    EXPECT_EQ(a.flags, kStateBreak);
    EXPECT_EQ(a.transitions, (std::multimap<int32_t, std::string>{{1, "B"}, {2, "B"}}));
    EXPECT_EQ(m_automaton.stateTracks.at("A").at("Bone00").frameCount, 20);
    EXPECT_FALSE(m_automaton.stateTracks.at("A").at("Bone00").relative);
    // The list must still point at the stored tracks of the first definition and not at those read
    // for the second one.
    EXPECT_EQ(m_automaton.skinTrackLists.at("A")[0], &m_automaton.stateTracks.at("A").at("Bone00"));
}

TEST_F(AutomatonLoadTest, NamesAreCaseSensitiveBytes)
{
    // "END" is a state name here, since only the lower-case word finishes the file. "Go" and "go"
    // get separate ids, which makes three with "default".
    ASSERT_TRUE(Load("Idle idle.db { Go idle }\nidle walk.db { go Idle }\nEND run.db { }\nend\n", true));
    EXPECT_EQ(StateNames(), (Names{"END", "Idle", "idle"}));
    EXPECT_EQ(m_automaton.eventIds.size(), 3u);
    EXPECT_EQ(m_automaton.states.at("Idle").transitions.begin()->second, "idle");
}

TEST_F(AutomatonLoadTest, AnUnreadableAnimationCountsAsMissingAndIsLogged)
{
    std::string future = Animation(20);
    future[4] = 19;  // a version above the newest
    m_loader.Add("future.db", future);
    // Cuts the file off after 30 bytes, so reading fails partway through instead of at the
    // version.
    m_loader.Add("short.db", Animation(20).substr(0, 30));
    for (const char* file : {"future.db", "short.db"}) {
        // Once A is skipped, "{" and "}" are read as a name and a file that is missing too. The
        // pair keeps the reading in step, so B is found as a state.
        const std::string text = std::string("A ") + file + " { }\nB idle.db { }\nend\n";
        m_boxes.clear();
        EXPECT_FALSE(Load(text, true)) << file;
        EXPECT_EQ(m_boxes, Names{std::string("Hero.au2|State \"A\": File \"") + file + "\" does not exist"});
        EXPECT_TRUE(Load(text, false)) << file;
        EXPECT_EQ(StateNames(), Names{"B"});
        // The box cannot tell a damaged file from an absent one; the log entry with the file name
        // is what shows the difference.
        EXPECT_NE(Log().find(std::string("Erreur( CAnimationAutomaton \\ Load ) : ") + file), std::string::npos)
            << Log();
    }
}

TEST_F(AutomatonLoadTest, EachLoadStartsFromAnEmptyAutomaton)
{
    ASSERT_TRUE(Load("A idle.db { a B b B }\nB walk.db { }\nend\n", false, "first.au2"));
    // A load that finds no state file still empties the automaton, so the states of the previous
    // load cannot be mistaken for its result.
    EXPECT_FALSE(LoadAnimationAutomaton(m_automaton, "missing.aut", &m_loader, false));
    EXPECT_TRUE(m_automaton.states.empty());
    ASSERT_TRUE(Load("C run.db { c C }\nend\n", false, "second.aut"));
    EXPECT_EQ(StateNames(), Names{"C"});
    // Numbering starts again at 1, although the first load had already given out ids for "a" and
    // "b".
    EXPECT_EQ(m_automaton.eventIds, (std::map<std::string, int32_t>{{"c", 1}, {"default", 0}}));
    EXPECT_EQ(m_automaton.stateTracks.count("A"), 0u);
    EXPECT_EQ(m_automaton.initialStateName, "C");
}

TEST(StateFileOnDiskTest, ListAndLoadWithoutALoader)
{
    CTemporaryFolder folder;
    const std::string file = folder.Write("Hero.aut", "A a.db { x B }\nB b.db { }\nend\nC c.db { }\n");
    // Listing stops at "end", so C is left out. The animations need not exist, because none have
    // been written to the folder yet.
    EXPECT_EQ(ListAutomatonStates(file), (Names{"A", "B"}));
    // Without "end" the line break leads to one more, empty, name, which must not appear in the
    // list.
    EXPECT_EQ(ListAutomatonStates(folder.Write("open.aut", "A a.db { }\n")), (Names{"A"}));
    EXPECT_TRUE(ListAutomatonStates(folder.File("none.aut")).empty());

    const std::vector<uint8_t> a = BuildChainAnimation(2, 12, 1.0f, 0.1f).SaveToBytes();
    // The state file below asks for anims\a.db, so the lookup on disk has to accept another case
    // and a backslash as separator.
    folder.Write("Anims/A.DB", std::string(a.begin(), a.end()));
    folder.Write("b.db", std::string(a.begin(), a.end()));
    CAnimationAutomaton automaton;
    ASSERT_TRUE(LoadAnimationAutomaton(automaton, folder.Write("Hero.au2", "A anims\\a.db { x B }\nB b.db { }\n"
                                                                          "C ..\\..\\etc\\passwd { }\nend\n"),
                                       nullptr, false));
    // C has no animation that can be loaded and is skipped as in any normal load, which leaves A
    // and B.
    EXPECT_EQ(automaton.states.size(), 2u);
    EXPECT_EQ(automaton.states.at("A").length, 12);
}
