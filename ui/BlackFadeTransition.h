#pragma once
#include "ui/ScreenTransition.h"

// A black veil lifting over the new scene; at its end the script given is
// told "Fader" "Black".
class CBlackFadeTransition : public CScreenTransition {
public:
    bool Draw() override;
    void SetParameters(const TransitionParameters& parameters) override;
    void CaptureNew() override {}

    int32_t GetScriptId() const { return m_scriptId; }

private:
    int32_t m_scriptId = -1;
};
