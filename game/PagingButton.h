#pragma once
#include <cstdint>

class CInterface;
class CWidget;
class CWidgetContainer;

// A paging arrow of the game's screens: the widget gets a button of the
// sprite centred on it that reports to the page's script and to the page,
// and goes enabled into the root. The widget is returned.
CWidget* AddPagingButton(CWidgetContainer& root, CWidget* widget, const char* button, const char* sprite,
                         int32_t scriptId, CInterface* page);
