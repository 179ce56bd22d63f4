// The gallery: the profile's list of unlocked media written by "GalleryAdd"
// and read by the screen "Galerie", opened through the game core's screen
// factory over a small install whose in-game interface is the game's: the
// grid's pages, the full-screen view, music, video and comics, and the way
// back to the menus.
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "game/AdventureInterface.h"
#include "game/ComicsInterface.h"
#include "game/GalleryInterface.h"
#include "game/GalleryManager.h"
#include "game/GalleryMedia.h"
#include "platform/Clock.h"
#include "sound/MusicManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/Subtitle.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/HnmTestMovies.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/TwoColourJpeg.h"
#include "tests/support/WindowFixture.h"
#include "ui/JpegItem.h"
#include "ui/MediaViewer2.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the gallery from the text of its list up to the screen that shows it. The first tests
// parse lines with no core at all. The fixture then builds an install with pictures, music, a
// movie and a comics, starts the core and selects a profile, whose Media.ini the tests write
// directly or through "GalleryAdd". Open reads that list into a page and updates it once; Press
// sets a widget's state, on which the page acts at its next update. Screens open and close through
// the command queue, so it has to run before the current interface is checked.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(GalleryMediaLine, KindsFieldsAndLimits)
{
    // The longest field accepted has 63 characters; 64 is the first length refused and 70 lies
    // clearly beyond.
    const std::string field63(63, 'f'), field64(64, 'f'), field70(70, 'f');
    // A line of 254 characters and one of 300 whose tail reads as a media
    // line of its own, were the line cut.
    const std::string line254 = "Picture a.jpg a.jpg 1" + std::string(254 - 21, ' ');
    // The opening words take 14 characters and the filler 240, so the tail begins right after
    // character 254, the longest length allowed. It adds 26 more to make 280, and spaces fill up
    // to 300. A reader that cut the line there would find a second, valid entry.
    const std::string line300 = "Picture a.jpg " + std::string(240, 'x') + " Sound Evil.ogg Evil.jpg 7" +
                                std::string(300 - 280, ' ');
    struct Case {
        std::string line;
        std::optional<int32_t> kind;  // none: no entry
        std::string file, picture;
        int32_t value;
    };
    // Kinds are matched in any case, and a missing or unreadable number gives -1. Runs of spaces,
    // tabs and a closing carriage return separate fields without making empty ones, and words
    // after the number are ignored. One space more than 254 characters is enough to refuse a line,
    // even though the fields in it are fine.
    const Case kCases[] = {
        {"Picture Pic\\a.jpg Pic\\ta.jpg 4", GalleryMedia::kPicture, "Pic\\a.jpg", "Pic\\ta.jpg", 4},
        {"PICTURE a b 1", GalleryMedia::kPicture, "a", "b", 1},
        {"video Vid\\m.hnm Pic\\m.jpg", GalleryMedia::kVideo, "Vid\\m.hnm", "Pic\\m.jpg", -1},
        {"SOUND Snd\\m.wav Pic\\s.jpg -5", GalleryMedia::kSound, "Snd\\m.wav", "Pic\\s.jpg", -5},
        {"bD Scp\\Comics\\c.scp Pic\\c.jpg 2", GalleryMedia::kComics, "Scp\\Comics\\c.scp", "Pic\\c.jpg", 2},
        {"Comics a b 3", GalleryMedia::kPicture, "a", "b", 3},          // an unknown word is a picture
        {"Picture a b x", GalleryMedia::kPicture, "a", "b", -1},        // no number
        {"Picture a", GalleryMedia::kPicture, "a", "", -1},             // no picture
        {"\tPicture  a   b  9 extra\r", GalleryMedia::kPicture, "a", "b", 9},
        {"Picture " + field63 + " " + field63, GalleryMedia::kPicture, field63, field63, -1},
        {"Picture " + field64 + " b", std::nullopt, "", "", 0},
        {"Picture a " + field70 + " 1", std::nullopt, "", "", 0},
        {line254, GalleryMedia::kPicture, "a.jpg", "a.jpg", 1},
        {line254 + " ", std::nullopt, "", "", 0},
        {line300, std::nullopt, "", "", 0},
        {"", std::nullopt, "", "", 0},
        {"   \r", std::nullopt, "", "", 0},
    };
    for (const Case& c : kCases) {
        const std::optional<GalleryMedia> media = GalleryMedia::Read(c.line);
        // Has to stop the test on a mismatch, because the expected kind is read through its
        // optional below.
        ASSERT_EQ(media.has_value(), c.kind.has_value()) << c.line;
        if (!media)
            continue;
        EXPECT_EQ(media->kind, *c.kind) << c.line;
        EXPECT_EQ(media->file, c.file) << c.line;
        EXPECT_EQ(media->picture, c.picture) << c.line;
        EXPECT_EQ(media->value, c.value) << c.line;
    }
}

TEST(GalleryMediaLine, LinesEndWithALineFeedWithOrWithoutCarriageReturn)
{
    using Lines = std::vector<std::string>;
    // The last line feed closes its line and does not open an empty one after it, so two lines
    // come back here, not three.
    EXPECT_EQ(GalleryMedia::SplitLines("a b\r\nc d\r\n"), (Lines{"a b", "c d"}));
    EXPECT_EQ(GalleryMedia::SplitLines("a b\nc d"), (Lines{"a b", "c d"}));
    // Empty lines in the middle are kept, and a carriage return before the line feed does not
    // count as content.
    EXPECT_EQ(GalleryMedia::SplitLines("\n\r\nx"), (Lines{"", "", "x"}));
    EXPECT_EQ(GalleryMedia::SplitLines(""), Lines{});
}

class GalleryTest : public ::testing::Test {
protected:
    GalleryTest()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        s_clock = 1000000;
        // Milliseconds times 1000000 gives the nanoseconds of the time source, so time moves just
        // when Tick adds to the clock.
        Platform::SetTimeSource([] { return s_clock * 1000000; });
        // The install list is built from these names. They use backslashes, while the files are
        // written below with slashes.
        std::vector<std::string> files = {
            "Scp\\Global.scp",     "Scp\\Interface.scp", "Txt\\demo.bin",  "Scp\\Interface\\GalleryManager.scp",
            "SPR\\I_galerie_planches.SPR", "Snd\\Music.wav", "WAV\\Back.wav", "Vid\\Movie.hnm", "txt\\Movie.srt",
            "Scp\\Interface\\Comics.scp", "Scp\\Interface\\ComicsInterface.scp", "Scp\\Comics\\Strip.scp",
            "Spr\\Strip.spr", "Scp\\Interface\\Menus.scp", "Scp\\Interface\\MenusInterface.scp",
            "Jpg\\Back.jpg", "Scp\\Interface\\GalleryManagerInterface.scp"};
        // One frame sprite for each of the nine cells of a page, numbered from 1 although cells
        // count from 0.
        for (int k = 1; k <= 9; ++k)
            files.push_back("Spr\\Galerie_cadre_0" + std::to_string(k) + ".SPR");
        for (const char* arrow : {"G_01", "G_02", "D_01", "D_02"})
            files.push_back(std::string("Spr\\I_galerie_fleche_") + arrow + ".SPR");
        // Twenty pictures cover the longest list the page tests write, 18 entries, each with a
        // file of its own.
        for (int k = 0; k < 20; ++k)
            files.push_back("Pic\\" + std::to_string(k) + ".jpg");
        std::string list;
        for (const std::string& file : files)
            list += "AddFile(\"" + file + "\",255,0)\n";
        m_install.WriteData("INS/Install.ins", list);
        m_install.WriteData("Scp/Interface/GalleryManager.scp",
                            "GALLERYMANAGER = {}\nfunction GALLERYMANAGER.Initialize() return 1 end\n");
        m_install.WriteData("Scp/Interface/GalleryManagerInterface.scp",
                            "GALLERYMANAGERINTERFACE = {}\nfunction GALLERYMANAGERINTERFACE.Initialize() return 1 end\n");
        for (const char* name : {"Comics", "ComicsInterface", "Menus", "MenusInterface"}) {
            // The table a script has to define is its file name in capitals, so Comics.scp defines
            // COMICS. The cast to unsigned char is needed because toupper is undefined for
            // negative values.
            const std::string table = [&] {
                std::string upper = name;
                for (char& c : upper)
                    c = char(std::toupper(static_cast<unsigned char>(c)));
                return upper;
            }();
            m_install.WriteData(std::string("Scp/Interface/") + name + ".scp",
                                table + " = {}\nfunction " + table + ".Initialize() return 1 end\nfunction " + table +
                                    ".UnInitialize() end\n");
        }
        // The comics names its sprite through a command. The doubled escapes leave two backslashes
        // in the Lua source and so one in the path. No frame time is set, so the comics stays open
        // until a test closes it.
        m_install.WriteData("Scp/Comics/Strip.scp", "SendCommand(\"SetComicsName\", \"Spr\\\\Strip.spr\")\n");
        CSpriteWriter strip = CSpriteWriter::Sprite();
        strip.AddFrame(SpriteImage::Filled(64, 48, 0xFF204060), 0, 0);
        m_install.WriteData("Spr/Strip.spr", Bytes(strip.Build()));
        // Frames of two images (normal, under the pointer), the back sprite and arrows of one.
        CSpriteWriter frame = CSpriteWriter::Sprite();
        frame.AddFrame(SpriteImage::Filled(16, 16, 0xFF808080), 0, 0);
        frame.AddFrame(SpriteImage::Filled(16, 16, 0xFFFFFFFF), 0, 0);
        for (int k = 1; k <= 9; ++k)
            m_install.WriteData("Spr/Galerie_cadre_0" + std::to_string(k) + ".SPR", Bytes(frame.Build()));
        CSpriteWriter one = CSpriteWriter::Sprite();
        one.AddFrame(SpriteImage::Filled(8, 8, 0xFF102030), 0, 0);
        m_install.WriteData("SPR/I_galerie_planches.SPR", Bytes(one.Build()));
        for (const char* arrow : {"G_01", "G_02", "D_01", "D_02"})
            m_install.WriteData(std::string("Spr/I_galerie_fleche_") + arrow + ".SPR", Bytes(one.Build()));
        for (int k = 0; k < 20; ++k)
            m_install.WriteData("Pic/" + std::to_string(k) + ".jpg",
                                Bytes(TwoColourJpeg(32, 24, 0x101010u * uint32_t(k % 8), 0xFF0000)));
        m_install.WriteData("Jpg/Back.jpg", Bytes(TwoColourJpeg(32, 24, 0x000080, 0x008000)));
        // One second of silence, 22050 samples of two bytes, used for both the music and the
        // button's sound.
        const std::vector<uint8_t> pcm(22050 * 2, 0);
        m_install.WriteData("Snd/Music.wav", Bytes(MakeWav(1, 22050, 16, pcm)));
        m_install.WriteData("WAV/Back.wav", Bytes(MakeWav(1, 22050, 16, pcm)));
        HnmTestMovie movie;
        movie.frames = 50;
        m_install.WriteData("Vid/Movie.hnm", Bytes(MakeHnmTestMovie(movie)));
        // Shares the movie's base name, Movie, with another folder and extension; the video test
        // expects these subtitles without naming the file anywhere.
        m_install.WriteData("txt/Movie.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");

        EXPECT_TRUE(m_install.StartGameCore(std::make_unique<CAdventureInterface>(1024, 768), m_core));
        m_hud = dynamic_cast<CAdventureInterface*>(m_core->GetMainInterface());
        // The list lies in the profile's folder, so a profile has to be chosen before "GalleryAdd"
        // or the screen can find it.
        EXPECT_TRUE(m_core->SetProfile("Profile1"));
    }
    ~GalleryTest() override
    {
        // Drops the core before m_install is destroyed and then resets what the process shares,
        // here including the mouse buttons, so the next test starts from the same state.
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        Platform::SetTimeSource({});
        GetMouse().SetButtons(0);
        CComicsInterface::SetCenterMouseAfterComics(true);
    }

    std::string ListFile() const { return m_install.Folder().File("Users/Profile1/Media.ini"); }
    std::string List() const { return m_install.Folder().Read("Users/Profile1/Media.ini"); }
    // Replaces the whole file without going through the game, which lets a test set up line ends
    // and lengths that "GalleryAdd" would refuse.
    void WriteList(const std::string& text) const { m_install.Folder().Write("Users/Profile1/Media.ini", text); }
    // A list of count pictures.
    void WritePictures(int count) const
    {
        // File name and value both carry the entry's index, so the picture a cell shows tells
        // which entry it stands for.
        std::string text;
        for (int k = 0; k < count; ++k)
            text += "Picture Pic\\" + std::to_string(k) + ".jpg Pic\\" + std::to_string(k) + ".jpg " +
                    std::to_string(k) + "\n";
        WriteList(text);
    }
    CGalleryInterface* Open()
    {
        // Fails early when the factory gives no gallery. Otherwise the queue opens the page, and a
        // null m_page afterwards means that it could not be made.
        if (!dynamic_cast<CGalleryManager*>(m_core->CreateInterface("Galerie")))
            return nullptr;
        m_core->RunCommandQueue();
        m_page = dynamic_cast<CGalleryInterface*>(m_core->GetInterface());
        // The first update runs here, so tests see cells and arrows already set for the first
        // page.
        if (m_page)
            Tick();
        return m_page;
    }
    // One page update; a fresh left click with click.
    void Tick(bool click = false)
    {
        // Each update moves time by 20 ms. The button is down now and up in the last state, which
        // makes a fresh click, and is released at the end. It uses m_page without a check, so Open
        // has to have succeeded first.
        s_clock += 20;
        m_core->GetMouseButtons()[0] = click ? 1 : 0;
        m_core->GetLastMouseButtons()[0] = 0;
        m_page->Update(int32_t(m_core->GetTime()));
        m_core->GetMouseButtons()[0] = 0;
    }
    void Press(CWidget* widget)
    {
        // Puts the click into the page as a widget state without moving the pointer. Nothing
        // follows from it until the update, and a widget that is disabled can be pressed this way
        // too.
        m_page->SetItemState(widget, CInterface::kClic, 1);
        Tick();
    }
    int VisibleCells() const
    {
        int shown = 0;
        // A cell counts when it is visible and holds an item, so the empty cells of a short last
        // page are left out.
        for (int k = 0; k < CGalleryInterface::kCells; ++k)
            shown += m_page->GetCell(k)->IsVisible() && m_page->GetCell(k)->GetItem() ? 1 : 0;
        return shown;
    }
    std::string CellPicture(int cell) const
    {
        // Gives an empty string for a cell without an item or with an item of another type, so a
        // comparison fails instead of crashing.
        const auto* picture = dynamic_cast<const CJpegItem*>(m_page->GetCell(cell)->GetItem());
        return picture ? picture->GetFile() : "";
    }
    std::string Log() const { return m_install.Folder().Read("bin/report.log"); }

    static inline uint64_t s_clock = 0;
    CCoreInstall m_install;
    CAdventureCore* m_core = nullptr;
    CAdventureInterface* m_hud = nullptr;
    // Borrowed from the core and set again by each Open that gets past the factory.
    CGalleryInterface* m_page = nullptr;
};

TEST_F(GalleryTest, GalleryAddWritesALineOnceComparedWithItsCase)
{
    struct Step {
        const char* line;
        const char* answer;
        const char* list;
    };
    // A line already there answers "1" and leaves the list as it was. The whole text is compared,
    // so another case or one space at the end makes a new line, even where the fields would read
    // the same.
    const Step kSteps[] = {
        {"Picture Pic\\1.jpg Pic\\1.jpg 1", "1", "Picture Pic\\1.jpg Pic\\1.jpg 1\n"},
        {"Picture Pic\\1.jpg Pic\\1.jpg 1", "1", "Picture Pic\\1.jpg Pic\\1.jpg 1\n"},
        {"picture pic\\1.jpg Pic\\1.jpg 1", "1", "Picture Pic\\1.jpg Pic\\1.jpg 1\npicture pic\\1.jpg Pic\\1.jpg 1\n"},
        {"Picture Pic\\1.jpg Pic\\1.jpg 1 ", "1",
         "Picture Pic\\1.jpg Pic\\1.jpg 1\npicture pic\\1.jpg Pic\\1.jpg 1\nPicture Pic\\1.jpg Pic\\1.jpg 1 \n"},
    };
    for (const Step& s : kSteps) {
        EXPECT_EQ(m_core->ExecuteCommand("GalleryAdd", s.line), s.answer) << s.line;
        EXPECT_EQ(List(), s.list) << s.line;
    }
    // Lines that would not stay one line of the list are refused.
    for (const char* line : {"", "Picture a b\nSound c d", "Picture a b\r"})
        EXPECT_EQ(m_core->ExecuteCommand("GalleryAdd", line), "0") << line;
    // The refused lines changed nothing: the list is still the one after the last step.
    EXPECT_EQ(List(), kSteps[3].list);
}

TEST_F(GalleryTest, AListWithCarriageReturnsOrWithoutItsLastLineEndReadsTheSame)
{
    WriteList("Picture Pic\\1.jpg Pic\\1.jpg 1\r\nVideo Vid\\Movie.hnm Pic\\2.jpg\r\n");
    // The stored line ends with a carriage return and the given one does not, yet they count as
    // equal. No second copy is added and the file keeps its own line ends.
    EXPECT_EQ(m_core->ExecuteCommand("GalleryAdd", "Video Vid\\Movie.hnm Pic\\2.jpg"), "1");
    EXPECT_EQ(List(), "Picture Pic\\1.jpg Pic\\1.jpg 1\r\nVideo Vid\\Movie.hnm Pic\\2.jpg\r\n") << "already there";
    WriteList("Picture Pic\\1.jpg Pic\\1.jpg 1");
    EXPECT_EQ(m_core->ExecuteCommand("GalleryAdd", "Sound Snd\\Music.wav Pic\\3.jpg"), "1");
    // A line feed was put after the old last line before the new one was added; without it both
    // would have run into one.
    EXPECT_EQ(List(), "Picture Pic\\1.jpg Pic\\1.jpg 1\nSound Snd\\Music.wav Pic\\3.jpg\n");
    // Written afresh to check the reading side: a carriage return left on the second line would
    // spoil its picture name.
    WriteList("Picture Pic\\1.jpg Pic\\1.jpg 1\r\nVideo Vid\\Movie.hnm Pic\\2.jpg\r\n");
    ASSERT_NE(Open(), nullptr) << Log();
    ASSERT_EQ(m_page->GetMedia().size(), 2u);
    EXPECT_EQ(m_page->GetMedia()[1].kind, GalleryMedia::kVideo);
    EXPECT_EQ(m_page->GetMedia()[1].picture, "Pic\\2.jpg");
    EXPECT_EQ(m_page->GetMedia()[1].value, -1);
}

TEST_F(GalleryTest, LongLinesAndFieldsAreSkippedWholeWithALogLine)
{
    // Logging has to be on before the page opens, since the messages checked below are written
    // while the list is read.
    SetLoggingEnabled(true);
    const std::string tail = " Sound Evil.ogg Evil.jpg 7";
    // The second line has 294 characters and is over the limit as a whole; the third is short
    // enough but has a field of 70. The empty line makes no entry either. That leaves the first
    // and the last, which shows that reading goes on after a bad line.
    WriteList("Picture Pic\\0.jpg Pic\\0.jpg 0\n"
              "Picture Pic\\1.jpg " + std::string(250, 'x') + tail + "\n"
              "Picture " + std::string(70, 'y') + " Pic\\1.jpg 1\n"
              "\n"
              "Bd Scp\\Comics\\Strip.scp Pic\\2.jpg 2\n");
    ASSERT_NE(Open(), nullptr) << Log();
    ASSERT_EQ(m_page->GetMedia().size(), 2u);
    EXPECT_EQ(m_page->GetMedia()[0].file, "Pic\\0.jpg");
    EXPECT_EQ(m_page->GetMedia()[1].kind, GalleryMedia::kComics);
    EXPECT_NE(Log().find("ligne trop longue"), std::string::npos) << Log();
    EXPECT_NE(Log().find("nom de fichier trop long"), std::string::npos) << Log();
}

TEST_F(GalleryTest, AListLargerThanAnyGameMakesIsNeitherReadNorGrown)
{
    SetLoggingEnabled(true);
    std::string large;
    // Stops at the first size above the limit, so the list is too large by 30 characters at most,
    // the length of one line.
    while (large.size() <= GalleryMedia::kLargestList)
        large += "Picture Pic\\1.jpg Pic\\1.jpg 1\n";
    WriteList(large);
    // The addition is refused with "0" and the file keeps its size, so a list that is too large
    // does not grow further.
    EXPECT_EQ(m_core->ExecuteCommand("GalleryAdd", "Picture Pic\\2.jpg Pic\\2.jpg 2"), "0");
    EXPECT_EQ(List().size(), large.size());
    ASSERT_NE(Open(), nullptr) << Log();
    // The screen still opens, with no entries, instead of failing or showing part of the list.
    EXPECT_TRUE(m_page->GetMedia().empty());
    EXPECT_NE(Log().find("liste des médias trop grande"), std::string::npos);
}

TEST_F(GalleryTest, NineThumbnailsAPageAndTheArrowsFollowThePages)
{
    struct Case {
        int entries;
        int firstPageCells;
        bool furtherOnFirst;
        int lastPage;
        int lastPageCells;
    };
    // The last page is (entries - 1) / 9: 18 entries end on page 1 with 9 cells, and 10 on page 1
    // with a single cell. Exactly 9 must not produce an empty second page, and an empty list stays
    // on page 0.
    const Case kCases[] = {{18, 9, true, 1, 9}, {9, 9, false, 0, 9}, {10, 9, true, 1, 1}, {0, 0, false, 0, 0}};
    for (const Case& c : kCases) {
        WritePictures(c.entries);
        ASSERT_NE(Open(), nullptr) << Log();
        EXPECT_EQ(VisibleCells(), c.firstPageCells) << c.entries;
        EXPECT_EQ(m_page->GetArrow(CGalleryInterface::kNext)->IsEnabled(), c.furtherOnFirst) << c.entries;
        EXPECT_EQ(m_page->GetArrow(CGalleryInterface::kEnd)->IsEnabled(), c.furtherOnFirst) << c.entries;
        // Start and Previous stay enabled on the first page, unlike Next and End, which go off on
        // the last.
        EXPECT_TRUE(m_page->GetArrow(CGalleryInterface::kStart)->IsEnabled());
        EXPECT_TRUE(m_page->GetArrow(CGalleryInterface::kPrevious)->IsEnabled());
        // One press is enough to reach the last page because no case has more than two.
        Press(m_page->GetArrow(CGalleryInterface::kNext));
        EXPECT_EQ(m_page->GetPageIndex(), c.lastPage) << c.entries;
        Press(m_page->GetArrow(CGalleryInterface::kNext));
        EXPECT_EQ(m_page->GetPageIndex(), c.lastPage) << c.entries << ": Next on the last page does nothing";
        EXPECT_EQ(VisibleCells(), c.lastPageCells) << c.entries;
        EXPECT_FALSE(m_page->GetArrow(CGalleryInterface::kNext)->IsEnabled()) << c.entries;
        EXPECT_FALSE(m_page->GetArrow(CGalleryInterface::kEnd)->IsEnabled()) << c.entries;
        // With no entries the first cell has no picture to compare. Otherwise it shows entry 9
        // times the page, such as 9.jpg on page 1.
        if (c.lastPageCells > 0) {
            EXPECT_EQ(CellPicture(0), "Pic\\" + std::to_string(9 * c.lastPage) + ".jpg") << c.entries;
        }
        Press(m_page->GetArrow(CGalleryInterface::kStart));
        EXPECT_EQ(m_page->GetPageIndex(), 0);
        Press(m_page->GetArrow(CGalleryInterface::kEnd));
        EXPECT_EQ(m_page->GetPageIndex(), c.lastPage);
        // Goes from page 1 back to 0; where the last page is already 0 it stays there and does not
        // turn negative.
        Press(m_page->GetArrow(CGalleryInterface::kPrevious));
        EXPECT_EQ(m_page->GetPageIndex(), 0);
        // The next case writes another list, so the screen is closed here and opened anew to read
        // it.
        m_core->CloseScreen();
        m_core->RunCommandQueue();
        EXPECT_EQ(m_core->GetInterface(), m_hud) << "closed";
    }
}

TEST_F(GalleryTest, TheFullScreenArrowsFollowTheSelection)
{
    WritePictures(18);
    ASSERT_NE(Open(), nullptr) << Log();
    EXPECT_EQ(m_page->GetSelected(), -1);
    Press(m_page->GetArrow(CGalleryInterface::kNext));
    // On the second page, cell 4 stands for entry 9 + 4 = 13, so the page has to be added to the
    // cell's number.
    Press(m_page->GetCell(4));
    ASSERT_FALSE(m_page->IsGridMode());
    EXPECT_EQ(m_page->GetSelected(), 13);
    EXPECT_TRUE(m_page->GetFullScreen()->IsVisible());
    EXPECT_EQ(VisibleCells(), 0);
    const auto shown = [this] {
        const auto* picture = dynamic_cast<const CJpegItem*>(m_page->GetFullScreen()->GetItem());
        return picture ? picture->GetFile() : std::string();
    };
    EXPECT_EQ(shown(), "Pic\\13.jpg");
    // Hidden widgets take no pointer: the view is under it, over the cells.
    const float cellX = (101.0f + 128.0f) / 1024.0f, cellY = (19.0f + 96.0f) / 768.0f;
    // The position is given as fractions of a 1024 by 768 screen and lies at pixel 229, 115,
    // inside the first cell. The same point is tested again in grid mode.
    EXPECT_EQ(m_page->GetRoot()->HitTest(cellX, cellY), m_page->GetFullScreen());
    struct Step {
        int arrow, selected, page;
        bool further;
    };
    // In full screen the arrows move by one entry instead of a page, and the page is the selection
    // divided by nine: 14 and 17 lie on page 1, 1 on page 0. Both ends hold: Next stays at 17 and
    // Previous at 0. Next is enabled as long as the selection is below 17.
    const Step kSteps[] = {
        {CGalleryInterface::kNext, 14, 1, true},     {CGalleryInterface::kEnd, 17, 1, false},
        {CGalleryInterface::kNext, 17, 1, false},    {CGalleryInterface::kStart, 0, 0, true},
        {CGalleryInterface::kPrevious, 0, 0, true},  {CGalleryInterface::kNext, 1, 0, true},
    };
    for (const Step& s : kSteps) {
        Press(m_page->GetArrow(s.arrow));
        EXPECT_EQ(m_page->GetSelected(), s.selected) << s.arrow;
        EXPECT_EQ(m_page->GetPageIndex(), s.page) << s.arrow;
        EXPECT_EQ(m_page->GetArrow(CGalleryInterface::kNext)->IsEnabled(), s.further) << s.arrow;
        EXPECT_EQ(shown(), "Pic\\" + std::to_string(s.selected) + ".jpg") << s.arrow;
    }
    // A press on the view goes back to the grid, on the selection's page.
    Press(m_page->GetFullScreen());
    // The selection was 1 by then, so the grid returns on page 0 and not on page 1, where the view
    // was opened.
    EXPECT_TRUE(m_page->IsGridMode());
    EXPECT_EQ(VisibleCells(), 9);
    EXPECT_FALSE(m_page->GetFullScreen()->IsVisible());
    EXPECT_EQ(m_page->GetRoot()->HitTest(cellX, cellY), m_page->GetCell(0)) << "not its hidden frame";
}

TEST_F(GalleryTest, TheCursorAndTheCellsFramesFollowThePointer)
{
    WritePictures(2);
    ASSERT_NE(Open(), nullptr) << Log();
    struct Step {
        CWidget* widget;
        int32_t event;
        int32_t cursor;
        int32_t frame;  // the first cell's frame image
    };
    // Built after Open, because the widgets belong to the page. Entering the view changes the
    // cursor but leaves the first cell's frame at image 0, so the highlight follows the cell
    // alone.
    const Step kSteps[] = {
        {m_page->GetCell(0), CInterface::kEnter, CGalleryInterface::kCursorCell, 1},
        {m_page->GetCell(0), CInterface::kLeave, CGalleryInterface::kCursorNormal, 0},
        {m_page->GetFullScreen(), CInterface::kEnter, CGalleryInterface::kCursorView, 0},
        {m_page->GetFullScreen(), CInterface::kLeave, CGalleryInterface::kCursorNormal, 0},
    };
    for (const Step& s : kSteps) {
        // The state is noted first; cursor and frame image are checked after the update that
        // follows.
        m_page->SetItemState(s.widget, s.event, 0);
        Tick();
        EXPECT_EQ(m_page->GetCursorIndex(), s.cursor) << s.widget->GetName() << " " << s.event;
        EXPECT_EQ(m_page->GetFrameSprite(0)->GetCurrentFrame(), s.frame) << s.widget->GetName() << " " << s.event;
    }
}

TEST_F(GalleryTest, FixedModeAndScreenModeWords)
{
    SetLoggingEnabled(true);
    WritePictures(3);
    ASSERT_NE(Open(), nullptr) << Log();
    // No media chosen yet: the full-screen view is refused.
    m_page->ExecuteCommand("setscreenmode", "0");
    // Screen mode words take effect at the next update, so each check of the mode comes after a
    // Tick.
    Tick();
    EXPECT_TRUE(m_page->IsGridMode());
    EXPECT_NE(Log().find("aucun média choisi"), std::string::npos);
    // Without an argument the word switches fixed mode on, as "1" does; "0" switches it off.
    m_page->ExecuteCommand("FixScreenMode", nullptr);
    EXPECT_TRUE(m_page->IsFixedMode());
    Press(m_page->GetCell(1));
    EXPECT_TRUE(m_page->IsGridMode()) << "fixed: a picture press does nothing";
    // The press must not leave a selection behind either, or a later change to the full-screen
    // view would be allowed by it.
    EXPECT_EQ(m_page->GetSelected(), -1);
    m_page->ExecuteCommand("FixScreenMode", "0");
    EXPECT_FALSE(m_page->IsFixedMode());
    Press(m_page->GetCell(1));
    ASSERT_FALSE(m_page->IsGridMode());
    m_page->ExecuteCommand("FixScreenMode", "1");
    Press(m_page->GetFullScreen());
    EXPECT_FALSE(m_page->IsGridMode()) << "fixed: the view stays";
    m_page->ExecuteCommand("SetScreenMode", "0");
    Tick();
    // In fixed mode the view is shown with its item disabled.
    EXPECT_FALSE(m_page->GetFullScreen()->GetItem()->IsEnabled()) << "shown in fixed mode";
    // Fixed mode holds back presses on pictures, not this word: the grid comes back while the mode
    // is still on.
    m_page->ExecuteCommand("SetScreenMode", "1");
    Tick();
    EXPECT_TRUE(m_page->IsGridMode());
    m_page->ExecuteCommand("SetScreenMode", "0");
    Tick();
    EXPECT_FALSE(m_page->IsGridMode()) << "with a media chosen";
    // Gives no answer but adds the entry to the open page's list, which grows from 3 to 4.
    EXPECT_EQ(m_page->ExecuteCommand("AddMedia", "Picture Pic\\5.jpg Pic\\5.jpg"), std::nullopt);
    EXPECT_EQ(m_page->GetMedia().size(), 4u);
    m_page->ExecuteCommand("SetBackground", "Jpg\\Back.jpg");
    ASSERT_NE(m_page->GetBackground(), nullptr);
    // The background is also registered as a global item under this name, and both ways have to
    // lead to the same object.
    EXPECT_EQ(m_core->FindGlobalItem("JPG_CanonFOND"), m_page->GetBackground());
}

TEST_F(GalleryTest, AMusicCellPlaysOverTheGridAndTheBackButtonResumesTheGameMusic)
{
    WriteList("Picture Pic\\0.jpg Pic\\0.jpg\nSound Snd\\Music.wav Pic\\1.jpg\n");
    // The game's music has to be playing before the gallery opens, so that the pause and the later
    // return can both be seen.
    m_core->GetMusicManager()->Playmusic("Snd\\Music.wav", 100);
    ASSERT_EQ(m_core->GetMusicManager()->GetState(), CMusicManager::kPlaying);
    // Nothing in this install's scripts makes the button's sound, so it is created here under the
    // name checked after the press.
    ASSERT_TRUE(m_hud->GetSoundManager()->CreateSound("MI_SndBack", "WAV\\Back.wav", 1, false, true));
    ASSERT_NE(Open(), nullptr) << Log();
    EXPECT_TRUE(m_core->GetMusicManager()->IsPaused());
    EXPECT_EQ(m_page->GetCell(1)->GetTextId(), 5924);
    EXPECT_EQ(m_page->GetCell(0)->GetTextId(), -1);
    // A sound entry plays in the page's own sound manager under the name "Musique" and does not
    // change to the full-screen view, so both cells stay visible.
    Press(m_page->GetCell(1));
    EXPECT_TRUE(m_page->IsGridMode());
    EXPECT_EQ(VisibleCells(), 2);
    EXPECT_TRUE(m_page->GetSoundManager()->IsSndPlaying("Musique"));

    // The button belongs to the HUD, but its press is given to the gallery page, which handles the
    // way back.
    Press(m_hud->GetBackToGame());
    EXPECT_TRUE(m_hud->GetSoundManager()->IsSndPlaying("MI_SndBack"));
    EXPECT_EQ(m_core->GetMusicManager()->GetState(), CMusicManager::kPlaying);
    // The way back goes through the command queue, which is run twice before the menus are looked
    // for.
    m_core->RunCommandQueue();
    m_core->RunCommandQueue();
    auto* menus = dynamic_cast<CMediaViewer2*>(m_core->GetCurScreen());
    ASSERT_NE(menus, nullptr) << "Menus opens";
    EXPECT_EQ(menus->GetInterfaceScriptFile(), "SCP\\Interface\\MenusInterface.scp");
    EXPECT_FALSE(m_hud->GetBackToGame()->IsVisible()) << "the HUD has its widgets back";
}

TEST_F(GalleryTest, AVideoPlaysWithItsSubtitlesAndASkipReturnsToTheGrid)
{
    WriteList("Video Vid\\Movie.hnm Pic\\1.jpg 3\n");
    // Set before the press because the subtitles are attached when the video starts; the second
    // half of the test starts the same movie with them off.
    m_hud->SetSubtitles(true);
    ASSERT_NE(Open(), nullptr) << Log();
    EXPECT_EQ(m_page->GetCell(0)->GetTextId(), 55);
    Press(m_page->GetCell(0));
    ASSERT_TRUE(m_page->IsVideoPlaying()) << Log();
    EXPECT_EQ(m_page->GetVideo().GetState(), CVideoItem::kPlaying) << Log();
    ASSERT_NE(m_page->GetVideo().GetSubtitles(), nullptr);
    EXPECT_FALSE(m_page->GetVideo().GetSubtitles()->GetEntries().empty()) << "txt\\Movie.srt";
    // Input is switched off while the video plays and has to come back with the grid, or the game
    // would stay without it.
    EXPECT_FALSE(m_core->GetInputSwitch().IsOn());
    // An update without a click must not stop the video; this separates the skip below from merely
    // passing time.
    Tick();
    EXPECT_TRUE(m_page->IsVideoPlaying());
    Tick(true);
    // The click falls in the update before; the grid is checked after one more.
    Tick();
    EXPECT_FALSE(m_page->IsVideoPlaying());
    EXPECT_TRUE(m_page->IsGridMode());
    EXPECT_TRUE(m_core->GetInputSwitch().IsOn());
    EXPECT_EQ(VisibleCells(), 1);

    m_hud->SetSubtitles(false);
    Press(m_page->GetCell(0));
    ASSERT_TRUE(m_page->IsVideoPlaying());
    // A null pointer, not an empty list: with subtitles off the file that exists is not attached
    // at all.
    EXPECT_EQ(m_page->GetVideo().GetSubtitles(), nullptr);
}

TEST_F(GalleryTest, AComicsPlaysAndTheGridComesBackWithoutCentringTheMouse)
{
    WriteList("Bd Scp\\Comics\\Strip.scp Pic\\1.jpg\n");
    ASSERT_NE(Open(), nullptr) << Log();
    EXPECT_EQ(m_page->GetCell(0)->GetTextId(), 54);
    Press(m_page->GetCell(0));
    // Set by the press itself, while the comics page becomes current after the queue has run.
    EXPECT_TRUE(m_page->IsComicsStarted());
    m_core->RunCommandQueue();
    auto* comics = dynamic_cast<CComicsInterface*>(m_core->GetInterface());
    ASSERT_NE(comics, nullptr) << Log();
    // Placed far from the centre, so that a centring on the way back would show in the coordinates
    // below.
    GetMouse().SetPosition(10, 20);
    m_core->CloseScreen();
    m_core->RunCommandQueue();
    // The gallery was kept while the comics ran: the same page object is current again, so m_page
    // is still valid.
    ASSERT_EQ(m_core->GetInterface(), m_page);
    // The page leaves its comics state in its own update, not when the other screen closes.
    Tick();
    EXPECT_FALSE(m_page->IsComicsStarted());
    EXPECT_TRUE(m_page->IsGridMode());
    EXPECT_EQ(VisibleCells(), 1);
    EXPECT_EQ(GetMouse().GetX(), 10);
    EXPECT_EQ(GetMouse().GetY(), 20);
    // The static flag reads true again although the mouse was not centred this time, so it applies
    // to this one return.
    EXPECT_TRUE(CComicsInterface::GetCenterMouseAfterComics()) << "the next comics centres it again";
}

TEST_F(GalleryTest, AComicsScriptOutsideTheDataIsNeverRun)
{
    SetLoggingEnabled(true);
    // The script really exists in the profile's folder, so the refusal comes from where it lies
    // and not from a missing file.
    m_install.Folder().Write("Users/Profile1/Evil.scp", "EVIL = 1\n");
    // The first entry climbs out of the data folder with "..", the second lies inside it but does
    // not exist. Both are expected to end the same way.
    WriteList("Bd ..\\..\\Users\\Profile1\\Evil.scp Pic\\1.jpg\nBd Scp\\Comics\\Missing.scp Pic\\2.jpg\n");
    ASSERT_NE(Open(), nullptr) << Log();
    for (int cell : {0, 1}) {
        Press(m_page->GetCell(cell));
        // No comics is started and no screen is queued, so the page is still current after the
        // queue has run. The entry also keeps its cell.
        EXPECT_FALSE(m_page->IsComicsStarted()) << cell;
        EXPECT_TRUE(m_page->IsGridMode()) << cell;
        EXPECT_EQ(VisibleCells(), 2) << cell;
        m_core->RunCommandQueue();
        EXPECT_EQ(m_core->GetInterface(), m_page) << cell;
    }
    EXPECT_NE(Log().find("bande dessinée introuvable"), std::string::npos);
}

TEST_F(GalleryTest, APageThatCannotBeMadeKeepsTheScreenClosed)
{
    // The table is left open, so the script does not parse and the page cannot be made, although
    // the gallery's other script is fine.
    m_install.WriteData("Scp/Interface/GalleryManagerInterface.scp", "GALLERYMANAGERINTERFACE = {\n");
    EXPECT_EQ(Open(), nullptr);
    // Runs whatever the failed opening may still have queued before the HUD is checked as current.
    m_core->RunCommandQueue();
    EXPECT_EQ(m_core->GetInterface(), m_hud);
    EXPECT_EQ(m_core->GetCurScreen(), nullptr);
    // The button has to be a child of the HUD's root again; it would be missing if the failed page
    // had kept it.
    const auto& children = m_hud->GetRoot()->GetChildren();
    EXPECT_NE(std::find(children.begin(), children.end(), m_hud->GetBackToGame()), children.end())
        << "the HUD has its widgets back";
    EXPECT_FALSE(m_hud->GetBackToGame()->IsVisible());
}

}  // namespace
