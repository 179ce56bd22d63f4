#pragma once
#include "framework/Viewport.h"

// A rectangle of screen pixels a camera sees something in, and whether it
// sees it at all (an unseen one is all zero).
struct CScreenRect {
    CViewport rect;
    bool visible = false;
};
