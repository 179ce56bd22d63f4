/*
 * Converts characters between Unicode and multibyte code pages, and finds character boundaries in
 * multibyte text. Selecting the process's page rebuilds a lead-byte table that the stepping
 * functions read, while the conversions take their page as an argument and ignore that selection.
 * Both conversion directions open an iconv descriptor on first use of a page, keep it until exit,
 * and serialise access with a mutex of their own.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

namespace Detail {
// All false until a page is selected, which agrees with the initial page 1252, as it has no lead
// bytes.
std::array<bool, 256> g_leadBytes{};
}

namespace {

int g_codePage = 1252;

bool LeadsIn(int codePage, unsigned byte)
{
    switch (codePage) {
    case 932:
        // The gap from 0xA0 to 0xDF matters: half-width katakana there are single bytes, so
        // treating them as leads would swallow the next character.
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

bool IsLeadByteIn(int codePage, unsigned char byte) { return LeadsIn(codePage, byte); }

namespace {

// Marks a cache entry not yet converted. It lies above the last Unicode character, 0x10FFFF, so no
// result can collide with it, and 0 stays free to mean "no such character".
constexpr char32_t kUnknown = 0xFFFFFFFF;

// One code page's conversions, filled a block of 256 codes at a time.
class CConversionTable {
public:
    explicit CConversionTable(int codePage)
        : m_codePage(codePage), m_iconv(iconv_open("UTF-32LE", ("CP" + std::to_string(codePage)).c_str()))
    {
    }
    ~CConversionTable()
    {
        if (m_iconv != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_iconv);
    }
    CConversionTable(const CConversionTable&) = delete;
    CConversionTable& operator=(const CConversionTable&) = delete;

    char32_t Convert(unsigned code)
    {
        const unsigned block = code >> 8;
        if (m_blocks.size() <= block)
            m_blocks.resize(block + 1);
        // Code 0x82A0 lands in block 0x82, entry 0xA0. Single bytes share block 0.
        std::vector<char32_t>& entries = m_blocks[block];
        if (entries.empty())
            entries.assign(256, kUnknown);
        char32_t& entry = entries[code & 0xFF];
        // A failed conversion is stored as 0, so it is not tried again either.
        if (entry == kUnknown)
            entry = ConvertOne(code);
        return entry;
    }

private:
    char32_t ConvertOne(unsigned code)
    {
        if (m_iconv == reinterpret_cast<iconv_t>(-1) || code > 0xFFFF)
            return 0;
        char bytes[2];
        size_t length = 0;
        if (code > 0xFF) {
            // Without this check, iconv could read the two bytes as two separate characters.
            if (!LeadsIn(m_codePage, code >> 8))
                return 0;
            bytes[length++] = static_cast<char>(code >> 8);
        }
        bytes[length++] = static_cast<char>(code & 0xFF);
        char* in = bytes;
        char32_t result = 0;
        char* out = reinterpret_cast<char*>(&result);
        size_t outLeft = sizeof result;
        // Returns the descriptor to its initial state, so a previous failed conversion cannot
        // affect this one.
        iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_iconv, &in, &length, &out, &outLeft) == static_cast<size_t>(-1) || length != 0)
            return 0;
        return result;
    }

    int m_codePage;
    iconv_t m_iconv;
    std::vector<std::vector<char32_t>> m_blocks;
};

}  // namespace

char32_t ToUnicode(int codePage, unsigned code)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CConversionTable>> tables;
    // Held through the conversion too, because Convert fills the cache and uses a descriptor that
    // threads must not share at the same time.
    const std::lock_guard lock(mutex);
    auto& table = tables[codePage];
    if (!table)
        table = std::make_unique<CConversionTable>(codePage);
    return table->Convert(code);
}

unsigned FromUtf8Character(int codePage, const char* text)
{
    if (!text || !*text)
        return 0;
    size_t length = 1;
    // Continuation bytes have the form 10xxxxxx, so the count stops at the next character or the
    // terminator.
    while (text[length] != 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    // One converter per code page, closed at exit.
    struct CConverter {
        explicit CConverter(int page) : handle(iconv_open(("CP" + std::to_string(page)).c_str(), "UTF-8")) {}
        ~CConverter()
        {
            if (handle != reinterpret_cast<iconv_t>(-1))
                iconv_close(handle);
        }
        CConverter(const CConverter&) = delete;
        CConverter& operator=(const CConverter&) = delete;
        iconv_t handle;
    };
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CConverter>> converters;
    const std::lock_guard lock(mutex);
    std::unique_ptr<CConverter>& slot = converters[codePage];
    if (!slot)
        slot = std::make_unique<CConverter>(codePage);
    iconv_t converter = slot->handle;
    if (converter == reinterpret_cast<iconv_t>(-1))
        return 0;
    char input[8] = {};
    std::memcpy(input, text, std::min<size_t>(length, sizeof input - 1));
    char* in = input;
    size_t inLeft = std::min<size_t>(length, sizeof input - 1);
    unsigned char output[4] = {};
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof output;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
        return 0;
    const size_t written = sizeof output - outLeft;
    if (written == 1)
        return output[0];
    // In page 932, hiragana A (E3 81 82 in UTF-8) comes out as the bytes 82 A0 and returns 0x82A0.
    if (written == 2)
        return unsigned(output[0]) << 8 | output[1];
    return 0;
}

const char* CharPrev(const char* start, const char* p)
{
    if (p <= start)
        return start;
    // Every byte that cannot lead ends a character, so characters can be
    // paired up again from just after the last such byte before p - 1.
    const char* q = p - 1;
    while (q > start && IsLeadByte(static_cast<unsigned char>(q[-1])))
        --q;
    // The bytes from q up to p - 1 can all lead, so they pair up from q. An even count leaves p -
    // 1 standing alone; an odd count makes it the trail of p - 2. For 'A' 81 81 in page 932, q
    // stops at the first 81, the count is 1, and the result is p - 2.
    return ((p - 1 - q) % 2 == 0) ? p - 1 : p - 2;
}

}  // namespace Platform
