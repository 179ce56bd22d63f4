#pragma once
#include <cstdint>

// Prints encyclopedia cards, chapters, the whole encyclopedia, pictures and
// the game window on the default printer. The core owns at most one, made on
// a script's demand; the print jobs are virtual so that a stand-in can take
// their place.
class CPrintManager {
public:
    // Print qualities as the printer's device mode holds them.
    static constexpr int32_t kQualityHigh = -4;
    static constexpr int32_t kQualityMedium = -3;
    static constexpr int32_t kQualityLow = -2;
    static constexpr int32_t kQualityDraft = -1;

    CPrintManager() = default;
    virtual ~CPrintManager();
    CPrintManager(const CPrintManager&) = delete;
    CPrintManager& operator=(const CPrintManager&) = delete;

    // Closes any printer and device context; the core calls it once made.
    virtual bool Reset();

    // Opens the default printer and makes its device context.
    virtual bool CreatePrinter();
    // Deletes the device context and closes the printer, each if present.
    virtual bool DestroyPrinter();

    // Each text may be null: only the parts given are laid out.
    virtual bool PrintCard(const char* chapterTitle, const char* subChapterTitle, const char* cardTitle,
                           const char* body, const char* pictureText, const char* caption, const char* pictureFile);
    // Every card of the chapter; their pictures too when withPictures.
    virtual bool PrintChapter(int32_t chapter, bool withPictures);
    // Every chapter of the encyclopedia in its order.
    virtual bool PrintDatabase(bool withPictures);
    // A JPEG picture of the game data.
    virtual bool PrintBitmap(const char* file);
    // The game window's picture.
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

private:
    int32_t m_quality = kQualityMedium;
    uint8_t m_greyscale = 0;
};
