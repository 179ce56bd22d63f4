#pragma once
#include "ui/Screen.h"

// The engine's menu screen "Menu" with its named pages.
class CMenu : public CScreen {};
