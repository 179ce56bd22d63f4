// The print manager on a recording page of 2400 x 3400 device pixels: where a
// card's titles, body, picture, picture text and caption go in each of its
// forms, how the body is cut into pages, pictures and the printer's answers.
#include "framework/Log.h"
#include "tests/support/RecordingPrintTarget.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TwoColourJpeg.h"
#include "tools/PrintManager.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Platform::PrintOpenResult;
using Strings = std::vector<std::string>;

// Gives the manager two callbacks: an opener that hands it a recording page and a reader that
// serves pictures from a map in memory. A test sets the answers, runs a job, then compares the
// calls kept on m_page and the text of the log. m_manager is declared last, so it is destroyed
// first, while the members its callbacks use still exist.
class PrintManagerTest : public ::testing::Test {
protected:
    PrintManagerTest()
        : m_manager([this](const Platform::PrintSettings& settings, std::unique_ptr<Platform::CPrintTarget>& target) {
              // The settings are copied before the answer is decided, so a test can read what the
              // manager asked for even when the opening is refused.
              m_settings = settings;
              if (m_open != PrintOpenResult::kOk)
                  return m_open;
              auto page = std::make_unique<CRecordingPrintTarget>(2400, 3400);
              // The answer is copied into the page here, so a change to m_pictureAnswer takes
              // effect at the next opening, not on a page already handed out.
              page->pictureAnswer = m_pictureAnswer;
              // The pointer has to be taken before the move empties page. From then on the manager
              // owns the target, and m_page is valid just as long as the manager keeps it.
              m_page = page.get();
              target = std::move(page);
              return PrintOpenResult::kOk;
          })
    {
        // Robin is 4:3 and Wide is 10:1, so the two run into different limits of the layout. The
        // names, backslash included, are the exact keys the reader looks up.
        m_files["Pic\\Robin.jpg"] = TwoColourJpeg(640, 480, 0xC02020, 0x2020C0);
        m_files["Pic\\Wide.jpg"] = TwoColourJpeg(2000, 200, 0xC02020, 0x2020C0);
        m_files["Pic\\Broken.jpg"] = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
        m_manager.SetFileReader([this](const char* name, std::vector<uint8_t>& bytes) {
            const auto found = m_files.find(name);
            // An unknown name answers false and leaves bytes untouched; this plays the missing
            // file.
            if (found == m_files.end())
                return false;
            bytes = found->second;
            return true;
        });
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("report.log").c_str(), true, false);
    }
    // This body runs before the members are destroyed, so logging is already off when the manager
    // and the temporary folder go.
    ~PrintManagerTest() override { SetLoggingEnabled(false); }

    std::string Log() const { return m_folder.Read("report.log"); }

    // Keeps the two headings fixed. The title defaults to "Robin", which the tests of the log
    // messages expect to find quoted there.
    bool Card(const char* body, const char* pictureText, const char* caption, const char* picture,
              const char* title = "Robin")
    {
        return m_manager.PrintCard("Animals", "Birds", title, body, pictureText, caption, picture);
    }

    CTemporaryFolder m_folder;
    std::map<std::string, std::vector<uint8_t>> m_files;
    PrintOpenResult m_open = PrintOpenResult::kOk;
    bool m_pictureAnswer = true;
    Platform::PrintSettings m_settings;
    CRecordingPrintTarget* m_page = nullptr;
    CPrintManager m_manager;
};

}  // namespace

// W 2400, H 3400: margins 48 and 68; fonts 122, 95, 88, 68 and 47 high; the
// picture text grows in steps of 54.
TEST_F(PrintManagerTest, ACardWithTextAndPictureFillsOnePage)
{
    ASSERT_TRUE(Card("A small bird.", "Seen in the snow", "Photo", "Pic\\Robin.jpg"));
    // The whole list is compared, so the order counts too: the body is drawn before the picture
    // although it stands below it. The 4:3 picture is 1432 x 1074, centred at (2400 - 1432) / 2 =
    // 484. From its bottom at 1658 two rows of 54 lead to 1766, and a gap of 68 puts the body at
    // 1834.
    EXPECT_EQ(m_page->calls, (Strings{
                                 "BeginDocument PrintCard",
                                 "BeginPage",
                                 "Fill 0,0-2400,3400 FFFFFF",
                                 "Frame 0,0-2400,3400 000000",
                                 "Text centred 48,68-2352,190 h122 'Animals'",
                                 "Text centred 48,190-2352,292 h95 'Birds'",
                                 "Text left 48,428-2352,516 h88 'Robin'",
                                 "Text wrapped 48,1834-2352,3332 h68 'A small bird.'",
                                 "Picture 484,584-1916,1658 640x480",
                                 "Frame 484,584-1916,1658 000000",
                                 "Text wrapped 484,1658-1916,1712 h47 'Seen in the snow'",
                                 "Text left 484,1712-1916,1766 h47 'Photo'",
                                 "EndPage",
                                 "EndDocument",
                             }));
}

TEST_F(PrintManagerTest, EachFormOfACardPrintsItsParts)
{
    // The first part only: no picture, the body right under the title.
    ASSERT_TRUE(m_manager.PrintCard("Animals", "Birds", "Robin", "A small bird.", nullptr, nullptr, nullptr));
    // The title ends at 516 and a gap of 68 gives the body's top, 584. Its bottom, 3332, is the
    // page height less the margin of 68.
    EXPECT_EQ(m_page->Calls("Text"), (Strings{"Text centred 48,68-2352,190 h122 'Animals'",
                                              "Text centred 48,190-2352,292 h95 'Birds'",
                                              "Text left 48,428-2352,516 h88 'Robin'",
                                              "Text wrapped 48,584-2352,3332 h68 'A small bird.'"}));
    EXPECT_TRUE(m_page->Calls("Picture").empty());

    // The second part only: the picture block centred up and down, no titles.
    ASSERT_TRUE(m_manager.PrintCard(nullptr, nullptr, nullptr, nullptr, "Seen in the snow", "Photo", "Pic\\Robin.jpg"));
    // Between the margins the picture is 2304 wide and so 1728 high. With two text rows of 54 the
    // block is 1836 high, and (3400 - 1836) / 2 = 782 is its top.
    EXPECT_EQ(m_page->calls, (Strings{
                                 "BeginDocument PrintCard",
                                 "BeginPage",
                                 "Fill 0,0-2400,3400 FFFFFF",
                                 "Frame 0,0-2400,3400 000000",
                                 "Picture 48,782-2352,2510 640x480",
                                 "Frame 48,782-2352,2510 000000",
                                 "Text wrapped 48,2510-2352,2564 h47 'Seen in the snow'",
                                 "Text left 48,2564-2352,2618 h47 'Photo'",
                                 "EndPage",
                                 "EndDocument",
                             }));

    // Without the chapter title the card's title starts at the top margin.
    ASSERT_TRUE(m_manager.PrintCard(nullptr, nullptr, "Robin", "Body", nullptr, nullptr, nullptr));
    EXPECT_EQ(m_page->Calls("Text left"), Strings{"Text left 48,68-2352,156 h88 'Robin'"});

    // Neither the title and body nor the picture and caption: nothing to lay out.
    EXPECT_FALSE(m_manager.PrintCard("Animals", "Birds", "Robin", nullptr, "Text", nullptr, "Pic\\Robin.jpg"));
    // The refused card still opens and closes its document, but no page is begun.
    EXPECT_EQ(m_page->calls, (Strings{"BeginDocument PrintCard", "EndDocument"}));
}

TEST_F(PrintManagerTest, AWidePictureIsLimitedToTheMargins)
{
    ASSERT_TRUE(Card("Body", "", "Photo", "Pic\\Wide.jpg"));
    // The margins leave 2304 across, and 2304 x 200 / 2000 gives a height of 230, so the picture
    // runs from 584 to 814.
    EXPECT_EQ(m_page->Calls("Picture"), Strings{"Picture 48,584-2352,814 2000x200"});
    // An empty picture text takes no room: the caption follows the picture.
    EXPECT_EQ(m_page->Calls("Text left 48,814"), Strings{"Text left 48,814-2352,868 h47 'Photo'"});
}

TEST_F(PrintManagerTest, ThePictureTextGrowsUpToFourSteps)
{
    // 62 bytes a line beside a picture 1432 wide; lines 47 high.
    const struct {
        // A step of 54 is added while the wrapped lines do not fit. 100 bytes need two lines, 94
        // high, which fit in 108; 200 bytes need four, 188 high, which fit in 216. 2000 bytes
        // would need far more, but the height stops at four steps.
        size_t bytes;
        int32_t height;
    } kCases[] = {{10, 54}, {100, 108}, {150, 162}, {200, 216}, {2000, 216}};
    for (const auto& c : kCases) {
        std::string text;
        while (text.size() < c.bytes)
            text += "word ";
        // Cuts the last word if need be, so that the length is exactly the one in the table.
        text.resize(c.bytes);
        ASSERT_TRUE(Card("Body", text.c_str(), "Photo", "Pic\\Robin.jpg"));
        // The caption shows the height the text was given: it starts that far below the picture's
        // bottom at 1658 and is itself one step of 54 high.
        const std::string caption = "Text left 484," + std::to_string(1658 + c.height) + "-1916," +
                                    std::to_string(1658 + c.height + 54) + " h47 'Photo'";
        EXPECT_EQ(m_page->Calls("Text left 484"), Strings{caption}) << c.bytes;
    }
}

TEST_F(PrintManagerTest, ALongBodyRunsOnToFurtherPagesAndStopsAtTen)
{
    std::string body;
    // Each round adds a numbered word and a link in markup, such as "@7[link]", of which just
    // "link" should be printed. The numbers make it possible to see where the text begins on a
    // page.
    for (int i = 0; i < 2000; ++i)
        body += "word" + std::to_string(i) + " markup @" + std::to_string(i) + "[link] ";
    ASSERT_TRUE(Card(body.c_str(), nullptr, nullptr, nullptr));
    const Strings pages = m_page->Calls("BeginPage");
    EXPECT_EQ(pages.size(), 10u);
    const Strings bodies = m_page->Calls("Text wrapped");
    ASSERT_EQ(bodies.size(), 10u);
    // rfind with position 0 tests whether the string starts with the given text; the rest of the
    // page's text is left open. The first page's body starts below the title at 584, the second
    // one's at the top margin, 68.
    EXPECT_EQ(bodies[0].rfind("Text wrapped 48,584-2352,3332 h68 'word0 markup link word1", 0), 0u) << bodies[0];
    EXPECT_EQ(bodies[1].rfind("Text wrapped 48,68-2352,3332 h68 '", 0), 0u) << bodies[1];
    // The markup has to be gone from the later pages too, not just from the first.
    for (const std::string& text : bodies)
        EXPECT_EQ(text.find('@'), std::string::npos);
    // Running out of pages is reported in the log, but the card itself still counts as printed.
    EXPECT_NE(Log().find("CPrintManager \\ LayoutCard : Le texte de \"Robin\" dépasse 10 pages"), std::string::npos);
}

TEST_F(PrintManagerTest, ABodyWhoseFirstWordDoesNotFitIsLeftOut)
{
    // 60 empty lines of 68 take 4080, while the body has 3332 - 584 = 2748 on this page, so the
    // first word falls below the bottom margin.
    const std::string body = std::string(60, '\n') + "word after many empty lines";
    ASSERT_TRUE(Card(body.c_str(), nullptr, nullptr, nullptr));
    // The body is dropped with a log line, yet the job succeeds and the title is still printed.
    EXPECT_TRUE(m_page->Calls("Text wrapped").empty());
    EXPECT_EQ(m_page->Calls("Text left"), Strings{"Text left 48,428-2352,516 h88 'Robin'"});
    EXPECT_NE(Log().find("CPrintManager \\ LayoutCard : Le premier mot du texte de \"Robin\" ne tient pas"),
              std::string::npos);
}

TEST_F(PrintManagerTest, PicturesThatCannotBeReadFailTheCard)
{
    // A JPEG whose header claims 30000 x 30000 pixels.
    std::vector<uint8_t> huge = m_files["Pic\\Robin.jpg"];
    // The bound i + 8 keeps the furthest byte written below inside the file.
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            // In a JPEG the marker FF C0 is followed by two bytes of length and one of precision,
            // then the height and the width, high byte first. 0x75 and 0x30 together make 0x7530 =
            // 30000 for both. The first match is enough, hence the break.
            huge[i + 5] = huge[i + 7] = 0x75;
            huge[i + 6] = huge[i + 8] = 0x30;
            break;
        }
    m_files["Pic\\Huge.jpg"] = huge;
    for (const char* picture : {"Pic\\Missing.jpg", "Pic\\Broken.jpg", "Pic\\Huge.jpg"}) {
        EXPECT_FALSE(Card("Body", "Text", "Photo", picture)) << picture;
        // The picture is refused before a page is begun, so the body is not printed either, and
        // the document is still closed.
        EXPECT_EQ(m_page->calls, (Strings{"BeginDocument PrintCard", "EndDocument"})) << picture;
        EXPECT_FALSE(m_manager.PrintBitmap(picture)) << picture;
    }
    EXPECT_NE(Log().find("CPrintManager \\ LoadPictureBitmap : Image Pic\\Huge.jpg trop grande (30000 x 30000) !"),
              std::string::npos);
}

TEST_F(PrintManagerTest, AJpegPictureFillsThePageTheRightWayRound)
{
    ASSERT_TRUE(m_manager.PrintBitmap("Pic\\Robin.jpg"));
    // The full width of 2400 is used, with no margins, which makes the picture 1800 high; (3400 -
    // 1800) / 2 = 800 centres it up and down.
    EXPECT_EQ(m_page->calls, (Strings{"BeginDocument Jpeg", "BeginPage", "Picture 0,800-2400,2600 640x480",
                                      "EndPage", "EndDocument"}));
    m_pictureAnswer = false;
    EXPECT_FALSE(m_manager.PrintBitmap("Pic\\Robin.jpg")) << "the page refuses the picture";
    // The refusal changes the result of the job but not the calls: page and document are ended all
    // the same.
    EXPECT_EQ(m_page->calls, (Strings{"BeginDocument Jpeg", "BeginPage", "Picture 0,800-2400,2600 640x480",
                                      "EndPage", "EndDocument"}));
}

TEST_F(PrintManagerTest, GreyscalePicturesArePrintedInGrey)
{
    // The braces make a list holding one size, to be compared with the file sizes the page
    // recorded.
    const std::vector<size_t> kRobinFile = {m_files["Pic\\Robin.jpg"].size()};
    ASSERT_TRUE(m_manager.PrintBitmap("Pic\\Robin.jpg"));
    EXPECT_EQ(m_page->Calls("Picture"), Strings{"Picture 0,800-2400,2600 640x480"});
    EXPECT_EQ(m_page->jpegSizes, kRobinFile) << "in colour the page may keep the file";
    ASSERT_TRUE(Card("Body", "Text", "Photo", "Pic\\Robin.jpg"));
    EXPECT_EQ(m_page->jpegSizes, kRobinFile);
    // The setting reaches jobs started after it, and both the whole-page picture and the card obey
    // it. The rectangles stay the same as in colour.
    m_manager.SetGreyscale(true);
    ASSERT_TRUE(m_manager.PrintBitmap("Pic\\Robin.jpg"));
    EXPECT_EQ(m_page->Calls("Picture"), Strings{"Picture 0,800-2400,2600 640x480 grey"});
    EXPECT_TRUE(m_page->jpegSizes.empty()) << "grey pixels are not the file's";
    ASSERT_TRUE(Card("Body", "Text", "Photo", "Pic\\Robin.jpg"));
    EXPECT_EQ(m_page->Calls("Picture"), Strings{"Picture 484,584-1916,1658 640x480 grey"});
    EXPECT_TRUE(m_page->jpegSizes.empty());
}

TEST_F(PrintManagerTest, QualityChoosesThePrintersResolution)
{
    const struct {
        // For levels 0 to 3 the stored value is the level less 4, and reading adds the 4 back:
        // level 1 is stored as -3 and read as 1. The levels 7 and -1 fall outside and end up as
        // level 3.
        int32_t level;
        int32_t stored;
        int32_t read;
        int32_t dotsPerInch;
        int32_t printerQuality;
    } kCases[] = {{0, -4, 0, 600, 5}, {1, -3, 1, 300, 4}, {2, -2, 2, 150, 3},
                  {3, -1, 3, 75, 3},  {7, -1, 3, 75, 3},  {-1, -1, 3, 75, 3}};
    // Has to come before the loop, as it checks the value a new manager starts with.
    EXPECT_EQ(m_manager.GetQualityValue(), CPrintManager::kQualityMedium);
    for (const auto& c : kCases) {
        m_manager.SetQuality(c.level);
        EXPECT_EQ(m_manager.GetQualityValue(), c.stored) << c.level;
        EXPECT_EQ(m_manager.GetQuality(), c.read) << c.level;
        // The settings reach the opener when a printer is opened, so one is opened for each level
        // before m_settings is read.
        ASSERT_TRUE(m_manager.CreatePrinter());
        EXPECT_EQ(m_settings.dotsPerInch, c.dotsPerInch) << c.level;
        EXPECT_EQ(m_settings.quality, c.printerQuality) << c.level;
        EXPECT_FALSE(m_settings.greyOutput);
        EXPECT_FALSE(m_settings.landscape);
    }
}

TEST_F(PrintManagerTest, WithoutAPrinterEveryJobFailsWithItsLogLine)
{
    const struct {
        PrintOpenResult result;
        const char* line;
    } kCases[] = {
        {PrintOpenResult::kNoDefaultPrinter, "CPrintManager \\ CreatePrinter : Aucune imprimante par défaut !\n"},
        {PrintOpenResult::kCannotOpen,
         "CPrintManager \\ CreatePrinter : Impossible d'ouvrir l'imprimante par défaut !\n"},
        {PrintOpenResult::kNoProperties, "CPrintManager \\ CreatePrinter : Impossible de récupérer les propriétés de "
                                         "l'imprimante par défaut !\n"},
        {PrintOpenResult::kCannotSetOptions, "CPrintManager \\ CreatePrinter : Impossible de modifier les propriétés "
                                             "de l'imprimante par défaut !\n"},
    };
    // The log keeps growing through the loop. As the four messages differ, finding one still
    // proves that its own case wrote it.
    for (const auto& c : kCases) {
        m_open = c.result;
        EXPECT_FALSE(m_manager.CreatePrinter());
        EXPECT_FALSE(Card("Body", "Text", "Photo", "Pic\\Robin.jpg"));
        EXPECT_FALSE(m_manager.PrintChapter(1, true));
        EXPECT_FALSE(m_manager.PrintDatabase(true));
        EXPECT_FALSE(m_manager.PrintBitmap("Pic\\Robin.jpg"));
        EXPECT_FALSE(m_manager.PrintScreenshot());
        EXPECT_EQ(m_manager.GetTarget(), nullptr);
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
    }
    // The opener returns the failure before it makes a page, so m_page keeps its initial null.
    EXPECT_EQ(m_page, nullptr) << "no page was ever made";
}

TEST_F(PrintManagerTest, TheOpenPrinterStaysUntilDestroyed)
{
    ASSERT_TRUE(Card("Body", nullptr, nullptr, nullptr));
    // The target outlives the job that opened it. The comparison has to come before Reset, after
    // which the manager no longer holds the page.
    EXPECT_EQ(m_manager.GetTarget(), m_page);
    EXPECT_TRUE(m_manager.Reset());
    EXPECT_EQ(m_manager.GetTarget(), nullptr);
}
