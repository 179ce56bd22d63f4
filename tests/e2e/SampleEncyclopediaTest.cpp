// The running sample game's encyclopedia: its interface script builds it from
// the game's string table at start-up, the game's scripts browse it as the
// encyclopedia pages do, and printing answers failure while the game has no
// printer to reach.
#include "tests/e2e/SampleGameChecks.h"
#include "tests/e2e/SamplePdf.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ScriptResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace e2e;

class SampleEncyclopediaTest : public SampleGameAtTheGate {
protected:
    CTemporaryFolder m_folder;

    // Runs a line of the game's script; the globals r1 .. r6 that are not nil,
    // joined by "|".
    std::string Run(const std::string& line)
    {
        CScriptManager& scripts = m_core->GetScriptManager();
        scripts.ExecuteString(kClearScriptResults);
        EXPECT_EQ(scripts.ExecuteString(line.c_str()), 0) << line;
        return ScriptResults(scripts.GetLuaState());
    }
};

TEST_F(SampleEncyclopediaTest, TheGamesScriptsBrowseTheEncyclopedia)
{
    EXPECT_EQ(m_core->GetDataBase().GetChapterCount(), 1u);
    EXPECT_EQ(m_core->GetDataBase().GetCardCount(), 3u);
    const struct {
        const char* line;
        const char* answer;
    } kCases[] = {
        {"r1, r2, r3 = SetCurChapter(0)", "10|@11[Plants]\r\n@12[Walls and gates]\r\n|11"},
        {"r1, r2 = SetCurSubChapter(10, 12)", "0|@1[The gate]\r\n@2[The stone wall]\r\n"},
        {"r1, r2, r3, r4, r5, r6 = GetCard(1)",
         "0|An iron gate in the @2[stone wall], painted green.|The gate|Pic\\Gate.jpg|The gate seen from the "
         "lane|Photo: the keeper"},
        {"r1 = SetCard(1); r2 = GetNextCard(); r3 = GetPrevCard()", "0|2|2"},
        {"r1, r2 = SetCurSubChapter(10, 11)", "0|@3[The rose]\r\n"},
        {"r1 = GetString(3031)", "A climbing rose, red in June."},
        {"r1, r2, r3 = SetCurChapter(1)", "-1"},
        {"r1 = ShowBaseDoc('CARD', 1); r2 = CloseBaseDoc()", "0|0"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Run(c.line), c.answer) << c.line;
    // The second chapter asked for above does not exist.
    m_game.ExpectErrorLine("Erreur ( CDataBase \\ SetCurChapterByIndex ) : Erreur chapitre introuvable !");
}

TEST_F(SampleEncyclopediaTest, TheGateCardPrintsToAFileFromTheGamesScript)
{
    const std::string path = m_folder.File("gate.pdf");
    PrintFileSetting setting(path);
    EXPECT_EQ(Run("r1 = CreatePrintManager(); r2 = PrintCard(1, 2)"), "0|0") << m_game.Log();
    const std::string text = PdfText(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page:\n" << text;
    for (const char* expected : {"The garden", "Walls and gates", "The gate", "An iron gate in the stone wall, painted green.",
                                 "The gate seen from the lane", "Photo: the keeper"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_EQ(text.find('@'), std::string::npos) << text;
    EXPECT_EQ(text.find('['), std::string::npos) << text;
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

TEST_F(SampleEncyclopediaTest, ACardCannotBePrintedWithoutAPrinter)
{
    EXPECT_EQ(Run("r1 = PrintCard(1, 2)"), "-1") << "no print manager yet";
    EXPECT_EQ(Run("r1 = CreatePrintManager(); r2 = GetQuality(); r3 = PrintCard(1, 2)"), "0|1|-1");
    EXPECT_EQ(Run("r1 = DestroyPrintManager(); r2 = GetQuality()"), "0|-1");
}

}  // namespace
