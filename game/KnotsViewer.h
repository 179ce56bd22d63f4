#pragma once
#include "game/ScriptScreen.h"

// The knots screen ("Knots", "NewKnot"): its page is a knots page.
class CKnotsViewer : public CScriptScreen {
public:
    CKnotsViewer();

protected:
    CInterface* MakePage() override;
};
