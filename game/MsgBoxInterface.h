#pragma once
#include "core/Interface.h"

#include <array>
#include <cstdint>

class CMsgBoxScreen;
class CWidget;

// The page of the game's scripted question: a text of the string table and
// up to three buttons over the darkened screen. A press on a button plays
// "Choix"; its release queues "Clic", named after the button, for the script
// of the interface that was current when the question opened.
class CMsgBoxInterface : public CInterface {
public:
    static constexpr int32_t kButtons = 3;
    static constexpr int32_t kCursor = 14;
    static constexpr uint32_t kShade = 0xB4000000;

    CMsgBoxInterface(uint32_t width, uint32_t height) : CInterface(width, height) {}
    ~CMsgBoxInterface() override;

    // The owner whose four string ids (text, then the labels of buttons 1 to
    // 3; -1 leaves the element out) the page shows.
    void SetOwner(CMsgBoxScreen* owner) { m_owner = owner; }
    void SetPreviousInterface(CInterface* previous) { m_previous = previous; }
    CInterface* GetPreviousInterface() const { return m_previous; }

    bool Create(const char* scriptFile) override;
    void Release() override;
    void Update(int32_t time) override;
    void Draw() override;
    std::optional<std::string> ExecuteCommand(const char*, const char*) override { return std::nullopt; }
    void SetItemState(CWidget* widget, int32_t event, intptr_t value) override;

    CWidget* GetBackground() const { return m_background; }
    // Buttons 1 to 3; null when left out.
    CWidget* GetButton(int32_t number) const { return m_buttons[size_t(number - 1)]; }
    CWidget* GetText() const { return m_text; }
    bool IsAccepting() const { return m_accepting; }
    uint32_t GetOpeningTime() const { return m_openingTime; }

private:
    bool AddBackground();
    bool AddButton(int32_t number, int32_t labelId);
    bool AddText(int32_t textId);
    // The number (1 to 3) of one of the page's buttons; 0 for any other widget.
    int32_t ButtonNumber(const CWidget* widget) const;

    CMsgBoxScreen* m_owner = nullptr;
    CInterface* m_previous = nullptr;
    CWidget* m_background = nullptr;
    std::array<CWidget*, kButtons> m_buttons{};
    CWidget* m_text = nullptr;
    bool m_accepting = false;
    uint32_t m_openingTime = 0;
    uint32_t m_openingDelay = 0;
};
