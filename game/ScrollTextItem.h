#pragma once
#include "files/text/TextZoneList.h"
#include "items/Item.h"

#include <cstdint>
#include <vector>

class CSliderItem;

// A column of string-table lines in a fixed rectangle, scrolled by a slider.
// Each line may wrap into several visual lines; the scroll position counts
// visual lines over the whole list, so a long line can be shown from its
// middle. Line heights are measured again only after a change of the lines,
// and the first shown line only after a change of the position.
class CScrollTextItem : public CItem {
public:
    static constexpr int32_t kKind = 6;

    struct Line {
        // -1 shows a single blank.
        int32_t stringId = -1;
        int32_t font = 0;
        uint32_t colour = 0;
        // Filled by the relayout.
        int32_t firstVisualLine = 0;
        int32_t visualLineCount = 0;
    };

    CScrollTextItem() : CItem(kKind) {}
    ~CScrollTextItem() override;

    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    // The slider moves with the item.
    void SetPosition(float x, float y) override;

    // The item owns the slider from then on; it gets the range 0 to the
    // visual line count and the scroll position as its value.
    virtual void SetSlider(CSliderItem* slider);
    virtual void AddLine(int32_t stringId, int32_t font, const uint32_t* colour);
    // The first line of that id gets the new id and, unless font is -1, the
    // new font. False (nothing changed) for an unknown id.
    virtual bool ReplaceLine(int32_t oldId, int32_t newId, int32_t font);
    // As ReplaceLine, the font (even -1) and the colour always replaced.
    virtual bool SetLine(int32_t oldId, int32_t newId, int32_t font, const uint32_t* colour);
    virtual const std::vector<Line>& GetLines() const { return m_lines; }
    // Empties the list; the slider keeps its range until the next change.
    virtual void Clear();
    virtual int32_t GetScroll() const { return m_scroll; }
    virtual void SetScroll(int32_t position);

    CSliderItem* GetSlider() const { return m_slider; }
    int32_t GetTotalVisualLines() const { return m_totalVisualLines; }
    int32_t GetFirstLine() const { return m_firstLine; }
    int32_t GetLineOffset() const { return m_lineOffset; }
    bool IsRelayoutNeeded() const { return m_relayoutNeeded; }
    // How many times a line was measured since the item was made.
    uint64_t GetMeasureCount() const { return m_measures; }

private:
    const char* LineText(const Line& line) const;
    int32_t CountVisualLines(const Line& line, CTextZoneList* lines);
    void Relayout();
    void ResolveScroll();
    void UpdateSliderRange();
    int32_t PixelWidth() const;

    std::vector<Line> m_lines;
    int32_t m_totalVisualLines = 0;
    int32_t m_scroll = 0;
    int32_t m_previousScroll = 0;
    int32_t m_firstLine = 0;
    int32_t m_lineOffset = 0;
    CTextZoneList m_lineList;
    CSliderItem* m_slider = nullptr;
    bool m_relayoutNeeded = false;
    uint64_t m_measures = 0;
};
