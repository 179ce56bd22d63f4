#pragma once
#include "platform/PrintTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Prints encyclopedia cards, chapters, the whole encyclopedia, pictures and
// the game window on the default printer, laying the pages out itself in
// thousandths of the printable size. The core owns at most one, made on a
// script's demand; the print jobs are virtual so that a stand-in can take
// their place.
class CPrintManager {
public:
    // Print qualities as the printer's device mode holds them.
    static constexpr int32_t kQualityHigh = -4;
    static constexpr int32_t kQualityMedium = -3;
    static constexpr int32_t kQualityLow = -2;
    static constexpr int32_t kQualityDraft = -1;
    // A card's body prints on this many pages at most.
    static constexpr int kMaxBodyPages = 10;

    // Opens where pages go for the settings of a job.
    using TargetOpener =
        std::function<Platform::PrintOpenResult(const Platform::PrintSettings&, std::unique_ptr<Platform::CPrintTarget>&)>;

    // Pages go to the default printer (or the file the print setting names).
    CPrintManager();
    explicit CPrintManager(TargetOpener opener);
    virtual ~CPrintManager();
    CPrintManager(const CPrintManager&) = delete;
    CPrintManager& operator=(const CPrintManager&) = delete;

    // Closes any printer; the core calls it once made.
    virtual bool Reset();

    // Opens the default printer with the current quality. Every job opens it
    // afresh and leaves it open.
    virtual bool CreatePrinter();
    // Closes the printer, if open.
    virtual bool DestroyPrinter();

    // Document "PrintCard": the card's title and body when both are given, its
    // picture, picture text and caption when the picture and the caption are.
    virtual bool PrintCard(const char* chapterTitle, const char* subChapterTitle, const char* cardTitle,
                           const char* body, const char* pictureText, const char* caption, const char* pictureFile);
    // Document "PrintChapter": every card of the chapter, their pictures too
    // when withPictures.
    virtual bool PrintChapter(int32_t chapter, bool withPictures);
    // Document "PrintDatabase": every chapter in the encyclopedia's order.
    virtual bool PrintDatabase(bool withPictures);
    // Document "Jpeg": a JPEG picture of the game data, as large as the page allows.
    virtual bool PrintBitmap(const char* file);
    // Document "Screenshot": the game window's picture, framed.
    virtual bool PrintScreenshot();

    // The device-mode value, kQualityHigh to kQualityDraft; medium when made.
    int32_t GetQualityValue() const { return m_quality; }
    void SetQualityValue(int32_t quality) { m_quality = quality; }
    // Level 0 high, 1 medium, 2 low, anything else draft.
    void SetQuality(int32_t level);
    // High 0, medium 1, low 2, draft 3; a value outside these reads 0.
    int32_t GetQuality() const;
    // Pictures are printed in shades of grey when set.
    void SetGreyscale(bool on) { m_greyscale = on ? 1 : 0; }
    uint8_t GetGreyscale() const { return m_greyscale; }

    // The open printer; null when closed.
    Platform::CPrintTarget* GetTarget() const { return m_target.get(); }
    // Device pixels per inch of a quality value: 600, 300, 150 or 75.
    static int32_t DotsPerInch(int32_t quality);

    // A decoded picture: three-byte blue-green-red rows, top down.
    struct Picture {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> pixels;
        // The JPEG file the pixels were decoded from, while they are its
        // colours (not turned grey); empty otherwise.
        std::vector<uint8_t> jpeg;
        size_t Pitch() const { return static_cast<size_t>(width) * 3; }
    };
    // A JPEG of the game data, greyscale when the flag is set; false when it
    // cannot be read, is no JPEG, or is larger than a page needs.
    bool LoadPicture(const char* file, Picture& picture);
    // Reads a data file whole; the core's file manager unless replaced.
    using FileReader = std::function<bool(const char* name, std::vector<uint8_t>& bytes)>;
    void SetFileReader(FileReader reader) { m_reader = std::move(reader); }

    // The texts of one card to lay out; absent ones are null.
    struct CardTexts {
        const char* chapterTitle = nullptr;
        const char* subChapterTitle = nullptr;
        const char* cardTitle = nullptr;
        const char* body = nullptr;
        const char* pictureText = nullptr;
        const char* caption = nullptr;
        const char* pictureFile = nullptr;
    };
    // The card's pages in the open document.
    bool LayoutCard(const CardTexts& card);
    // Every card of a chapter, each from a new page, in the open document.
    bool PrintChapterPages(int32_t chapter, bool withPictures);

private:
    bool PrintPicture(const char* document, const Picture& picture, bool framed);
    void KeepPixels(Picture& picture);

    TargetOpener m_opener;
    FileReader m_reader;
    std::unique_ptr<Platform::CPrintTarget> m_target;
    int32_t m_quality = kQualityMedium;
    uint8_t m_landscape = 0;
    uint8_t m_monochrome = 0;
    uint8_t m_greyscale = 0;
    std::vector<uint8_t> m_keptPixels;  // a drawn picture's, for the next to decode into
};
