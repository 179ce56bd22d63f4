#pragma once
#include <array>
#include <cstdint>
#include <string>

class CItem;
class CWidget;

// One element a viewer script declared: what it is, where, and with what,
// kept as a record so the element's widget and item can be built again each
// time its page is shown. Positions and sizes are pixels of the screen.
class CMediaViewer2Element {
public:
    enum Kind : int32_t { kText = 0, kPicture, kSprite, kButton, kSlider, kList, kSaveSlot };
    // The longest composed text of a text element.
    static constexpr size_t kTextLimit = 1023;
    // The first text id that stands for the direct text.
    static constexpr int32_t kDirectText = -2;
    static constexpr std::array<uint32_t, 4> kListColours = {0xffffff00, 0xfffa0000, 0xff969696, 0xffffffff};

    // An empty name, "-" or "--" becomes "MV_WMedia" + the index, and such
    // an element starts disabled.
    CMediaViewer2Element(int32_t kind, int32_t x, int32_t y, int32_t textId, const std::string& name, int32_t index);
    virtual ~CMediaViewer2Element();
    CMediaViewer2Element(const CMediaViewer2Element&) = delete;
    CMediaViewer2Element& operator=(const CMediaViewer2Element&) = delete;

    // Builds the element's widget and item afresh (the old ones go); the
    // item tells scriptId. Null when they cannot be made.
    CWidget* CreateWidget(int32_t scriptId);
    void DeleteWidget();
    // The text of a text element: the strings of its ids, or its direct
    // text, cut at kTextLimit characters.
    std::string ComposeText() const;
    // The item's name: the kind's prefix and the index ("MV_Txt3").
    std::string ItemName() const;
    // An item for the picture or sprite file, as the widget shows it.
    CItem* MakePicture(const std::string& file) const;
    CItem* MakeSprite(const std::string& file) const;

    int32_t kind;
    int32_t x;
    int32_t y;
    int32_t textId;
    std::string name;
    bool enabled = true;
    bool visible = true;
    int32_t buttonType = 0;
    std::array<int32_t, 3> textIds = {-1, -1, -1};
    std::string directText;
    int32_t width = -1;
    int32_t height = -1;
    int32_t font = 0;
    uint32_t textColour = 0xff000000;
    int32_t alignment = 4;
    std::string file;
    int32_t framesPerSecond = -1;
    int32_t frame = 0;
    int32_t sliderValue = -1;
    int32_t sliderWidth = -1;
    std::array<uint32_t, 4> listColours = kListColours;
    int32_t scrollX = -1;
    int32_t scrollY = -1;
    int32_t scrollWidth = -1;
    int32_t scrollHeight = -1;
    std::string scrollUp;
    std::string scrollThumb;
    std::string scrollDown;
    int32_t index;
    // Owned; its item goes with it.
    CWidget* widget = nullptr;

private:
    CItem* MakeItem(int32_t scriptId) const;
    CItem* MakeText() const;
    CItem* MakeButton() const;
    CItem* MakeList(int32_t scriptId) const;
    CWidget* MakeWidget(CItem* item) const;
};
