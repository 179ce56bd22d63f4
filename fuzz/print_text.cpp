// A card body as the print manager reads it: link markup taken out, then cut
// into what fits a page, with the rectangle and code page from the first bytes.
#include "platform/CodePage.h"
#include "tests/support/RecordingPrintTarget.h"
#include "tools/PrintLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    Platform::SetCodePage((data[0] & 1) ? 932 : 1252);
    static CRecordingPrintTarget target(2400, 3400);
    const int32_t width = data[1] * 4;
    const int32_t height = data[2] * 4;
    const int32_t fontHeight = 1 + data[3] % 64;
    const std::string body = RemoveLinkMarkup(std::string_view(reinterpret_cast<const char*>(data + 4), size - 4));
    std::string_view rest = body;
    for (int page = 0; page < 10 && !rest.empty(); ++page) {
        const TextFit fit = FitTextToRect(rest, target, {0, 0, width, height}, fontHeight);
        if (fit.length == 0 || fit.length > rest.size() || (fit.hasNext && fit.next > rest.size()))
            break;
        rest = fit.hasNext ? rest.substr(fit.next) : std::string_view();
    }
    return 0;
}
