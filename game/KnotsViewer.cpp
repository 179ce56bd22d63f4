#include "game/KnotsViewer.h"

#include "core/Core.h"
#include "game/KnotsInterface.h"

CKnotsViewer::CKnotsViewer()
    : CScriptScreen("Knots", "SCP\\Interface\\Knots.scp", "SCP\\Interface\\KnotsInterface.scp")
{
}

CInterface* CKnotsViewer::MakePage()
{
    const CCore& core = *GetCore();
    return new CKnotsInterface(core.GetScreenWidth(), core.GetScreenHeight());
}
