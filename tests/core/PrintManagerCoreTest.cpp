// The print manager over the engine's own core: chapters and the whole
// encyclopedia come from the core's database, and the screenshot from the
// core's frame.
#include "tests/core/CoreFixture.h"

#include "framework/Log.h"
#include "tests/support/RecordingPrintTarget.h"
#include "tests/support/StringTableWriter.h"
#include "tools/PrintManager.h"

namespace {

using Strings = std::vector<std::string>;

// Fills a core's database with two chapters and four cards, and replaces the printer with a target
// that records its calls as text. The tests print through m_manager and then compare the recorded
// calls.
class PrintManagerCoreTest : public CoreTest {
protected:
    PrintManagerCoreTest()
        : m_core(MakeCore()),
          m_manager([this](const Platform::PrintSettings&, std::unique_ptr<Platform::CPrintTarget>& target) {
              auto page = std::make_unique<CRecordingPrintTarget>(2400, 3400);
              // The manager receives ownership and m_page just watches. It is null until a target
              // is first opened and is replaced at each opening, so read it after printing.
              m_page = page.get();
              target = std::move(page);
              return Platform::PrintOpenResult::kOk;
          })
    {
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("bin/report.log").c_str(), true, false);
        CStringTableWriter strings;
        const std::pair<uint32_t, const char*> kTexts[] = {
            {100, "Animals"}, {101, "Plants"}, {110, "Birds"}, {111, "Fish"},  {112, "Trees"},
            {200, "Robin"},   {201, "Wren"},   {202, "Carp"},  {203, "Oak"},   {300, "Body"},
        };
        for (const auto& [id, text] : kTexts)
            strings.Add(id, text);
        m_core.GetStringManager().Load(strings.Build());
        // Chapter 40 first, then 30; chapter 40's sub-chapter 42 is added
        // before 41.
        CDataBase& base = m_core.GetDataBase();
        base.AddChapter(40, 100);
        base.AddChapter(30, 101);
        base.AddSubChapter(40, 42, 111);
        base.AddSubChapter(40, 41, 110);
        base.AddSubChapter(30, 31, 112);
        // Card 7 is added before card 5, and Robin is expected before Wren: cards keep the order
        // they were added in, unlike sub-chapters, which are sorted by handle.
        AddCard(7, 40, 41, 200);
        AddCard(5, 40, 41, 201);
        AddCard(9, 40, 42, 202);
        AddCard(3, 30, 31, 203);
    }

    void AddCard(int32_t handle, int32_t chapter, int32_t subChapter, int32_t title)
    {
        CDataBase::Card card;
        card.chapter = chapter;
        card.subChapter = subChapter;
        card.title = title;
        // Every card shares string 300, "Body", as its text. No picture is set, which the test
        // with pictures relies on.
        card.text2 = 300;
        m_core.GetDataBase().AddCard(handle, &card);
    }

    // The titles drawn, in order.
    Strings Titles() const
    {
        Strings titles;
        // Headings and card titles are drawn centred or left, while bodies are wrapped and so left
        // out. The text is cut from the first quote on, which is why the expected titles keep
        // their quotes. A matching call without a quote would make substr throw.
        for (const std::string& call : m_page->calls)
            if (call.rfind("Text centred", 0) == 0 || call.rfind("Text left", 0) == 0)
                titles.push_back(call.substr(call.find('\'')));
        return titles;
    }

    CCore& m_core;
    CRecordingPrintTarget* m_page = nullptr;
    CPrintManager m_manager;
};

}  // namespace

TEST_F(PrintManagerCoreTest, AChapterPrintsItsSubChaptersInHandleOrderEachCardOnItsPage)
{
    ASSERT_TRUE(m_manager.PrintChapter(40, false));
    // Sub-chapter 41 comes before 42 although it was added later. The chapter and sub-chapter
    // titles appear on the first card of a sub-chapter, so Wren's page has just its own title.
    EXPECT_EQ(Titles(), (Strings{"'Animals'", "'Birds'", "'Robin'", "'Wren'", "'Animals'", "'Fish'", "'Carp'"}));
    EXPECT_EQ(m_page->Calls("BeginPage").size(), 3u);
    EXPECT_EQ(m_page->calls.front(), "BeginDocument PrintChapter");
    EXPECT_EQ(m_page->calls.back(), "EndDocument");
    EXPECT_EQ(m_page->Calls("Text wrapped").size(), 3u) << "every card's body";
}

TEST_F(PrintManagerCoreTest, TheEncyclopediaPrintsItsChaptersInTheirOrder)
{
    ASSERT_TRUE(m_manager.PrintDatabase(false));
    // Chapter 40 was added first and prints first, although 30 is the lower handle.
    EXPECT_EQ(Titles(), (Strings{"'Animals'", "'Birds'", "'Robin'", "'Wren'", "'Animals'", "'Fish'", "'Carp'",
                                 "'Plants'", "'Trees'", "'Oak'"}));
    EXPECT_EQ(m_page->Calls("BeginDocument"), Strings{"BeginDocument PrintDatabase"});
}

TEST_F(PrintManagerCoreTest, AnUnknownChapterPrintsNothing)
{
    EXPECT_FALSE(m_manager.PrintChapter(99, true));
    // The document is opened before the chapter is found to be missing, and it is still closed; no
    // page is begun.
    EXPECT_EQ(m_page->calls, (Strings{"BeginDocument PrintChapter", "EndDocument"}));
}

TEST_F(PrintManagerCoreTest, WithPicturesACardWithoutItsPictureFailsAloneAndTheChapterGoesOn)
{
    ASSERT_TRUE(m_manager.PrintChapter(30, true)) << "Oak names no picture file: its card is left out";
    // The missing picture is noticed before the page is begun, so no blank page is left behind.
    // The chapter still counts as printed.
    EXPECT_TRUE(m_page->Calls("BeginPage").empty());
}

TEST_F(PrintManagerCoreTest, TheScreenshotIsTheCoresFrameFittedToThePage)
{
    EXPECT_FALSE(m_manager.PrintScreenshot()) << "no frame before start-up";
    EXPECT_NE(Log().find("CPrintManager \\ PrintScreenshot : Fenêtre de taille nulle"), std::string::npos);
    // The frame surface exists once the core is created, so this must come before the pointer is
    // dereferenced below.
    ASSERT_TRUE(m_core.Create(Parameters())) << Log();
    const Ondrel::CSurface& frame = *m_core.GetFrameSurface();
    // The rectangle expected below holds for this ratio alone.
    ASSERT_EQ(frame.width * 3, frame.height * 4) << "a 4:3 frame";
    ASSERT_TRUE(m_manager.PrintScreenshot());
    // The frame is black before anything is drawn.
    const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height) + " grey";
    // On the 2400 by 3400 page, a 4:3 frame at full width is 2400 * 3 / 4 = 1800 high. Centring
    // leaves (3400 - 1800) / 2 = 800 above it, so it runs from 800 to 2600.
    EXPECT_EQ(m_page->calls, (Strings{"BeginDocument Screenshot", "BeginPage", "Picture 0,800-2400,2600 " + size,
                                      "Frame 0,800-2400,2600 000000", "EndPage", "EndDocument"}));
}
