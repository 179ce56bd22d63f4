#pragma once
#include "framework/BufferSurface.h"
#include "framework/Viewport.h"
#include "items/Item.h"
#include "ui/TxtItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A block of text whose links to encyclopedia cards ("@12[Label]", or
// "_7[Told]" for the second kind) are written as markup. The item strips the
// markup, lays the text out once into a 32-bit picture of its own and draws
// each label on top in the colour of its state; a click on a label sends
// "Goto" with the card index to the item's script.
class CLinkTextItem : public CItem {
public:
    enum State : int32_t { kLink = 1, kOver = 2, kChosen = 3, kSecondKind = 4 };

    // One line of a label: a label that wraps gives one entry per line, all
    // with the card index of their link.
    struct Entry {
        std::string label;
        int32_t card = 0;
        CViewport rect;  // pixels inside the item
        int32_t state = kLink;
        int32_t baseState = kLink;
    };

    static constexpr uint32_t kPlainColour = 0xFFFFFFFFu;
    static constexpr uint32_t kLinkColour = 0xFF00FF00u;
    static constexpr uint32_t kSecondKindColour = 0xFF008000u;
    static constexpr uint32_t kOverColour = 0xFF63CCDFu;

    CLinkTextItem();
    ~CLinkTextItem() override;

    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    void Invalidate() override;
    void Refresh() override;
    // Horizontal alignment 3, vertical 0.
    virtual bool Create(const char* name, const char* text, uint8_t font, float x, float y, float width,
                        float height);
    virtual bool BuildTextLink(const char* text, int32_t horizontalAlign, int32_t verticalAlign);

    bool SetLinkText(const char* text, int32_t horizontalAlign, int32_t verticalAlign);
    void SetColors(uint32_t plain, uint32_t link, uint32_t over, uint32_t secondKind);
    // A chosen link stays chosen, across rebuilds too, until another is
    // clicked.
    void SetMemoSelection(bool on) { m_rememberChoice = on; }
    // The scroll level in percent; the pointer test moves by its offset in
    // pixels, the drawing does not.
    void SetScrollLevel(float percent);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // The text without its markup.
    const std::string& GetStrippedText() const { return m_stripped; }
    int32_t GetTextHeight() const { return m_textHeight; }
    int32_t GetScrollOffset() const { return m_scrollOffset; }
    const CBufferSurface* GetPicture() const { return m_pictureValid ? &m_picture : nullptr; }
    uint32_t GetPlainColour() const { return m_plainColour; }
    uint32_t GetLinkColour() const { return m_linkColour; }
    uint32_t GetOverColour() const { return m_overColour; }
    uint32_t GetSecondKindColour() const { return m_secondKindColour; }

private:
    // The first chosen entry, -1 for none or when choices are not kept.
    int32_t ChosenEntry() const;
    bool Build(const char* text, int32_t horizontalAlign, int32_t verticalAlign, int32_t chosen);
    void ReleasePicture();
    // Fills the labels' places in the picture with its background, so that
    // only the coloured labels drawn over it show.
    void ClearLabels();
    // The state's colour, as the labels are drawn.
    uint32_t ColourOf(int32_t state) const;
    // The entry and its neighbours of the same card take the state; the
    // index of the last of them.
    size_t SetLinkState(size_t index, int32_t state);

    std::vector<Entry> m_entries;
    CBufferSurface m_picture;
    bool m_pictureValid = false;
    int32_t m_pictureWidth = 0;
    uint32_t m_plainColour = kPlainColour;
    uint32_t m_linkColour = kLinkColour;
    uint32_t m_secondKindColour = kSecondKindColour;
    uint32_t m_overColour = kOverColour;
    uint8_t m_font = 0;
    int32_t m_textHeight = 0;
    float m_scrollLevel = 0.0f;
    int32_t m_scrollOffset = 0;
    std::unique_ptr<CTxtItem> m_text;
    CViewport m_textRect;
    bool m_needsRedraw = false;
    bool m_rememberChoice = false;
    std::string m_source;
    std::string m_stripped;
    int32_t m_horizontalAlign = 3;
    int32_t m_verticalAlign = 0;
};
