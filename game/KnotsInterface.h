#pragma once
#include "game/AdventureInterface.h"
#include "ui/MediaViewer2Interface.h"

// The knots page, a paged viewer's page: it borrows the in-game interface's
// text panel and its scroll arrows, which scroll the knot's description
// while it is open.
class CKnotsInterface : public CMediaViewer2Interface {
public:
    ~CKnotsInterface() override;

    bool Create(const char* scriptFile) override;
    void Release() override;
    void Update(int32_t milliseconds) override;
    void SetItemState(CWidget* widget, int32_t event, intptr_t value) override;

    const CAdventureInterface::HudState& GetHudState() const { return m_hudState; }

private:
    // The in-game interface while its widgets are lent to this page.
    CAdventureInterface* m_hud = nullptr;
    CAdventureInterface::HudState m_hudState;
};
