/*
 * Supplies the paged viewer with its two script paths and its page type.
 */
#include "game/KnotsViewer.h"

#include "game/KnotsInterface.h"

CKnotsViewer::CKnotsViewer() : CMediaViewer2("SCP\\Interface\\Knots.scp", "SCP\\Interface\\KnotsInterface.scp") {}

bool CKnotsViewer::CreateViewerPage() { return ShowPage(new CKnotsInterface); }
