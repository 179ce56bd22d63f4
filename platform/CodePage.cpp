#include "platform/CodePage.h"

namespace Platform {

namespace Detail {
std::array<bool, 256> g_leadBytes{};
}

namespace {

int g_codePage = 1252;

bool LeadsIn(int codePage, unsigned byte)
{
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

}  // namespace

void SetCodePage(int codePage)
{
    g_codePage = codePage;
    for (unsigned byte = 0; byte < 256; ++byte)
        Detail::g_leadBytes[byte] = LeadsIn(codePage, byte);
}

int GetCodePage() { return g_codePage; }

const char* CharPrev(const char* start, const char* p)
{
    if (p <= start)
        return start;
    // Every byte that cannot lead ends a character, so characters can be
    // paired up again from just after the last such byte before p - 1.
    const char* q = p - 1;
    while (q > start && IsLeadByte(static_cast<unsigned char>(q[-1])))
        --q;
    return ((p - 1 - q) % 2 == 0) ? p - 1 : p - 2;
}

}  // namespace Platform
