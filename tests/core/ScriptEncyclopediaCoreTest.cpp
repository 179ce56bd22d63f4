// The encyclopedia and printing as scripts reach them on the engine's own
// core: a database script fills the core's database, the pages browse it
// with the functions that answer several results, and the print functions
// hand the right texts to the print manager the core makes.
#include "tests/core/CoreFixture.h"

#include "core/DataBase.h"
#include "script/ScriptManager.h"
#include "tests/support/RecordingPrintManager.h"
#include "tests/support/ScriptResults.h"
#include "tests/support/StringTableWriter.h"
#include "tools/PrintManager.h"

#include <lua5.1/lua.hpp>

namespace {

// Chapter handles run against their order: the first chapter added is 40,
// the second 30. Card handles are not in the order of their cards either.
const char kBaseScript[] =
    "BASE = {}\n"
    "function BASE.Initialize()\n"
    "  REFUSED = AddSubChapter(99, 1, 1) .. AddCard(99, 1, 2, 1, 1, '', 1, 1) .. AddCard(40, 98, 2, 1, 1, '', 1, 1)\n"
    "  ADDED = AddChapter(40, 100) .. AddChapter(30, 101)\n"
    "  ADDED = ADDED .. AddSubChapter(40, 41, 110) .. AddSubChapter(40, 42, 111) .. AddSubChapter(30, 31, 112)\n"
    "  ADDED = ADDED .. AddCard(40, 41, 7, 200, 201, 'Pic\\\\Robin.jpg', 202, 203)\n"
    "  ADDED = ADDED .. AddCard(40, 41, 5, 210, 211, '', 212, 213)\n"
    "  ADDED = ADDED .. AddCard(40, 41, 9, 220, 221, 'Pic\\\\Wren.jpg', 222, 223)\n"
    "  ADDED = ADDED .. AddCard(30, 31, 3, 230, 0, 'Pic\\\\Oak.jpg', 999, 233)\n"
    "end\n";

// One chunk of script and what Run must return for it. RunCases works through a list in order on
// one core, so a case may rely on what an earlier one selected.
struct Case {
    const char* call;
    const char* answer;
};

class ScriptEncyclopediaCoreTest : public CoreTest {
protected:
    // Create comes last because the install list, the scripts, the string table and the print
    // manager factory have to be in place when the core starts.
    ScriptEncyclopediaCoreTest() : m_core(MakeCore())
    {
        WriteData("INS/Install.ins", "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                                     "AddFile(\"Txt\\demo.bin\",255,0)\nAddFile(\"Scp\\Base.scp\",255,0)\n");
        WriteData("Scp/Base.scp", kBaseScript);
        CStringTableWriter strings;
        // Ids 0 and 999, which the script gives to card 3, are left out on purpose: that card
        // shows what becomes of a text the table does not have.
        const std::pair<uint32_t, const char*> kTexts[] = {
            {100, "Animals"},   {101, "Plants"},      {110, "Birds"},     {111, "Fish"},        {112, "Trees"},
            {200, "Robin"},     {201, "A red breast"}, {202, "In snow"},  {203, "Photo: Ann"},  {210, "Sparrow"},
            {211, "Small"},     {212, "Flock"},        {213, "Photo: Bo"}, {220, "Wren"},        {221, "Tiny"},
            {222, "Nest"},      {223, "Photo: Cy"},    {230, "Oak"},      {233, "Photo: Di"},
        };
        for (const auto& [id, text] : kTexts)
            strings.Add(id, text);
        const std::vector<uint8_t> table = strings.Build();
        WriteData("Txt/demo.bin", std::string(table.begin(), table.end()));
        // Nothing is made here. The lambda reads m_answer each time the core asks for a manager,
        // so a test sets m_answer before it calls CreatePrintManager. The jobs end up in m_jobs,
        // where the tests compare them.
        m_core.SetPrintManagerFactory([this] { return std::make_unique<CRecordingPrintManager>(m_jobs, m_answer); });
        EXPECT_TRUE(m_core.Create(Parameters())) << Log();
    }

    // Runs the chunk; the values of r1 .. r6 that are not nil, joined by "|".
    std::string Run(const std::string& chunk)
    {
        // The results are cleared first, so a chunk that fails or sets fewer values cannot show
        // those of the chunk before. Other globals, such as ADDED or COUNT, stay in the Lua state
        // between calls. A nil is skipped but an empty text is kept: "0|" means r1 is 0 and r2 is
        // empty, while "0" means r2 is nil.
        CScriptManager& scripts = m_core.GetScriptManager();
        scripts.ExecuteString(kClearScriptResults);
        scripts.ExecuteString(chunk.c_str());
        return ScriptResults(scripts.GetLuaState());
    }
    void RunCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(c.call), c.answer) << c.call;
    }
    // Reads a script global by copying it to r1, the first of the values that Run collects.
    std::string Global(const char* name) { return Run(std::string("r1 = ") + name); }

    CCore& m_core;
    std::vector<std::string> m_jobs;
    bool m_answer = true;
};

}  // namespace

TEST_F(ScriptEncyclopediaCoreTest, TheDatabaseScriptFillsTheDatabase)
{
    // The path is unescaped twice: four backslashes in the C++ literal are two in the Lua source
    // and one in the path the function gets.
    EXPECT_EQ(Run("r1 = CreateDatabase('Scp\\\\Base.scp')"), "0");
    // One "0" for each call that succeeded: 2 chapters, 3 sub-chapters and 4 cards make nine.
    EXPECT_EQ(Global("ADDED"), "000000000");
    // An unknown chapter (99) or sub-chapter (98) is refused. These calls run before any chapter
    // exists, so chapter 40 is unknown to the third one as well.
    EXPECT_EQ(Global("REFUSED"), "-1-1-1");
    EXPECT_EQ(m_core.GetDataBase().GetChapterCount(), 2u);
    // Three cards in sub-chapter 41 and one in 31; the refused calls have added nothing.
    EXPECT_EQ(m_core.GetDataBase().GetCardCount(), 4u);
    EXPECT_EQ(Run("r1 = DestroyDatabase()"), "0");
    EXPECT_EQ(m_core.GetDataBase().GetChapterCount(), 0u);
}

TEST_F(ScriptEncyclopediaCoreTest, TheDatabaseScriptIsFoundOnlyUnderTheDataRoot)
{
    // A valid script that would add a chapter if it ran, so the chapter count of 0 below shows
    // that it was not run.
    m_folder.Write("outside.scp", "OUTSIDE = {}\nfunction OUTSIDE.Initialize() AddChapter(1, 1) end\n");
    RunCases({
        {"r1 = CreateDatabase('..\\\\..\\\\..\\\\outside.scp')", "-1"},
        {"r1 = CreateDatabase('Scp\\\\Missing.scp')", "-1"},
        {"r1 = CreateDatabase(nil)", "-1"},
    });
    EXPECT_EQ(m_core.GetDataBase().GetChapterCount(), 0u);
    EXPECT_NE(Log().find("Erreur ( CDataBase \\ Create ) : Erreur création script !"), std::string::npos);
}

TEST_F(ScriptEncyclopediaCoreTest, PagesBrowseTheDatabase)
{
    // Position 0 is refused too when there are no chapters, and the failure is a single value: r2
    // and r3 stay nil.
    EXPECT_EQ(Run("r1, r2, r3 = SetCurChapter(0)"), "-1") << "an empty database";
    ASSERT_EQ(Run("r1 = CreateDatabase('Scp\\\\Base.scp')"), "0");
    // SetCurChapter takes a position in the order of adding, not a handle: 0 is chapter 40 and 1
    // is chapter 30. It answers the handle, the list of sub-chapters as "@handle[name]" lines, and
    // the first sub-chapter. SetCurSubChapter and GetCard take handles. With too many arguments
    // the last ones count: SetCurChapter(0, 1) selects position 1 and GetCard(4, 7) reads card 7.
    // GetCard answers the text before the name, the reverse of AddCard, and the missing ids 0 and
    // 999 of card 3 come back as empty texts.
    RunCases({
        {"r1, r2, r3 = SetCurChapter(1)", "30|@31[Trees]\r\n|31"},
        {"r1, r2, r3 = SetCurChapter(0)", "40|@41[Birds]\r\n@42[Fish]\r\n|41"},
        {"r1, r2, r3 = SetCurChapter(2)", "-1"},
        {"r1, r2, r3 = SetCurChapter(-1)", "-1"},
        {"r1, r2, r3 = SetCurChapter()", "-1"},
        {"r1, r2, r3 = SetCurChapter(0, 1)", "30|@31[Trees]\r\n|31"},
        {"r1 = SetCurChapter(0); r1, r2, r3 = SetCurSubChapter(40, 41)", "0|@7[Robin]\r\n@5[Sparrow]\r\n@9[Wren]\r\n"},
        {"r1, r2, r3 = SetCurSubChapter(40, 42)", "0|"},
        {"r1, r2, r3 = SetCurSubChapter(40, 43)", "-1"},
        {"r1, r2, r3 = SetCurSubChapter(41)", "-1"},
        {"r1 = SetCurChapter(1); r1, r2 = SetCurSubChapter(40, 31)", "0"},
        {"r1, r2, r3, r4, r5, r6 = GetCard(7)", "0|A red breast|Robin|Pic\\Robin.jpg|In snow|Photo: Ann"},
        {"r1, r2, r3, r4, r5, r6 = GetCard(5)", "0|Small|Sparrow||Flock|Photo: Bo"},
        {"r1, r2, r3, r4, r5, r6 = GetCard(3)", "0||Oak|Pic\\Oak.jpg||Photo: Di"},
        {"r1, r2, r3, r4, r5, r6 = GetCard(4)", "-1"},
        {"r1, r2, r3, r4, r5, r6 = GetCard()", "-1"},
        {"r1, r2, r3, r4, r5, r6 = GetCard(4, 7)", "0|A red breast|Robin|Pic\\Robin.jpg|In snow|Photo: Ann"},
    });
    // How many results each answers.
    Run("function COUNT(...) return arg.n end");
    // arg.n counts nil values as well, which the joined text of Run cannot show. A success has a
    // fixed number of results for each function, and a failure has just the one -1.
    RunCases({
        {"r1 = COUNT(SetCurChapter(0))", "3"},
        {"r1 = COUNT(SetCurSubChapter(40, 41))", "2"},
        {"r1 = COUNT(GetCard(7))", "6"},
        {"r1 = COUNT(GetCard(4))", "1"},
        {"r1 = COUNT(SetCurChapter(9))", "1"},
    });
}

TEST_F(ScriptEncyclopediaCoreTest, NextAndPreviousCardsWrapWithinTheSubChapter)
{
    // The -1 for "none" comes back as an unsigned 32-bit number here: 2^32 - 1 = 4294967295. A
    // script that compares it with -1 finds no match.
    EXPECT_EQ(Run("r1 = GetNextCard()"), "4294967295") << "no current card";
    ASSERT_EQ(Run("r1 = CreateDatabase('Scp\\\\Base.scp')"), "0");
    // The cards follow the order of adding, 7, 5, 9, not their handles. From 5 the next is 9 and
    // the previous is 7; had GetNextCard moved the current card to 9, the previous would be 5. So
    // both only look, and SetCard alone moves. Past either end they wrap, and card 3, alone in its
    // sub-chapter, is its own neighbour.
    RunCases({
        {"r1 = SetCard(5); r2 = GetNextCard(); r3 = GetPrevCard()", "0|9|7"},
        {"r1 = SetCard(9); r2 = GetNextCard()", "0|7"},
        {"r1 = SetCard(7); r2 = GetPrevCard()", "0|9"},
        {"r1 = SetCard(3); r2 = GetNextCard(); r3 = GetPrevCard()", "0|3|3"},
        {"r1 = SetCard(4)", "-1"},
    });
    // The refused SetCard(4) has left the card chosen before it current.
    EXPECT_EQ(m_core.GetDataBase().GetCurCardHandle(), 3);
}

TEST_F(ScriptEncyclopediaCoreTest, ThePageIsShownOnTheCurrentInterface)
{
    // No database is made in this test, and both calls still answer 0.
    RunCases({{"r1 = ShowBaseDoc('CHAPTER', 30)", "0"}, {"r1 = CloseBaseDoc()", "0"}});
}

TEST_F(ScriptEncyclopediaCoreTest, PrintingNeedsThePrintManager)
{
    // With the database filled, PrintCard(7, 2) and PrintChapter(40, 1) name things that exist, so
    // their -1 can only come from the missing print manager.
    ASSERT_EQ(Run("r1 = CreateDatabase('Scp\\\\Base.scp')"), "0");
    const char* const kNeedingIt[] = {"CreatePrinter()",  "DestroyPrinter()",    "SetGreyscale(1)",  "GetGreyscale()",
                                      "SetQuality(0)",    "GetQuality()",        "PrintCard(7, 2)",  "PrintChapter(40, 1)",
                                      "PrintDatabase(0)", "PrintBitmap('a.jpg')", "PrintScreenshot()"};
    for (const char* call : kNeedingIt)
        EXPECT_EQ(Run(std::string("r1 = ") + call), "-1") << call;
    // Destroying a manager that was never made counts as success, unlike the calls above.
    EXPECT_EQ(Run("r1 = DestroyPrintManager()"), "0");
    EXPECT_TRUE(m_jobs.empty());
    // A new manager starts with quality level 1 and greyscale off.
    EXPECT_EQ(Run("r1 = CreatePrintManager(); r2 = GetQuality(); r3 = GetGreyscale()"), "0|1|0");
    // Making the manager resets it once; reading the quality and the greyscale leaves no job.
    EXPECT_EQ(m_jobs, std::vector<std::string>{"Reset"});
    EXPECT_EQ(Run("r1 = DestroyPrintManager(); r2 = GetQuality()"), "0|-1");
    EXPECT_EQ(m_core.GetPrintManager(), nullptr);
}

TEST_F(ScriptEncyclopediaCoreTest, AManagerThatCannotResetIsKeptAndReportedAsFailure)
{
    // Set before the manager is made, so that its very first job, the reset, is refused.
    m_answer = false;
    EXPECT_EQ(Run("r1 = CreatePrintManager()"), "-1");
    EXPECT_NE(Log().find("Erreur( CCore \\ BuildPrintManager ) : Erreur creation gestionaire d'impression !\n"),
              std::string::npos);
    // The script sees -1, yet the manager stays installed and later print calls reach it.
    // ARefusingPrintManagerFailsEveryJob depends on this.
    EXPECT_NE(m_core.GetPrintManager(), nullptr);
}

TEST_F(ScriptEncyclopediaCoreTest, QualityAndGreyscale)
{
    ASSERT_EQ(Run("r1 = CreatePrintManager()"), "0");
    // Levels 0 to 3 are stored as level - 4, so 1 becomes -3, and reading adds the 4 again. A
    // level outside that range, such as 7 or -1, is stored as -1 and therefore reads as 3.
    const struct {
        int level;
        int32_t stored;
        const char* read;
    } kQualities[] = {{0, -4, "0"}, {1, -3, "1"}, {2, -2, "2"}, {3, -1, "3"}, {7, -1, "3"}, {-1, -1, "3"}};
    for (const auto& q : kQualities) {
        EXPECT_EQ(Run("r1 = SetQuality(" + std::to_string(q.level) + "); r2 = GetQuality()"), std::string("0|") + q.read)
            << q.level;
        EXPECT_EQ(m_core.GetPrintManager()->GetQualityValue(), q.stored) << q.level;
    }
    // Values put straight into the manager, past SetQuality. Anything outside -4 to -1 reads as
    // level 0 instead of giving a number such as 300 + 4.
    for (const int32_t stored : {-5, 0, 300}) {
        m_core.GetPrintManager()->SetQualityValue(stored);
        EXPECT_EQ(Run("r1 = GetQuality()"), "0") << stored;
    }
    // The argument is cut to a whole number first and then taken as on or off: 5 and -1 are on,
    // while 0.5 becomes 0 and is off.
    RunCases({{"r1 = SetGreyscale(5); r2 = GetGreyscale()", "0|1"},
              {"r1 = SetGreyscale(0); r2 = GetGreyscale()", "0|0"},
              {"r1 = SetGreyscale(-1); r2 = GetGreyscale()", "0|1"},
              {"r1 = SetGreyscale(0.5); r2 = GetGreyscale()", "0|0"}});
}

TEST_F(ScriptEncyclopediaCoreTest, PrintCardHandsOverThePartsOfItsMode)
{
    ASSERT_EQ(Run("r1 = CreateDatabase('Scp\\\\Base.scp'); r2 = CreatePrintManager()"), "0|0");
    // The job text lists chapter, sub-chapter, name, text, the two further texts and the picture.
    // Mode 0 hands over the first four, mode 1 the last three, and 2 or any other mode tried here
    // all seven. A part the mode leaves out is null, whereas a text the table lacks is empty, as
    // card 3 shows. No page is opened first: chapter and sub-chapter are found from the card's
    // handle alone.
    const struct {
        const char* call;
        const char* job;
    } kCases[] = {
        {"PrintCard(7, 0)", "PrintCard Animals|Birds|Robin|A red breast|(null)|(null)|(null)"},
        {"PrintCard(7, 1)", "PrintCard (null)|(null)|(null)|(null)|In snow|Photo: Ann|Pic\\Robin.jpg"},
        {"PrintCard(7, 2)", "PrintCard Animals|Birds|Robin|A red breast|In snow|Photo: Ann|Pic\\Robin.jpg"},
        {"PrintCard(7, -5)", "PrintCard Animals|Birds|Robin|A red breast|In snow|Photo: Ann|Pic\\Robin.jpg"},
        {"PrintCard(3, 2)", "PrintCard Plants|Trees|Oak|||Photo: Di|Pic\\Oak.jpg"},
        {"PrintChapter(40, 3)", "PrintChapter 40 true"},
        {"PrintChapter(30, 0)", "PrintChapter 30 false"},
        {"PrintDatabase(-1)", "PrintDatabase true"},
        {"PrintDatabase(0)", "PrintDatabase false"},
        {"PrintBitmap('Pic\\\\Oak.jpg')", "PrintBitmap Pic\\Oak.jpg"},
        {"PrintScreenshot()", "PrintScreenshot"},
        {"CreatePrinter()", "CreatePrinter"},
        {"DestroyPrinter()", "DestroyPrinter"},
    };
    for (const auto& c : kCases) {
        // Drops the "Reset" of CreatePrintManager and the job of the previous case, so the
        // comparison below proves that each call causes exactly one job.
        m_jobs.clear();
        EXPECT_EQ(Run(std::string("r1 = ") + c.call), "0") << c.call;
        EXPECT_EQ(m_jobs, std::vector<std::string>{c.job}) << c.call;
    }
    m_jobs.clear();
    EXPECT_EQ(Run("r1 = PrintCard(4, 2)"), "-1");
    EXPECT_EQ(Run("r1 = PrintBitmap(nil)"), "-1");
    EXPECT_TRUE(m_jobs.empty()) << "an unknown card or a nil name reaches no job";
}

TEST_F(ScriptEncyclopediaCoreTest, ARefusingPrintManagerFailsEveryJob)
{
    ASSERT_EQ(Run("r1 = CreateDatabase('Scp\\\\Base.scp'); r2 = CreatePrintManager()"), "0|0");
    // Changing m_answer has no effect on the manager that already exists; only one made afterwards
    // refuses.
    m_answer = false;
    // The manager answers as it was made: make it again.
    ASSERT_EQ(Run("r1 = CreatePrintManager()"), "-1");
    // The database is still filled, so each -1 is the manager's refusal passed on to the script.
    // DestroyPrinter is the exception and answers 0 whatever the manager says.
    RunCases({{"r1 = PrintCard(7, 2)", "-1"},
              {"r1 = PrintChapter(40, 1)", "-1"},
              {"r1 = PrintDatabase(1)", "-1"},
              {"r1 = PrintBitmap('Pic\\\\Oak.jpg')", "-1"},
              {"r1 = PrintScreenshot()", "-1"},
              {"r1 = CreatePrinter()", "-1"},
              {"r1 = DestroyPrinter()", "0"}});
}
