#pragma once
// The text library: layout (CTextManager), fonts (CTextFont), line-break
// rules, and the zone and span lists a layout reports into. Callers start
// the library with CTextManager::Initialize(kDudiriVersion).

#include "files/text/TextFont.h"
#include "files/text/TextManager.h"
#include "files/text/TextSpanList.h"
#include "files/text/TextZoneList.h"

constexpr int kDudiriVersion = 25803;
