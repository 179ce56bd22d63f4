// Cards and pictures printed to files through cairo: a PDF document of one
// page, and PNG pages whose pixels show the frame, the titles and the picture
// the right way round. At 75 dots an inch an A4 page is 620 x 876 pixels.
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TwoColourJpeg.h"
#include "tools/PrintManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

constexpr uint32_t kRed = 0xC02020;
constexpr uint32_t kBlue = 0x2020C0;

bool Near(uint32_t a, uint32_t b, int tolerance = 40)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class PrintFileTest : public ::testing::Test {
protected:
    // Pages go to path, at draft quality (75 dots an inch).
    void PrintTo(const std::string& path)
    {
        m_manager = std::make_unique<CPrintManager>(
            [path](const Platform::PrintSettings& settings, std::unique_ptr<Platform::CPrintTarget>& target) {
                target = Platform::OpenPrintFile(path, settings);
                return Platform::PrintOpenResult::kOk;
            });
        m_manager->SetFileReader([this](const char* name, std::vector<uint8_t>& bytes) {
            const auto found = m_files.find(name);
            if (found == m_files.end())
                return false;
            bytes = found->second;
            return true;
        });
        m_manager->SetQuality(3);
    }

    struct Page {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint32_t> pixels;
        uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
        // How many pixels of the rectangle are darker than mid grey.
        int Dark(int32_t left, int32_t top, int32_t right, int32_t bottom) const
        {
            int count = 0;
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x)
                    count += (At(x, y) & 0xFF) < 128 && ((At(x, y) >> 8) & 0xFF) < 128;
            return count;
        }
    };
    Page ReadPage(const std::string& path)
    {
        Page page;
        EXPECT_TRUE(Platform::ReadPngFile(path, page.width, page.height, page.pixels)) << path;
        return page;
    }

    CTemporaryFolder m_folder;
    std::map<std::string, std::vector<uint8_t>> m_files{{"Pic\\Halves.jpg", TwoColourJpeg(400, 300, kRed, kBlue)}};
    std::unique_ptr<CPrintManager> m_manager;
};

// The pages a PDF holds: its page objects, not the page tree.
int PdfPageCount(const std::string& pdf)
{
    int count = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        count += pdf.compare(at, 12, "/Type /Pages") != 0;
    return count;
}

}  // namespace

TEST_F(PrintFileTest, ACardIsAOnePagePdf)
{
    const std::string path = m_folder.File("card.pdf");
    PrintTo(path);
    ASSERT_TRUE(m_manager->PrintCard("Animals", "Birds", "Robin", "A small bird with a @3[red breast].",
                                     "Seen in the snow", "Photo", "Pic\\Halves.jpg"));
    const std::string pdf = m_folder.Read("card.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_NE(pdf.find("PrintCard"), std::string::npos) << "the document is named after the job";
}

// In colour the PDF holds the picture's JPEG file byte for byte; in grey it
// holds the grey pixels, and not the file.
TEST_F(PrintFileTest, ACardPdfKeepsTheJpegFileUnlessGrey)
{
    const std::vector<uint8_t>& file = m_files["Pic\\Halves.jpg"];
    const std::string jpeg(file.begin(), file.end());
    for (const bool grey : {false, true}) {
        const std::string name = grey ? "grey.pdf" : "colour.pdf";
        PrintTo(m_folder.File(name));
        m_manager->SetGreyscale(grey);
        ASSERT_TRUE(m_manager->PrintCard("Animals", "Birds", "Robin", "A small bird.", "Seen in the snow", "Photo",
                                         "Pic\\Halves.jpg"));
        const std::string pdf = m_folder.Read(name);
        EXPECT_EQ(PdfPageCount(pdf), 1) << name;
        EXPECT_EQ(pdf.find(jpeg) != std::string::npos, !grey) << name;
        EXPECT_EQ(pdf.find("/DCTDecode") != std::string::npos, !grey) << name;
    }
}

// A grey card's PNG page shows its picture in the grey of the picture's two
// colours, the same as before the file was kept for PDF pages.
TEST_F(PrintFileTest, AGreyCardPageShowsAGreyPicture)
{
    PrintTo(m_folder.File("grey.png"));
    m_manager->SetGreyscale(true);
    ASSERT_TRUE(m_manager->PrintCard("Animals", "Birds", "Robin", "A small bird.", "Seen in the snow", "Photo",
                                     "Pic\\Halves.jpg"));
    const Page page = ReadPage(m_folder.File("grey-1.png"));
    const int32_t width = 276 * 400 / 300;
    const int32_t left = (620 - width) / 2;
    const auto grey = [](uint32_t c) {
        const uint32_t g = (114 * (c & 0xFF) + 587 * ((c >> 8) & 0xFF) + 299 * (c >> 16)) / 1000;
        return g << 16 | g << 8 | g;
    };
    const uint32_t onRed = page.At(left + width / 4, 147 + 138), onBlue = page.At(left + 3 * width / 4, 147 + 138);
    EXPECT_TRUE(Near(onRed, grey(kRed), 12)) << std::hex << onRed;
    EXPECT_TRUE(Near(onBlue, grey(kBlue), 12)) << std::hex << onBlue;
    for (const uint32_t c : {onRed, onBlue})
        EXPECT_TRUE((c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == (c >> 16)) << std::hex << c;
}

TEST_F(PrintFileTest, ACardPageShowsItsFrameTitlesAndPicture)
{
    PrintTo(m_folder.File("card.png"));
    ASSERT_TRUE(m_manager->PrintCard("Animals", "Birds", "Robin", "A small bird.", "Seen in the snow", "Photo",
                                     "Pic\\Halves.jpg"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("card-2.png"))) << "one page";
    const Page page = ReadPage(m_folder.File("card-1.png"));
    ASSERT_EQ(page.width, 620);
    ASSERT_EQ(page.height, 876);
    // W 620, H 876: margins 12 and 17; the chapter title 17..48, the
    // sub-chapter's 48..74, the card title 108..130; the picture 276 high from
    // 147, centred.
    EXPECT_TRUE(Near(page.At(0, 0), 0x000000, 8)) << std::hex << page.At(0, 0);
    EXPECT_TRUE(Near(page.At(619, 875), 0x000000, 8));
    EXPECT_TRUE(Near(page.At(5, 5), 0xFFFFFF, 8));
    EXPECT_GT(page.Dark(12, 17, 608, 48), 50) << "the chapter title";
    EXPECT_GT(page.Dark(12, 48, 608, 74), 30) << "the sub-chapter title";
    EXPECT_GT(page.Dark(12, 108, 608, 130), 30) << "the card title";
    EXPECT_EQ(page.Dark(12, 76, 608, 106), 0) << "between the titles";
    const int32_t width = 276 * 400 / 300;
    const int32_t left = (620 - width) / 2;
    EXPECT_TRUE(Near(page.At(left + width / 4, 147 + 138), kRed)) << std::hex << page.At(left + width / 4, 285);
    EXPECT_TRUE(Near(page.At(left + 3 * width / 4, 147 + 138), kBlue)) << std::hex << page.At(left + 3 * width / 4, 285);
    EXPECT_TRUE(Near(page.At(left - 5, 147 + 138), 0xFFFFFF, 8)) << "white beside the picture";
}

TEST_F(PrintFileTest, AJpegPrintsTheRightWayRound)
{
    PrintTo(m_folder.File("picture.png"));
    ASSERT_TRUE(m_manager->PrintBitmap("Pic\\Halves.jpg"));
    const Page page = ReadPage(m_folder.File("picture-1.png"));
    // 400 x 300 on 620 x 876: the full width, 465 high from 205.
    EXPECT_TRUE(Near(page.At(100, 437), kRed)) << std::hex << page.At(100, 437);
    EXPECT_TRUE(Near(page.At(520, 437), kBlue)) << std::hex << page.At(520, 437);
    EXPECT_TRUE(Near(page.At(310, 100), 0xFFFFFF, 8)) << "white above the picture";
}

TEST_F(PrintFileTest, ALongBodyRunsOverTenPngPagesAtMost)
{
    PrintTo(m_folder.File("long.png"));
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += "word ";
    ASSERT_TRUE(m_manager->PrintCard(nullptr, nullptr, "Long", body.c_str(), nullptr, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("long-10.png")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("long-11.png"))) << "ten pages at most";
}
