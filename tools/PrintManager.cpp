/*
 * Runs print jobs against a target that each job opens afresh and leaves open afterwards. A card's
 * texts are gathered first, then its rectangles are worked out and its body cut into pages before
 * the first page begins. Picture jobs fit one image to one page. Pictures are decoded into a pixel
 * buffer that is handed back after drawing unless it is large, so a run of cards can reuse one
 * allocation. LayoutCard and PrintChapterPages need an open target and rely on their caller to
 * begin and end the document.
 */
#include "tools/PrintManager.h"

#include "core/Core.h"
#include "core/DataBase.h"
#include "framework/BufferSurface.h"
#include "framework/Log.h"
#include "platform/Jpeg.h"
#include "tools/PrintLayout.h"

#include <algorithm>
#include <string_view>

using Platform::PrintRect;
using Platform::PrintTextMode;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// Larger pictures are refused before anything is allocated.
constexpr int32_t kMaxPictureSide = 16384;
// The side limit alone would admit 16384 x 16384. This caps the area at 67,108,864 pixels, about
// 201 MB at three bytes each; 16384 x 4096 is exactly on the limit and passes.
constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;

const char* OrEmpty(const char* text) { return text ? text : ""; }

std::string Text(int32_t id) { return GetCore()->GetStringManager().GetString(static_cast<uint32_t>(id)); }

// A picture with its JPEG file when it has one, so that the target may keep
// the file as it stands.
bool DrawPictureOn(Platform::CPrintTarget& target, const PrintRect& rect, const CPrintManager::Picture& picture)
{
    if (picture.jpeg.empty())
        return target.DrawPicture(rect, picture.pixels.data(), picture.width, picture.height, picture.Pitch());
    return target.DrawJpegPicture(rect, picture.pixels.data(), picture.width, picture.height, picture.Pitch(),
                                  picture.jpeg);
}

}  // namespace

CPrintManager::CPrintManager() : CPrintManager(Platform::OpenPrintTarget) {}

CPrintManager::CPrintManager(TargetOpener opener)
    : m_opener(std::move(opener)),
      m_reader([](const char* name, std::vector<uint8_t>& bytes) {
          // The core is looked up at each read, not when the manager is made; without one the read
          // fails and so does LoadPicture.
          return GetCore() && GetCore()->GetFileManager().ReadWholeFile(name, bytes);
      })
{
}

CPrintManager::~CPrintManager() { DestroyPrinter(); }

bool CPrintManager::Reset() { return DestroyPrinter(); }

int32_t CPrintManager::DotsPerInch(int32_t quality)
{
    switch (quality) {
    case kQualityMedium: return 300;
    case kQualityLow: return 150;
    case kQualityDraft: return 75;
    default: return 600;
    }
}

bool CPrintManager::CreatePrinter()
{
    // The old printer goes first, so a failed open leaves the manager closed rather than holding
    // the last job's target.
    DestroyPrinter();
    Platform::PrintSettings settings;
    settings.dotsPerInch = DotsPerInch(m_quality);
    settings.greyOutput = m_monochrome != 0;
    settings.landscape = m_landscape != 0;
    // Low, draft and unlisted values share 3 and differ only in dots per inch: 150, 75 and 600.
    settings.quality = m_quality == kQualityHigh ? 5 : m_quality == kQualityMedium ? 4 : 3;
    std::unique_ptr<Platform::CPrintTarget> target;
    // An empty opener counts as a missing default printer, since calling an empty std::function
    // would throw.
    switch (m_opener ? m_opener(settings, target) : Platform::PrintOpenResult::kNoDefaultPrinter) {
    case Platform::PrintOpenResult::kOk:
        break;
    case Platform::PrintOpenResult::kNoDefaultPrinter:
        LogMessage("CPrintManager \\ CreatePrinter : Aucune imprimante par défaut !\n");
        return false;
    case Platform::PrintOpenResult::kCannotOpen:
        LogMessage("CPrintManager \\ CreatePrinter : Impossible d'ouvrir l'imprimante par défaut !\n");
        return false;
    case Platform::PrintOpenResult::kNoProperties:
        LogMessage("CPrintManager \\ CreatePrinter : Impossible de récupérer les propriétés de l'imprimante par "
                   "défaut !\n");
        return false;
    case Platform::PrintOpenResult::kCannotSetOptions:
        LogMessage("CPrintManager \\ CreatePrinter : Impossible de modifier les propriétés de l'imprimante par "
                   "défaut !\n");
        return false;
    }
    // Layout derives every measure from these two sides, so a target without a positive size never
    // becomes m_target.
    if (!target || target->Width() <= 0 || target->Height() <= 0)
        return false;
    m_target = std::move(target);
    return true;
}

bool CPrintManager::DestroyPrinter()
{
    m_target.reset();
    return true;
}

void CPrintManager::SetQuality(int32_t level)
{
    switch (level) {
    case 0: m_quality = kQualityHigh; break;
    case 1: m_quality = kQualityMedium; break;
    case 2: m_quality = kQualityLow; break;
    default: m_quality = kQualityDraft; break;
    }
}

// Reverses SetQuality: level 1 is stored as kQualityMedium and reads back as 1, while level 7 is
// stored as draft and reads back as 3.
int32_t CPrintManager::GetQuality() const
{
    switch (m_quality) {
    case kQualityMedium: return 1;
    case kQualityLow: return 2;
    case kQualityDraft: return 3;
    default: return 0;
    }
}

// ---- Jobs ------------------------------------------------------------------------

bool CPrintManager::PrintCard(const char* chapterTitle, const char* subChapterTitle, const char* cardTitle,
                              const char* body, const char* pictureText, const char* caption, const char* pictureFile)
{
    if (!CreatePrinter())
        return false;
    m_target->BeginDocument("PrintCard");
    const bool done = LayoutCard({chapterTitle, subChapterTitle, cardTitle, body, pictureText, caption, pictureFile});
    m_target->EndDocument();
    return done;
}

bool CPrintManager::PrintChapter(int32_t chapter, bool withPictures)
{
    if (!CreatePrinter())
        return false;
    m_target->BeginDocument("PrintChapter");
    const bool done = PrintChapterPages(chapter, withPictures);
    m_target->EndDocument();
    return done;
}

bool CPrintManager::PrintDatabase(bool withPictures)
{
    if (!CreatePrinter())
        return false;
    m_target->BeginDocument("PrintDatabase");
    if (CCore* core = GetCore()) {
        CDataBase& base = core->GetDataBase();
        // The chapters' results are not looked at, so true from this job means only that the
        // printer opened.
        for (size_t i = 0; i < base.GetChapterCount(); ++i)
            PrintChapterPages(base.GetChapterHandle(i), withPictures);
    }
    m_target->EndDocument();
    return true;
}

bool CPrintManager::PrintChapterPages(int32_t chapter, bool withPictures)
{
    if (!m_target || !GetCore())
        return false;
    CDataBase& base = GetCore()->GetDataBase();
    const CDataBase::Chapter* entry = base.FindChapterByHandle(chapter);
    if (!entry)
        return false;
    const std::string chapterTitle = Text(entry->title);
    for (const auto& [handle, subChapter] : entry->subChapters) {
        const std::string subChapterTitle = Text(subChapter.title);
        // Only the first card found in a sub-chapter carries the two titles; the others leave them
        // null and start at the top margin.
        bool first = true;
        for (const int32_t cardHandle : subChapter.cards) {
            const CDataBase::Card* card = base.GetCardByHandle(cardHandle);
            // A handle without a card is passed over with first still set, so the titles move on
            // to the next card that exists.
            if (!card)
                continue;
            // CardTexts holds bare pointers, so these strings have to outlive the LayoutCard call
            // below.
            const std::string title = Text(card->title);
            const std::string body = Text(card->text2);
            const std::string pictureText = Text(card->text3);
            const std::string caption = Text(card->text4);
            CardTexts texts{nullptr, nullptr, title.c_str(), body.c_str()};
            if (first) {
                texts.chapterTitle = chapterTitle.c_str();
                texts.subChapterTitle = subChapterTitle.c_str();
            }
            if (withPictures) {
                texts.pictureText = pictureText.c_str();
                texts.caption = caption.c_str();
                texts.pictureFile = card->picture.c_str();
            }
            LayoutCard(texts);
            first = false;
        }
    }
    return true;
}

bool CPrintManager::PrintBitmap(const char* file)
{
    if (!CreatePrinter())
        return false;
    Picture picture;
    if (!LoadPicture(file, picture))
        return false;
    // Drawn as it reads: the old left-to-right mirror was a fault.
    const bool printed = PrintPicture("Jpeg", picture, false);
    KeepPixels(picture);
    return printed;
}

bool CPrintManager::PrintScreenshot()
{
    if (!CreatePrinter())
        return false;
    Ondrel::CSurface* frame = GetCore() ? GetCore()->GetFrameSurface() : nullptr;
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        LogMessage("CPrintManager \\ PrintScreenshot : Fenêtre de taille nulle, pas de copie d'écran !\n");
        return false;
    }
    Picture picture;
    picture.width = frame->width;
    picture.height = frame->height;
    picture.pixels.resize(picture.Pitch() * static_cast<size_t>(picture.height));
    // The surface writes straight into picture.pixels, so the vector is sized first and must not
    // be resized while copy is in use.
    CBufferSurface copy(picture.width, picture.height, CPixelFormat::kR8G8B8, picture.pixels.data());
    Ondrel::CSurface::Convert(copy, *frame);
    if (m_greyscale)
        ConvertToGreyscale(picture.pixels.data(), picture.width, picture.height, picture.Pitch());
    return PrintPicture("Screenshot", picture, true);
}

bool CPrintManager::PrintPicture(const char* document, const Picture& picture, bool framed)
{
    // The fit divides by the picture's sides; both callers have checked that they are positive.
    const PrintRect rect = FitPictureToPage(picture.width, picture.height, m_target->Width(), m_target->Height());
    m_target->BeginDocument(document);
    m_target->BeginPage();
    const bool drawn = DrawPictureOn(*m_target, rect, picture);
    if (drawn && framed)
        m_target->FrameRect(rect, kBlack);
    m_target->EndPage();
    m_target->EndDocument();
    return drawn;
}

bool CPrintManager::LoadPicture(const char* file, Picture& picture)
{
    picture = {};
    std::vector<uint8_t> jpeg;
    if (!file || !m_reader || !m_reader(file, jpeg))
        return false;
    int32_t width = 0;
    int32_t height = 0;
    if (!Platform::ReadJpegSize(jpeg, width, height))
        return false;
    // Checked on the size the file declares, before the pixel buffer grows to it. A zero side
    // would also make the later fitting divide by zero.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        int64_t(width) * height > kMaxPicturePixels) {
        LogMessage("CPrintManager \\ LoadPictureBitmap : Image %s trop grande (%d x %d) !\n", file, width, height);
        return false;
    }
    picture.width = width;
    picture.height = height;
    // Takes over the kept buffer, leaving m_keptPixels empty until KeepPixels hands one back. The
    // resize allocates only when this picture needs more than the old capacity.
    picture.pixels = std::move(m_keptPixels);
    picture.pixels.resize(picture.Pitch() * static_cast<size_t>(height));
    if (Platform::DecodeJpegBgr(jpeg, picture.pixels.data(), width, height, picture.Pitch(), picture.pixels.size()) !=
        Platform::kJpegOk) {
        // The pixels may be half written, so the picture is emptied; the buffer taken over goes
        // with it and the next load allocates anew.
        picture = {};
        return false;
    }
    // The file goes along only in colour. DrawPictureOn prefers it when present, so a greyed
    // picture that kept it could still print in colour.
    if (m_greyscale)
        ConvertToGreyscale(picture.pixels.data(), width, height, picture.Pitch());
    else
        picture.jpeg = std::move(jpeg);
    return true;
}

// The pixels of a picture drawn are kept for the next one to decode into,
// unless they are many.
void CPrintManager::KeepPixels(Picture& picture)
{
    constexpr size_t kMostKeptBytes = size_t(16) << 20;
    // Capacity is tested rather than size because that is the memory that would stay held. The
    // limit is 16,777,216 bytes: a buffer of 2048 x 2048 pixels takes 12,582,912 and is kept, one
    // of 4096 x 2048 takes 25,165,824 and is freed with its picture.
    if (picture.pixels.capacity() <= kMostKeptBytes)
        m_keptPixels = std::move(picture.pixels);
}

// ---- Card layout -------------------------------------------------------------------

namespace {

// The picture's height and width for a height limit and a width limit, its
// shape kept. Whole numbers, so that a 4:3 picture 1074 high is 1432 wide.
void FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t heightLimit, int32_t widthLimit, int32_t& width,
                int32_t& height)
{
    height = heightLimit;
    // The height limit is tried first, then the width. A 1600 x 400 picture under limits of 316
    // high and 960 wide comes to 1264 wide, which is too much, so it becomes 960 x 240. The 64-bit
    // products keep side times page measure from overflowing.
    width = static_cast<int32_t>(int64_t(height) * pictureWidth / pictureHeight);
    if (width > widthLimit) {
        width = widthLimit;
        height = static_cast<int32_t>(int64_t(width) * pictureHeight / pictureWidth);
    }
}

void MoveDown(PrintRect& rect, int32_t by)
{
    rect.top += by;
    rect.bottom += by;
}

}  // namespace

// Each return of false comes before BeginPage, so a refused card leaves no page begun. A body that
// is cut short by the page limit or by a word that does not fit is only logged, and the result is
// still true.
bool CPrintManager::LayoutCard(const CardTexts& card)
{
    if (!m_target)
        return false;
    const bool hasText = card.cardTitle && card.body;
    const bool hasPicture = card.pictureFile && card.caption;
    if (!hasText && !hasPicture)
        return false;
    Platform::CPrintTarget& page = *m_target;
    const int32_t W = page.Width();
    const int32_t H = page.Height();
    // Thousandths of the page, rounded down; multiplying before dividing keeps the small ones from
    // becoming zero. A page of 4960 x 7016 gives mX 99, mY 140 and step 112.
    const int32_t mX = 20 * W / 1000;
    const int32_t mY = 20 * H / 1000;
    const int32_t chapterFont = 36 * H / 1000;
    const int32_t subChapterFont = 28 * H / 1000;
    const int32_t cardTitleFont = 26 * H / 1000;
    const int32_t bodyFont = 20 * H / 1000;
    const int32_t smallFont = 14 * H / 1000;
    const int32_t step = 16 * H / 1000;

    // Titles.
    PrintRect chapterRect{mX, mY, W - mX, mY + chapterFont};
    // Moves down only past titles that are given. With H at 1000 the chapter title spans 20 to 56
    // and the sub-chapter title 56 to 86, so the card title starts at 86 + 40 = 126; with neither
    // it starts at 20.
    int32_t titlesBottom = mY;
    if (card.chapterTitle)
        titlesBottom = chapterRect.bottom;
    PrintRect subChapterRect{mX, titlesBottom, W - mX, titlesBottom + 30 * H / 1000};
    if (card.subChapterTitle)
        titlesBottom = subChapterRect.bottom;
    const int32_t cardTop = card.chapterTitle ? titlesBottom + 2 * mY : mY;
    const PrintRect cardTitleRect{mX, cardTop, W - mX, cardTop + cardTitleFont};

    // The picture block.
    Picture picture;
    PrintRect pictureRect;
    PrintRect pictureTextRect;
    PrintRect captionRect;
    if (hasPicture) {
        if (!LoadPicture(card.pictureFile, picture))
            return false;
        int32_t width = 0;
        int32_t height = 0;
        int32_t top = mY;
        if (hasText) {
            FitPicture(picture.width, picture.height, 316 * H / 1000, W - 2 * mX, width, height);
            top = cardTitleRect.bottom + mY;
        } else {
            // A picture without body text leaves room for the margins, the caption and, when there
            // is picture text, four steps of it. With H at 1000 that is 1000 - 40 - 16 - 64 = 880.
            const int32_t limit = H - 2 * mY - step - (card.pictureText ? 4 * step : 0);
            FitPicture(picture.width, picture.height, limit, W - 2 * mX, width, height);
        }
        const int32_t left = (W - width) / 2;
        pictureRect = {left, top, left + width, top + height};
        int32_t textHeight = 0;
        if (card.pictureText) {
            const int32_t needed = page.MeasureWrapped(card.pictureText, width, smallFont);
            // The text box grows in whole steps, up to the four set aside above. With a step of
            // 16, a need of 40 gives 48 and a need of 100 stops at 64.
            for (int steps = 0; steps < 4 && textHeight < needed; ++steps)
                textHeight += step;
        }
        pictureTextRect = {left, pictureRect.bottom, left + width, pictureRect.bottom + textHeight};
        captionRect = {left, pictureTextRect.bottom, left + width, pictureTextRect.bottom + step};
        if (!hasText) {
            // Half the height left over between the margins; the three rectangles move together
            // and stay adjacent. With H at 1000, a picture 440 high and no picture text, (960 -
            // 440 - 16) / 2 = 252.
            const int32_t shift = ((H - 2 * mY) - height - step - textHeight) / 2;
            MoveDown(pictureRect, shift);
            MoveDown(pictureTextRect, shift);
            MoveDown(captionRect, shift);
        }
    }

    // The body, cut into pages.
    std::vector<std::string> bodyPages;
    const PrintRect firstBodyRect{mX, (hasPicture ? captionRect.bottom : cardTitleRect.bottom) + mY, W - mX, H - mY};
    const PrintRect bodyRect{mX, mY, W - mX, H - mY};
    if (hasText) {
        const std::string body = RemoveLinkMarkup(card.body);
        std::string_view rest = body;
        // rest is a view into body, and the pages are copied out because body ends with this
        // block. Each pass takes at least one byte or breaks, so the loop ends.
        while (!rest.empty() && bodyPages.size() < size_t(kMaxBodyPages)) {
            const TextFit fit = FitTextToRect(rest, page, bodyPages.empty() ? firstBodyRect : bodyRect, bodyFont);
            if (fit.length == 0) {
                LogMessage("CPrintManager \\ LayoutCard : Le premier mot du texte de \"%s\" ne tient pas dans la "
                           "page, le reste n'est pas imprimé !\n",
                           card.cardTitle);
                break;
            }
            bodyPages.emplace_back(rest.substr(0, fit.length));
            // The blanks at the break belong to neither page: "aaa bbb ccc" cut at its first blank
            // goes on with "bbb ccc". An empty view ends the loop.
            rest = fit.hasNext ? rest.substr(fit.next) : std::string_view();
        }
        // The break above leaves fewer than kMaxBodyPages pages, so at most one of the two
        // messages is logged for a card.
        if (!rest.empty() && bodyPages.size() == size_t(kMaxBodyPages))
            LogMessage("CPrintManager \\ LayoutCard : Le texte de \"%s\" dépasse %d pages, la suite n'est pas "
                       "imprimée !\n",
                       card.cardTitle, kMaxBodyPages);
    }

    // The first page.
    const PrintRect pageRect{0, 0, W, H};
    page.BeginPage();
    page.FillRect(pageRect, kWhite);
    page.FrameRect(pageRect, kBlack);
    if (hasText) {
        if (card.chapterTitle)
            page.DrawText(card.chapterTitle, chapterRect, chapterFont, PrintTextMode::kCentredLine);
        if (card.subChapterTitle)
            page.DrawText(card.subChapterTitle, subChapterRect, subChapterFont, PrintTextMode::kCentredLine);
        page.DrawText(card.cardTitle, cardTitleRect, cardTitleFont, PrintTextMode::kLeftLine);
        if (!bodyPages.empty())
            page.DrawText(bodyPages.front(), firstBodyRect, bodyFont, PrintTextMode::kWrapped);
    }
    if (hasPicture) {
        DrawPictureOn(page, pictureRect, picture);
        page.FrameRect(pictureRect, kBlack);
        if (card.pictureText)
            page.DrawText(card.pictureText, pictureTextRect, smallFont, PrintTextMode::kWrapped);
        page.DrawText(OrEmpty(card.caption), captionRect, smallFont, PrintTextMode::kLeftLine);
        // Has to follow the drawing, as it moves the pixels out of picture; the next card's
        // LoadPicture picks them up.
        KeepPixels(picture);
    }
    page.EndPage();

    // Further body pages.
    for (size_t i = 1; i < bodyPages.size(); ++i) {
        // Page 0 is already drawn. The rest use the same rectangle and font height they were cut
        // with, so the text drawn matches the space measured for it.
        page.BeginPage();
        page.FillRect(pageRect, kWhite);
        page.FrameRect(pageRect, kBlack);
        page.DrawText(bodyPages[i], bodyRect, bodyFont, PrintTextMode::kWrapped);
        page.EndPage();
    }
    return true;
}
