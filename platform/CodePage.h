#pragma once
// The process's multibyte code page: which bytes lead a double-byte
// character, and stepping over whole characters. The core selects the code
// page of the game's language; single-byte pages have no lead bytes.

#include <array>

namespace Platform {

void SetCodePage(int codePage);
int GetCodePage();

namespace Detail {
extern std::array<bool, 256> g_leadBytes;
}

// Text walks ask this for every byte, so it is a table look-up.
inline bool IsLeadByte(unsigned char byte) { return Detail::g_leadBytes[byte]; }

// The character after p; p itself at the terminating zero. A lead byte
// followed by the terminator counts as one byte.
inline const char* CharNext(const char* p)
{
    if (*p == 0)
        return p;
    return (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != 0) ? p + 2 : p + 1;
}

// The character before p, never before start; start when p is start.
const char* CharPrev(const char* start, const char* p);

// Lead bytes of any code page, for text whose code page is not the process's
// (a font interprets bytes in its own character set's page).
bool IsLeadByteIn(int codePage, unsigned char byte);

// The Unicode character of a code (a byte, or lead * 256 + trail) in a code
// page, converted with iconv; 0 when the page has no such character.
char32_t ToUnicode(int codePage, unsigned code);

// The code of the first character of a UTF-8 text in a code page (a byte, or
// lead * 256 + trail); 0 when the page has no such character.
unsigned FromUtf8Character(int codePage, const char* text);

}  // namespace Platform
