/*
 * Checks the log file and the debug trace, both of which are process-wide. The log tests write
 * into a temporary folder and read the file back past its banner. The trace tests put their own
 * function in place of the current one and compare the texts it receives. Each fixture undoes its
 * changes in its destructor, because the next test runs in the same process.
 */
#include "framework/Log.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Holds its own line feed, so multiples of its length can serve as offsets into the banner.
const std::string kRule = "//=========================================//\n";

// Logging is process-wide: each test starts from the off state.
class LogTest : public ::testing::Test {
protected:
    ~LogTest() override
    {
        CreateLog("", false, false);  // forget the file before the folder goes
        SetLoggingEnabled(false);
    }

    // The log's content after the five banner lines.
    std::string AfterBanner() const
    {
        const std::string text = m_folder.Read("report.log");
        // The position moves to the start of the next line five times: past a rule, the title, a
        // rule, the debugging line and the last rule.
        size_t pos = 0;
        for (int line = 0; line < 5 && pos != std::string::npos; ++line)
            pos = text.find('\n', pos) + 1;
        return text.substr(pos);
    }

    // Declared before the path, which is built from it. Members are initialised in this order.
    CTemporaryFolder m_folder;
    std::string m_path = m_folder.File("report.log");
};

}  // namespace

TEST_F(LogTest, OffWritesNothing)
{
    SetLoggingEnabled(false);
    // Creating a log while logging is off counts as a success, but no file is made.
    EXPECT_TRUE(CreateLog(m_path.c_str(), true, true));
    LogMessage("lost");
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(LogTest, BannerThenMessagesEachEndingWithOneLineFeed)
{
    SetLoggingEnabled(true);
    ASSERT_TRUE(CreateLog(m_path.c_str(), true, false));
    const std::string text = m_folder.Read("report.log");
    ASSERT_EQ(text.substr(0, 3 * kRule.size()),
              kRule + "// Ondrel engine log                      =//\n" + kRule);
    EXPECT_EQ(text.substr(3 * kRule.size(), 15), "// Debugging : ");
    EXPECT_EQ(text.find("\n\n"), std::string::npos);  // the date's own line feed ends its line
    EXPECT_EQ(text.substr(text.size() - kRule.size()), kRule);

    LogMessage("Erreur ( CTxtItem \\ Create ) : %s !", "Erreur argument invalide");
    LogMessage("ends with one\n");
    LogMessage("%s", "");  // formats to an empty text: a line feed is added
    LogMessage("");        // an empty format writes nothing
    // The first message gains a line feed, the second keeps the one it has, and the empty text
    // becomes a bare line feed. The empty format leaves no trace.
    EXPECT_EQ(AfterBanner(), "Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !\nends with one\n\n");
}

TEST_F(LogTest, SecondCreateEmptiesTheFileAndNoPathMeansNoFile)
{
    SetLoggingEnabled(true);
    CreateLog(m_path.c_str(), true, false);
    LogMessage("first run");
    CreateLog(m_path.c_str(), true, false);
    EXPECT_EQ(AfterBanner(), "");
    // A null path detaches the file. The message that follows must leave the old file as it was,
    // holding only its banner.
    CreateLog(nullptr, true, false);
    LogMessage("debugger only");
    EXPECT_EQ(AfterBanner(), "");
}

TEST_F(LogTest, LongMessageIsCutAtTheBuffer)
{
    SetLoggingEnabled(true);
    CreateLog(m_path.c_str(), true, false);
    const std::string huge(100000, 'x');
    LogMessage("%s", huge.c_str());
    // Of the 100000 characters 65535 are kept, and the closing line feed is still added after the
    // cut.
    EXPECT_EQ(AfterBanner(), std::string(65535, 'x') + "\n");
}

// With the log's folder and the user's data folder both unwritable, the
// player is told once, on stderr, where the log was tried.
TEST_F(LogTest, ALogThatCannotBeWrittenIsSaidOnceWithWhereItWasTried)
{
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer. Afterwards the pointer only tells
    // whether the variable was set at all.
    const std::string saved = previous ? previous : "";
    // A file where the data folder should be: no folder can be made under it,
    // whoever runs the test.
    m_folder.Write("data", "");
    setenv("XDG_DATA_HOME", m_folder.File("data").c_str(), 1);
    const std::string missing = m_folder.File("gone/report.log");
    SetLoggingEnabled(true);
    ::testing::internal::CaptureStderr();
    // Succeeds even though the folder does not exist. The failure is reported on stderr instead,
    // once for both messages.
    EXPECT_TRUE(CreateLog(missing.c_str(), true, false));
    LogMessage("lost");
    LogMessage("lost again");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "The log cannot be written: tried " + missing + " and " + m_folder.File("data/ondrel/report.log") +
                        "\n");
    // An unset variable and an empty one are different, so an unset one is removed again and not
    // set to "".
    if (previous)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(LogTest, AWritableLogSaysNothingOnStderr)
{
    SetLoggingEnabled(true);
    ::testing::internal::CaptureStderr();
    CreateLog(m_path.c_str(), true, false);
    LogMessage("kept");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(AfterBanner(), "kept\n");
}

namespace {

// The trace function is a plain function pointer with no room for an object, so the captured texts
// have to be global.
std::vector<std::string> g_traced;
void Capture(const char* text) { g_traced.emplace_back(text); }

// Keeps the function that was installed before and puts it back, so later tests do not write into
// the capture list.
class TraceTest : public ::testing::Test {
protected:
    TraceTest() { g_traced.clear(); m_previous = SetTraceFunction(Capture); }
    ~TraceTest() override { SetTraceFunction(m_previous); }
    TraceFunction m_previous = nullptr;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(TraceTest, EachLineIsOneText)
{
    // The first three pieces are held back and joined until the line feed sends them as one text.
    DebugTrace << "Loading : " << 42 << "\n" << "Missing : x\n";
    EXPECT_EQ(g_traced, (Texts{"Loading : 42\n", "Missing : x\n"}));
    EXPECT_EQ(GetTraceFunction(), &Capture);
}

TEST_F(TraceTest, LongRunsGoOutIn1023CharacterPieces)
{
    DebugTrace << std::string(1023, 'a') << "\n";
    // Exactly 1023 characters fill one piece, so the line feed no longer fits and goes out by
    // itself.
    EXPECT_EQ(g_traced, (Texts{std::string(1023, 'a'), "\n"}));
    g_traced.clear();
    DebugTrace << std::string(2050, 'b') << std::flush;
    DebugTrace << "\n";
    // 2050 is twice 1023 plus 4. The flush does not send the remaining four, which wait for the
    // next line feed.
    EXPECT_EQ(g_traced, (Texts{std::string(1023, 'b'), std::string(1023, 'b'), "bbbb\n"}));
}

TEST_F(TraceTest, TraceFormatsAndCuts)
{
    Trace("GetClassInfo error\n");
    Trace("%d-%s", 7, std::string(600, 'c').c_str());
    // Asserted, because both entries are indexed below.
    ASSERT_EQ(g_traced.size(), 2u);
    EXPECT_EQ(g_traced[0], "GetClassInfo error\n");
    // The two characters of "7-" and 509 of the 600 letters make 511, where the formatted text is
    // cut. No line feed is added.
    EXPECT_EQ(g_traced[1], "7-" + std::string(509, 'c'));
}
