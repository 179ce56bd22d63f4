#pragma once
#include <cstdint>

class CByteReader;
class CByteWriter;
class CScrollTextItem;
class CWidgetContainer;

// The puzzle panel: the clues of the current puzzle as string-table lines in
// a scrolling list with its slider, over a background, with a close button.
// The container "WEnigme" owns every widget and item of the panel; the
// in-game interface adds it to its root.
class CEnigmeList {
public:
    // Visual lines the panel shows at once; CenterOn centres a shorter line.
    static constexpr int32_t kVisibleLines = 24;
    // More lines than a record can be made of are refused when loading.
    static constexpr uint32_t kLineRecordSize = 24;

    CEnigmeList() = default;
    ~CEnigmeList();
    CEnigmeList(const CEnigmeList&) = delete;
    CEnigmeList& operator=(const CEnigmeList&) = delete;

    // Builds the panel at pixel (x, y), hidden and disabled; true at once when
    // it exists. False, with nothing left behind, when a part cannot be made.
    bool Create(float x, float y);
    // The container and everything in it go.
    void Destroy();
    CWidgetContainer* GetContainer() const { return m_container; }
    CScrollTextItem* GetList() const { return m_list; }
    void ShowCloseButton(bool show);
    bool IsCloseButtonShown() const { return m_closeButtonShown; }

    bool AddLine(int32_t stringId, int32_t font, const uint32_t* colour);
    bool ReplaceLine(int32_t oldId, int32_t newId, int32_t font);
    bool SetLine(int32_t oldId, int32_t newId, int32_t font, const uint32_t* colour);
    bool IsEmpty() const;
    void Clear();
    // Scrolls to the line of that string id, centring a short one.
    bool CenterOn(int32_t stringId);

    // The line count, each line's id, font and colour channels, then the
    // scroll position; little-endian int32 throughout.
    bool Save(CByteWriter& out) const;
    // False without a list, on a short record or a count the record cannot
    // hold; the lines read so far stay.
    bool Load(CByteReader& in);

private:
    CScrollTextItem* m_list = nullptr;
    CWidgetContainer* m_container = nullptr;
    bool m_closeButtonShown = true;
};
