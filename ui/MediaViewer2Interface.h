#pragma once
#include "core/Interface.h"
#include "ui/MediaViewer2Page.h"
#include "ui/Widget.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CLstBoxItem;

// The page of a paged viewer screen: its script declares, one text command
// at a time, a default page whose elements show on every page and numbered
// pages of texts, pictures, sprites, buttons, sliders, lists and save slots.
// Showing a page builds its elements' widgets afresh; the page turns with
// the page buttons, the commands or its timer, and can end on a click.
class CMediaViewer2Interface : public CInterface {
public:
    static constexpr uint32_t kWidth = 640;
    static constexpr uint32_t kHeight = 480;
    // The screen transition of a timed page turn.
    static constexpr int32_t kTurnTransition = 25;
    // Engine key codes.
    static constexpr int32_t kKeyEscape = 1;
    static constexpr int32_t kKeySpace = 57;

    CMediaViewer2Interface() : CInterface(kWidth, kHeight) {}
    ~CMediaViewer2Interface() override;

    // The base page with the script, then the script's Initialize.
    bool Create(const char* scriptFile) override;
    void Release() override;
    void Update(int32_t time) override;
    void Draw() override;
    // Unknown commands, and commands that need arguments given none, go on
    // to the core's main interface. Always answers nothing.
    std::optional<std::string> ExecuteCommand(const char* command, const char* arguments) override;
    // A left click on a page button turns the page; on a slider it starts
    // the drag.
    void SetItemState(CWidget* widget, int32_t event, intptr_t value) override;

    // Nothing for 0 or a number beyond the pages.
    void DisplayPage(uint32_t number);
    void DisplayFirstPage() { DisplayPage(1); }
    void DisplayLastPage() { DisplayPage(uint32_t(m_pages.size())); }
    void DisplayPreviousPage();
    void DisplayNextPage();
    // False, with no background left, when the picture cannot be read.
    bool SetBackground(const std::string& file);
    void UpdatePageButtons();

    const CMediaViewer2Page& GetDefaultPage() const { return m_defaultPage; }
    const std::vector<CMediaViewer2Page>& GetPages() const { return m_pages; }
    uint32_t GetCurrentPage() const { return m_currentPage; }
    int32_t GetPageTimeLimit() const { return m_pageTimeLimit; }
    bool IsPageTransition() const { return m_pageTransition; }
    bool IsCursorShown() const { return m_cursorShown; }
    bool IsQuitOnClick() const { return m_quitOnClick; }
    bool IsQuitArmed() const { return m_quitArmed; }
    const CMediaViewer2Element* GetDraggedSlider() const { return m_draggedSlider; }
    uint32_t GetTextColour() const { return m_textColour; }
    const std::array<uint32_t, 4>& GetListColours() const { return m_listColours; }

private:
    using Command = void (CMediaViewer2Interface::*)(const char* arguments);
    struct CommandWord {
        const char* word;
        bool needsArguments;
        Command run;
    };
    static const CommandWord kCommands[];

    // Commands (MediaViewer2Commands.cpp).
    void SetDefaultBackgroundCommand(const char* arguments);
    void AddPageCommand(const char* arguments);
    void AddTextCommand(const char* arguments);
    void AddPictureCommand(const char* arguments);
    void AddSpriteCommand(const char* arguments);
    void SetButtonTypeCommand(const char* arguments);
    void AddButtonCommand(const char* arguments);
    void AddButtonFirstPageCommand(const char* arguments);
    void AddButtonPreviousPageCommand(const char* arguments);
    void AddButtonNextPageCommand(const char* arguments);
    void AddButtonLastPageCommand(const char* arguments);
    void AddSliderCommand(const char* arguments);
    void AddListCommand(const char* arguments);
    void AddListSliderCommand(const char* arguments);
    void AddSaveItemCommand(const char* arguments);
    void DisplayPageCommand(const char* arguments);
    void DisplayFirstPageCommand(const char*) { DisplayFirstPage(); }
    void DisplayLastPageCommand(const char*) { DisplayLastPage(); }
    void DisplayPreviousPageCommand(const char*) { DisplayPreviousPage(); }
    void DisplayNextPageCommand(const char*) { DisplayNextPage(); }
    void SetPageTransitionCommand(const char* arguments);
    void QuitIfClickCommand(const char* arguments);
    void ShowCursorCommand(const char* arguments);
    void SetTextColorCommand(const char* arguments);
    void SetColorCommand(const char* arguments);
    void SetListActiveColorCommand(const char* arguments);
    void SetListInactiveColorCommand(const char* arguments);
    void SetListDisabledColorCommand(const char* arguments);
    void SetListFocusColorCommand(const char* arguments);
    void SetNotifyCommand(const char* arguments);
    void SetPictureCommand(const char* arguments);
    void SetSpriteCommand(const char* arguments);
    void SetTextCommand(const char* arguments);
    void SetTextMultipleCommand(const char* arguments);
    void SetTextDirectCommand(const char* arguments);
    void SetVisibleCommand(const char* arguments);
    void ClearListCommand(const char* arguments);
    void AddListTextCommand(const char* arguments);
    void AddListTextIDCommand(const char* arguments);
    void SetButtonStateCommand(const char* arguments);
    void SetListSelectionCommand(const char* arguments);

    // The page new elements go to: the last page added, else the default one.
    CMediaViewer2Page& LastPage() { return m_pages.empty() ? m_defaultPage : m_pages.back(); }
    CMediaViewer2Element& AddElement(int32_t kind, int32_t x, int32_t y, int32_t textId, const std::string& name);
    void AddPageButton(const char* name, const char* arguments);
    void SetListColour(size_t which, const char* arguments);
    // The first element of the name in the default page and in every page.
    std::vector<CMediaViewer2Element*> Named(const std::string& name);
    // The first list of the name that has a widget.
    CLstBoxItem* ShownList(const std::string& name);
    // Text elements of the name show their composed text again.
    void ShowTexts(const std::string& name);
    void ShowElement(CMediaViewer2Element& element);
    void HideElements(CMediaViewer2Page& page);
    CMediaViewer2Element* FindSliderElement(const CWidget* widget);
    void UpdateTiming();
    void UpdateQuitOnClick();
    void UpdateDrag();
    // What Release and the destructor undo first.
    void ClearDisplay();

    CMediaViewer2Page m_defaultPage{"--", -1, -1, -1};
    std::vector<CMediaViewer2Page> m_pages;
    uint32_t m_currentPage = 0;
    uint32_t m_pageStart = 0;
    int32_t m_pageTimeLimit = -1;
    bool m_pageTransition = false;
    bool m_cursorShown = true;
    bool m_quitOnClick = false;
    bool m_quitArmed = false;
    int32_t m_buttonType = 0;
    uint32_t m_textColour = 0xff000000;
    std::array<uint32_t, 4> m_listColours = CMediaViewer2Element::kListColours;
    CMediaViewer2Element* m_draggedSlider = nullptr;
    int32_t m_grabHeight = -1;
    bool m_created = false;
    // The widgets of elements built anew, kept until the frame after: a page
    // shown again by a click on one of its own widgets replaces that widget
    // while the click is still handled, and the interface lets go of it (the
    // widget hovered, the widget pressed) at its next hit test.
    std::vector<std::unique_ptr<CWidget>> m_retired;
};
