#pragma once
#include "items/Item.h"

// A clickable zone of a scene.
class CZoneItem : public CItem {
public:
    static bool RegisterLoader();
    // Hover cursor and clicks of every zone; on by default.
    static void SetInteractive(bool interactive) { s_interactive = interactive; }
    static bool IsInteractive() { return s_interactive; }

private:
    static inline bool s_interactive = true;
};
