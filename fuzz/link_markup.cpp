// Link markup in running text from any bytes: the first byte picks the code
// page (single-byte, Japanese, Chinese, Korean, Taiwanese), the rest is the
// text. Every link found must lie inside the stripped text.
#include "ui/LinkMarkup.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static constexpr int kCodePages[] = {1252, 932, 936, 949, 950};
    const int codePage = kCodePages[data[0] % 5];
    LinkMarkup markup;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (CLinkMarkupParser::Parse(text, codePage, markup) != LinkMarkupError::kNone)
        return 0;
    if (markup.text.size() > text.size())
        std::abort();
    for (const LinkMarkupLink& link : markup.links)
        if (link.start > markup.text.size() || link.length > markup.text.size() - link.start ||
            link.length > CLinkMarkupParser::kMaxLabel || link.card < 0)
            std::abort();
    return 0;
}
