// Lays out arbitrary bytes as a Shift-JIS or single-byte text, with the
// layout settings taken from the first bytes.
#include "platform/CodePage.h"
#include "tests/support/TextLayoutFixture.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// One layout object per code page, as the font manager keeps one: its font
// stays selected, so the width tables are read once.
CTextLayoutFixture& Fixture(bool doubleByte)
{
    static CTextLayoutFixture fixtures[2];
    CTextLayoutFixture& f = fixtures[doubleByte];
    f.gdiFont.charSet = doubleByte ? Platform::SHIFTJIS_CHARSET : Platform::ANSI_CHARSET;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const bool doubleByte = (data[0] & 1) != 0;
    Platform::SetCodePage(doubleByte ? 932 : 1252);
    CTextLayoutFixture& f = Fixture(doubleByte);
    f.dc.draws.clear();
    f.manager.layout.right = static_cast<int8_t>(data[1]);
    f.manager.horizontalAlign = data[2] % 5;
    f.manager.verticalAlign = (data[2] / 5) % 4;
    f.manager.breakAnywhere = (data[3] & 1) != 0;
    f.manager.font.lineEnd = (data[3] >> 1) % 3;
    CTextZoneList zones;
    CTextSpanList spans;
    f.text.assign(reinterpret_cast<const char*>(data + 4), size - 4);
    spans.AddSpan(f.text.c_str() + f.text.size() / 3, static_cast<int>(f.text.size() / 3), 1);
    f.Run(f.text, &zones, &spans);
    return 0;
}
