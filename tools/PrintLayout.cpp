#include "tools/PrintLayout.h"

#include "platform/CodePage.h"

namespace {

constexpr int kMaxLinkDigits = 15;

bool IsBreak(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string RemoveLinkMarkup(std::string_view body)
{
    enum class State { kText, kNumber, kLink };
    State state = State::kText;
    int digits = 0;
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (Platform::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < body.size()) {
            if (state == State::kNumber)
                state = State::kText;
            out.append(body.substr(i, 2));
            ++i;
            continue;
        }
        if (c == '@') {
            if (state == State::kText) {
                state = State::kNumber;
                digits = 0;
            }
            continue;
        }
        if (c == '[') {
            if (state == State::kNumber)
                state = State::kLink;
            continue;
        }
        if (c == ']') {
            if (state == State::kLink)
                state = State::kText;
            continue;
        }
        if (state == State::kNumber) {
            if (c >= '0' && c <= '9') {
                if (++digits > kMaxLinkDigits)
                    return std::string(body);
                continue;
            }
            // An at sign without a number is no link.
            state = State::kText;
        }
        out += c;
    }
    return out;
}

TextFit FitTextToRect(std::string_view text, Platform::CPrintTarget& target, const Platform::PrintRect& rect,
                      int32_t fontHeight)
{
    bool hasBreak = false;
    size_t lastBreak = 0;
    // Each beginning of the text is wrapped as the target would wrap it alone.
    Platform::CLineWrapper wrapper(text, rect.Width(),
                                   [&](std::string_view line) { return target.MeasureLine(line, fontHeight); });
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i]))
            continue;
        wrapper.ReadTo(i);
        const int32_t height = static_cast<int32_t>(wrapper.LineCount()) * fontHeight;
        if (rect.top + height > rect.bottom) {
            if (!hasBreak)
                return {};
            TextFit fit{lastBreak, false, lastBreak};
            while (fit.next < text.size() && IsBreak(text[fit.next]))
                ++fit.next;
            fit.hasNext = fit.next < text.size();
            return fit;
        }
        hasBreak = true;
        lastBreak = i;
    }
    return {text.size(), false, text.size()};
}

void ConvertToGreyscale(uint8_t* pixels, int32_t width, int32_t height, size_t pitch)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            // Exact in whole numbers: the weights are thousandths.
            const uint32_t grey = (114u * p[0] + 587u * p[1] + 299u * p[2]) / 1000u;
            p[0] = p[1] = p[2] = static_cast<uint8_t>(grey);
        }
    }
}

Platform::PrintRect FitPictureToPage(int32_t width, int32_t height, int32_t pageWidth, int32_t pageHeight)
{
    int64_t fittedHeight = pageHeight;
    int64_t fittedWidth = int64_t(pageHeight) * width / height;
    if (fittedWidth > pageWidth) {
        fittedWidth = pageWidth;
        fittedHeight = int64_t(pageWidth) * height / width;
    }
    const auto left = static_cast<int32_t>((pageWidth - fittedWidth) / 2);
    const auto top = static_cast<int32_t>((pageHeight - fittedHeight) / 2);
    return {left, top, left + static_cast<int32_t>(fittedWidth), top + static_cast<int32_t>(fittedHeight)};
}
