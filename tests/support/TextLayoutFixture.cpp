/*
 * Prepares a text manager once, then feeds each text through its DrawText.
 */
#include "tests/support/TextLayoutFixture.h"

CTextLayoutFixture::CTextLayoutFixture()
{
    manager.Initialize(kDudiriVersion);
    manager.layout = {0, 0, 100, 1000};
    manager.breakAnywhere = true;
}

bool CTextLayoutFixture::Run(const std::string& source, CTextZoneList* zones, CTextSpanList* spans)
{
    text = source;
    manager.text = text.c_str();
    // Counts the terminating zero too, so "abc" gives 4.
    manager.textLength = static_cast<int32_t>(text.size()) + 1;
    manager.font.Select(dc, &gdiFont);
    return manager.DrawText(dc, zones, spans);
}
