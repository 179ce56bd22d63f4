#pragma once
#include <array>
#include <cstdint>
#include <string>

class CWidget;
class CWidgetContainer;
class CButtonItem;
class CTxtItem;

// Called with the opener's owner value, the button chosen (1 to 3) and the
// opener's user value.
using MsgBoxCallback = void (*)(int32_t owner, int32_t button, int32_t userValue);

// A button of the message box: its label's string id and its sprite.
struct MsgBoxButtonDefinition {
    int32_t labelId = -1;
    std::string spriteFile;
};

// The engine's modal message box: a sprite frame centred on the screen with
// a text and up to three buttons labelled from the string table. There is at
// most one box at a time; the current interface puts it over its page and
// forwards its widget events, the core updates and draws it every frame.
class CMsgBox {
public:
    // Which of the button definitions (1 to 4) each button of a kind uses.
    static constexpr int32_t kKinds = 4;
    static constexpr int32_t kDefinitions = 4;
    static const std::array<std::array<int32_t, 3>, kKinds> kKindButtons;

    // Opens the box with a string-table text (an unknown id gives an empty
    // text) or a text of its own. A script id of 0 stands for the current
    // interface's script. x and y play no part. A kind outside 0 to 3 does
    // nothing and answers false.
    static bool ShowById(int32_t owner, int32_t kind, int32_t textId, float x, float y, MsgBoxCallback callback,
                         int32_t userValue, int32_t scriptId);
    // Kind 0 with a text of its own shows no button: only a script closes it.
    static bool ShowText(int32_t owner, int32_t kind, const char* text, float x, float y, MsgBoxCallback callback,
                         int32_t userValue, int32_t scriptId);
    // A widget event while the box is modal: a release (4) on a button's
    // widget calls the callback with that button's number.
    static void OnButtonNotify(CWidget* widget, int32_t event, intptr_t value);
    // The box's container "MessageBox"; null while no box is open.
    static CWidgetContainer* GetRootWidget() { return s_root; }
    static bool IsOpen() { return s_root != nullptr; }
    // Deletes the box: its container, widgets and items; the container
    // leaves the page root that holds it first.
    static void Destroy();
    // The page root the container was added to (null: none).
    static void SetHost(CWidgetContainer* root) { s_host = root; }
    static CWidgetContainer* GetHost() { return s_host; }
    static void Update(int32_t milliseconds);
    static void Draw();
    // Around a display reset.
    static void ReleaseResources();
    static void RestoreResources();

    // The sprite drawn behind every box.
    static void SetBackgroundSprite(std::string file) { s_backgroundSprite = std::move(file); }
    static const std::string& GetBackgroundSprite() { return s_backgroundSprite; }
    // Button definition 1 to 4: its label's string id and its sprite file.
    static bool SetButtonDefinition(int32_t index, int32_t labelId, std::string spriteFile);
    static int32_t GetButtonLabel(int32_t index);
    static const std::string& GetButtonSprite(int32_t index);

    // What the open box was given.
    static int32_t GetScriptId() { return s_scriptId; }
    static int32_t GetOwner() { return s_owner; }
    // Button 1 to 3, or null when the box has no such button.
    static CButtonItem* GetButton(int32_t number);
    static CTxtItem* GetText() { return s_text; }
    static CTxtItem* GetLabel(int32_t number);
    static int32_t GetButtonCount();

    static constexpr uint32_t kTextColour = 0xFF000000u;
    static constexpr uint32_t kShadowColour = 0xFF808080u;
    static constexpr uint32_t kButtonNormal = 0xFFFFFFFFu;
    static constexpr uint32_t kButtonHighlighted = 0xFFC4544Bu;
    static constexpr uint32_t kButtonDisabled = 0xFFC0C0C0u;

private:
    static bool Open(int32_t owner, int32_t kind, const std::string& text, bool literal, MsgBoxCallback callback,
                     int32_t userValue, int32_t scriptId);
    static void AddButton(int32_t number, const MsgBoxButtonDefinition& definition, int32_t placement);

    static inline std::string s_backgroundSprite;
    static inline std::array<MsgBoxButtonDefinition, kDefinitions> s_definitions;
    static inline CWidgetContainer* s_root = nullptr;
    static inline CWidgetContainer* s_host = nullptr;
    static inline int32_t s_owner = 0;
    static inline int32_t s_scriptId = -1;
    static inline MsgBoxCallback s_callback = nullptr;
    static inline int32_t s_userValue = 0;
    static inline CTxtItem* s_text = nullptr;
    static inline std::array<CButtonItem*, 3> s_buttons{};
    static inline std::array<CTxtItem*, 3> s_labels{};
    static inline std::array<CWidget*, 3> s_buttonWidgets{};
};
