#pragma once
// The text library's layout object: cuts a text into paragraphs, breaks them
// into lines that fit the layout rectangle, aligns the lines and draws them
// with the selected font, reporting one zone per drawn line and the
// rectangles of marked spans. The caller fills the public fields, selects a
// font with font.Select and calls DrawText.

#include "files/text/TextFont.h"
#include "files/text/TextLine.h"
#include "platform/TextDevice.h"

#include <cstdint>
#include <string>
#include <vector>

class CTextSpanList;
class CTextZoneList;

struct CTextParagraph {
    const char* source = nullptr;  // first character in the caller's text
    std::string copy;              // without its line end
};

class CTextManager {
public:
    enum HorizontalAlign : int32_t { kLeft = 0, kRight = 1, kCentred = 2, kJustified = 3, kNatural = 4 };
    enum VerticalAlign : int32_t { kTop = 0, kBottom = 1, kMiddle = 2, kSpread = 3 };
    enum Error : int32_t {
        kNoError = 0,
        kNoText = -7425,
        kRunLength = -7430,
        kRangeLength = -7440,
        kMeasureFailed = -7450,
    };

    // Shows the library's warning when headerVersion is not the library's,
    // and carries on.
    bool Initialize(int headerVersion);
    // Lays out text in the layout rectangle and, with draw set, draws it.
    bool DrawText(Platform::CDeviceContext& dc, CTextZoneList* zones, CTextSpanList* spans);

    int32_t GetErrorCode() const { return m_errorCode; }
    int32_t GetErrorDetail() const { return m_errorDetail; }
    const char* GetBanner() const { return m_banner; }
    // The text of the current error, in a buffer the next call overwrites.
    const char* GetErrorText() const;
    int32_t NextTabStop(int32_t x) const;

    // The paragraphs of the last layout.
    const CTextParagraph* FirstParagraph();
    const CTextParagraph* NextParagraph();
    int GetParagraphCount() const { return static_cast<int>(m_paragraphs.size()); }

    static bool IsWindowsNt();

    CTextFont font;
    Platform::RECT layout;
    int32_t marginLeft = 0;
    int32_t marginRight = 0;
    int32_t marginTop = 0;
    int32_t marginBottom = 0;
    std::vector<int32_t> tabStops;  // ascending
    int32_t tabIncrement = 40;
    int32_t textLength = 0;  // only tested for 0
    const char* text = "";   // zero-terminated
    Platform::COLORREF textColor = 0xFFFFFF;
    Platform::COLORREF backgroundColor = 0;
    int32_t transparent = 1;  // only the low byte counts
    int32_t lineSpacingPercent = 100;
    int32_t lineSpacingAdd = 0;
    int32_t horizontalAlign = kLeft;
    int32_t verticalAlign = kTop;
    bool justifyLastLines = false;
    bool saveState = true;
    bool breakAnywhere = false;
    bool strictBottom = false;
    bool clipToRectangle = false;
    bool draw = true;

private:
    struct SavedState {
        uint32_t textAlign = 0;
        int mapMode = 0;
        Platform::COLORREF textColor = 0;
        Platform::COLORREF backgroundColor = 0;
        int backgroundMode = 0;
        Platform::HFONT font = nullptr;
    };

    int32_t LeftLimit() const { return layout.left + marginLeft; }
    int32_t RightLimit() const { return layout.right - marginRight; }
    int32_t TopLimit() const { return layout.top + marginTop; }
    int32_t BottomLimit() const { return layout.bottom - marginBottom; }

    bool Fail(int32_t code);
    bool Layout(CTextZoneList* zones, CTextSpanList* spans);
    bool SplitParagraphs();
    bool BreakParagraph(const CTextParagraph& paragraph);
    bool Measure(const char* begin, const char* end, int& width, int& height);
    bool AddRun(const CTextParagraph& paragraph, const char* begin, const char* end, bool last);
    const char* NextLineStart(const char* breakAt, int skipCount, const char* end) const;
    void AlignHorizontally();
    void AlignVertically();
    void DrawLines(CTextZoneList* zones, CTextSpanList* spans);

    const char* m_banner = nullptr;
    int32_t m_errorCode = kNoError;
    int32_t m_errorDetail = 0;
    std::vector<CTextParagraph> m_paragraphs;
    size_t m_paragraphPosition = 0;
    std::vector<CTextLine> m_lines;
    Platform::CDeviceContext* m_dc = nullptr;
    SavedState m_saved;
    std::string m_scratch;
};
