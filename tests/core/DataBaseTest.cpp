/*
 * Fills a small database of chapters, sub-chapters and cards and checks what its lookups, link
 * texts and navigation return. Titles are numeric ids which resolve through the string table that
 * the fixture loads into the core, so expected texts combine handles given to the database with
 * strings from that table. Tests of failures usually check both the return value and the line
 * written to the log, which is why the fixture opens a log before anything else. Calls mix
 * positions, counted from 0, with handles such as 10 or 11, and the two must not be confused.
 */
#include "tests/core/CoreFixture.h"

#include "framework/Log.h"
#include "tests/support/StringTableWriter.h"

namespace {

class DataBaseTest : public CoreTest {
protected:
    DataBaseTest() : m_core(MakeCore()), m_base(m_core.GetDataBase())
    {
        // Logging has to be on and the file open before a test provokes an error, since the
        // failure tests search the text returned by Log().
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("bin/report.log").c_str(), true, false);
        CStringTableWriter strings;
        strings.Add(100, "Animals");
        strings.Add(101, "Birds");
        strings.Add(102, "Fish");
        strings.Add(200, "Robin");
        strings.Add(201, "Wren");
        strings.Add(202, "Crow");
        // Far longer than the other titles, to show that link texts are not cut at a fixed buffer
        // size.
        strings.Add(203, std::string(600, 'T'));
        const std::vector<uint8_t> table = strings.Build();
        m_core.GetStringManager().Load(table);
    }

    // Chapter 10 "Animals" with sub-chapters 11 "Birds" (cards 1, 2, 3) and
    // 12 "Fish" (no card).
    void Fill()
    {
        m_base.AddChapter(10, 100);
        m_base.AddSubChapter(10, 11, 101);
        m_base.AddSubChapter(10, 12, 102);
        AddCard(1, 10, 11, 200);
        AddCard(2, 10, 11, 201);
        AddCard(3, 10, 11, 202);
    }

    // Returns the database's own verdict, so tests can use it both to fill the base and to check
    // that a card is refused.
    bool AddCard(int32_t handle, int32_t chapter, int32_t sub, int32_t title)
    {
        CDataBase::Card card;
        card.chapter = chapter;
        card.subChapter = sub;
        card.title = title;
        return m_base.AddCard(handle, &card);
    }

    // Members are initialised in declaration order, and m_base is obtained from m_core, so m_core
    // must stay first.
    CCore& m_core;
    CDataBase& m_base;
};

TEST_F(DataBaseTest, LinkTextsListEntriesInOrderWithCarriageReturnLineFeed)
{
    Fill();
    std::string text;
    // The 0 is the position of chapter 10, the only chapter; the call by handle below must give
    // the same text.
    ASSERT_TRUE(m_base.BuildSubChapterLinkText(0, text));
    EXPECT_EQ(text, "@11[Birds]\r\n@12[Fish]\r\n");
    // The string still holds the previous result, so equality also proves that the builder
    // replaces the text instead of appending to it.
    ASSERT_TRUE(m_base.BuildSubChapterLinkTextByHandle(10, text));
    EXPECT_EQ(text, "@11[Birds]\r\n@12[Fish]\r\n");
    // An unlinked card keeps its line but loses the "@handle[...]" wrapping, so card 2 appears as
    // plain "Wren".
    m_base.SetCardLinked(2, false);
    ASSERT_TRUE(m_base.BuildCardLinkText(10, 11, text));
    EXPECT_EQ(text, "@1[Robin]\r\nWren\r\n@3[Crow]\r\n");
}

TEST_F(DataBaseTest, EmptySubChapterGivesAnEmptyTextAndSucceeds)
{
    Fill();
    // Starts non-empty to show that a sub-chapter without cards still overwrites the caller's
    // string.
    std::string text = "old";
    EXPECT_TRUE(m_base.BuildCardLinkText(10, 12, text));
    EXPECT_EQ(text, "");
}

TEST_F(DataBaseTest, LongTitlesAreKeptWhole)
{
    Fill();
    // Card 4 goes into the empty sub-chapter 12, so its title is the whole result: 3 characters
    // before it, 600 of title and 3 after.
    ASSERT_TRUE(AddCard(4, 10, 12, 203));
    std::string text;
    ASSERT_TRUE(m_base.BuildCardLinkText(10, 12, text));
    EXPECT_EQ(text, "@4[" + std::string(600, 'T') + "]\r\n");
}

TEST_F(DataBaseTest, LinkTextFailuresNameTheirCause)
{
    Fill();
    std::string text;
    // One chapter exists, at position 0, so position 1 is the first one out of range.
    EXPECT_FALSE(m_base.BuildSubChapterLinkText(1, text));
    EXPECT_FALSE(m_base.BuildSubChapterLinkTextByHandle(99, text));
    EXPECT_FALSE(m_base.BuildCardLinkText(99, 11, text));
    // Chapter 10 exists here, so the search gets as far as the sub-chapter and fails there, unlike
    // the call above.
    EXPECT_FALSE(m_base.BuildCardLinkText(10, 99, text));
    const std::string log = Log();
    EXPECT_NE(log.find("Erreur ( CDataBase \\ BuildSubChapterLinkText ) : Erreur chapitre introuvable !"),
              std::string::npos);
    EXPECT_NE(log.find("Erreur ( CDataBase \\ BuildSubChapterLinkTextByHandle ) : Le chapitre 99 n'existe pas !"),
              std::string::npos);
    EXPECT_NE(log.find("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur sous-chapitre introuvable !"),
              std::string::npos);
}

TEST_F(DataBaseTest, NextAndPreviousCardsWrapRoundTheSubChapter)
{
    Fill();
    EXPECT_EQ(m_base.GetNextCardByHandle(), -1) << "no current card yet";
    ASSERT_TRUE(m_base.SetCurCardByHandle(3));
    // The list is 1, 2, 3 and the current card is the last, so next wraps to 1 while previous is
    // simply 2.
    EXPECT_EQ(m_base.GetNextCardByHandle(), 1);
    EXPECT_EQ(m_base.GetPrevCardByHandle(), 2);
    EXPECT_EQ(m_base.GetCurCardHandle(), 3) << "navigation does not move the current card";
    ASSERT_TRUE(m_base.SetCurCardByHandle(1));
    EXPECT_EQ(m_base.GetPrevCardByHandle(), 3);
    // Selecting a card also makes the sub-chapter that holds it current.
    EXPECT_EQ(m_base.GetCurSubChapterHandle(), 11);
}

TEST_F(DataBaseTest, OneCardSubChapterStepsToItself)
{
    Fill();
    ASSERT_TRUE(AddCard(4, 10, 12, 200));
    ASSERT_TRUE(m_base.SetCurCardByHandle(4));
    EXPECT_EQ(m_base.GetCurSubChapterHandle(), 12);
    EXPECT_EQ(m_base.GetNextCardByHandle(), 4);
    EXPECT_EQ(m_base.GetPrevCardByHandle(), 4);
}

TEST_F(DataBaseTest, CardNotInItsSubChapterListCannotStep)
{
    Fill();
    // Adding the sub-chapter again empties its card list.
    ASSERT_TRUE(m_base.SetCurCardByHandle(2));
    m_base.AddSubChapter(10, 11, 101);
    // Card 2 is still selected, but the emptied list gives it no position to step from, so the
    // result is -1 and not a neighbour.
    EXPECT_EQ(m_base.GetNextCardByHandle(), -1);
    EXPECT_NE(Log().find("Erreur ( CDataBase \\ GetNextCardByHandle ) : Erreur sous-chapitre suivant introuvable !"),
              std::string::npos);
}

TEST_F(DataBaseTest, CardsNeedAnExistingChapterAndSubChapter)
{
    Fill();
    // Each of these two calls has one valid and one unknown handle, so neither the chapter nor the
    // sub-chapter alone is enough.
    EXPECT_FALSE(AddCard(5, 10, 99, 200));
    EXPECT_FALSE(AddCard(5, 99, 11, 200));
    EXPECT_FALSE(m_base.AddCard(5, nullptr));
    EXPECT_TRUE(AddCard(0, 99, 99, 200)) << "handle 0 is stored unattached";
    // Three cards from Fill() plus the one with handle 0; the refused calls for handle 5 stored
    // nothing.
    EXPECT_EQ(m_base.GetCardCount(), 4u);
    EXPECT_NE(Log().find("Erreur ( CDataBase \\ AddCard ) : Erreur chapitre introuvable !"), std::string::npos);
    EXPECT_NE(Log().find("Erreur ( CDataBase \\ AddCard ) : Erreur pointeur de fiche invalide !"), std::string::npos);
}

TEST_F(DataBaseTest, ChapterWithoutSubChaptersIsNotFoundByHandle)
{
    m_base.AddChapter(20, 100);
    EXPECT_EQ(m_base.GetChapterByHandle(20), nullptr);
    EXPECT_NE(Log().find("Erreur ( CDataBase \\ GetChapterByHandle ) : Erreur chapitre introuvable !"),
              std::string::npos);
    // The first sub-chapter makes the chapter findable by handle and becomes its current one, with
    // no selection call.
    m_base.AddSubChapter(20, 21, 101);
    ASSERT_NE(m_base.GetChapterByHandle(20), nullptr);
    EXPECT_EQ(m_base.GetChapterByHandle(20)->current, 21);
}

TEST_F(DataBaseTest, ChaptersByIndexAndNames)
{
    Fill();
    // This chapter has no sub-chapters, yet it can still be selected by position and counted by
    // index.
    m_base.AddChapter(30, 102);
    EXPECT_EQ(m_base.SetCurChapterByIndex(1), 30);
    EXPECT_EQ(m_base.SetCurChapterByIndex(2), -1) << "an index equal to the count is out of range";
    EXPECT_EQ(m_base.SetCurChapterByIndex(-1), -1);
    EXPECT_EQ(m_base.GetChapterIndex(30), 1);
    EXPECT_EQ(m_base.GetSubChapterIndex(10, 12), 1);
    EXPECT_EQ(m_base.GetSubChapterHandle(0, 1), 12);
    EXPECT_EQ(m_base.GetSubChapterHandle(0, 2), -1);
    EXPECT_STREQ(m_base.GetChapterName(10), "Animals");
    EXPECT_STREQ(m_base.GetSubChapterName(10, 12), "Fish");
    // Unknown handles yield null, not an empty string, so callers have to test the pointer. Handle
    // 11 below exists, but as a sub-chapter, so it is no chapter name either.
    EXPECT_EQ(m_base.GetSubChapterName(10, 13), nullptr);
    EXPECT_EQ(m_base.GetChapterName(11), nullptr);
}

TEST_F(DataBaseTest, CurrentSubChapterNeedsACurrentChapter)
{
    // Without a selection the sub-chapter handle is 0, whereas failed card steps and position
    // lookups give -1.
    EXPECT_EQ(m_base.GetCurSubChapterHandle(), 0);
    EXPECT_FALSE(m_base.SetCurSubChapterByHandle(0, 11));
    Fill();
    EXPECT_TRUE(m_base.SetCurSubChapterByHandle(0, 12));
    EXPECT_EQ(m_base.GetCurSubChapterHandle(), 12);
    EXPECT_FALSE(m_base.SetCurSubChapterByHandle(0, 99));
    EXPECT_FALSE(m_base.SetCurChapterByHandle(99));
    EXPECT_EQ(m_base.GetCurSubChapterHandle(), 0) << "a failed selection leaves no current chapter";
    const std::string log = Log();
    EXPECT_NE(log.find("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur iterateur de chapitre invalide !"),
              std::string::npos);
    EXPECT_NE(log.find("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur sous-chapitre invalide !"),
              std::string::npos);
}

TEST_F(DataBaseTest, ClearKeepsTheCurrentCardHandle)
{
    Fill();
    ASSERT_TRUE(m_base.SetCurCardByHandle(2));
    m_base.Clear();
    EXPECT_EQ(m_base.GetChapterCount(), 0u);
    EXPECT_EQ(m_base.GetCardCount(), 0u);
    // The remembered handle outlives its card: it still reads 2 although no card is stored, and
    // stepping from it fails.
    EXPECT_EQ(m_base.GetCurCardHandle(), 2);
    EXPECT_EQ(m_base.GetNextCardByHandle(), -1);
}

TEST_F(DataBaseTest, CreateRunsTheFillingScriptAndForgetsIt)
{
    // The install list and the script must be in place before the core is created, and the core
    // before the database runs the script.
    m_install.WriteData("INS/Install.ins", "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
                                           "AddFile(\"Txt\\demo.bin\",255,0)\nAddFile(\"Scp\\Base.scp\",255,0)\n");
    m_install.WriteData("Scp/Base.scp", "BASE = {}\nRAN = 0\nfunction BASE.Initialize() RAN = 1 end\n");
    ASSERT_TRUE(m_core.Create(Parameters()));
    // Puts content in first, so that the zero chapter count below can only come from Create()
    // emptying the base.
    Fill();
    m_base.SetCardLinked(1, false);
    ASSERT_TRUE(m_base.Create("Scp\\Base.scp"));
    EXPECT_EQ(m_base.GetChapterCount(), 0u) << "Create empties the database first";
    // Loading the script sets RAN to 0 and only BASE.Initialize() sets it to 1, so the assertion
    // holds only if Create() also called that function.
    EXPECT_EQ(m_core.GetScriptManager().ExecuteString("assert(RAN == 1)"), 0);
    EXPECT_FALSE(m_base.Create("Scp\\Missing.scp"));
    EXPECT_NE(Log().find("Erreur ( CDataBase \\ Create ) : Erreur création script !"), std::string::npos);
}

} // namespace
