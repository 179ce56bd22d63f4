#pragma once
// A text manager over the fixed-width device: ten pixels a character, lines
// ten pixels high, in a 100-pixel wide rectangle unless a test says otherwise.

#include "files/text/Dudiri.h"
#include "tests/support/FixedWidthTextDevice.h"

#include <string>

struct CTextLayoutFixture {
    CTextLayoutFixture();
    // Selects the font again (after changing it) and lays out text.
    bool Run(const std::string& text, CTextZoneList* zones = nullptr, CTextSpanList* spans = nullptr);

    CFixedWidthTextDevice dc;
    CFixedWidthFont gdiFont;
    CTextManager manager;
    std::string text;
};
