#pragma once
#include "items/Item.h"

// A sprite-world item of a scene.
class CSpwItem : public CItem {
public:
    static bool RegisterLoader();
    // Hover cursor and clicks of every sprite-world item; on by default.
    static void SetInteractive(bool interactive) { s_interactive = interactive; }
    static bool IsInteractive() { return s_interactive; }

private:
    static inline bool s_interactive = true;
};
