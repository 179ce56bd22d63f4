#include "tools/PrintLayout.h"

#include "framework/BgrBlock.h"
#include "platform/CodePage.h"

#include <bit>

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

namespace {

// Exact in whole numbers: the weights are thousandths.
uint8_t GreyOf(uint32_t blue, uint32_t green, uint32_t red)
{
    return static_cast<uint8_t>((114u * blue + 587u * green + 299u * red) / 1000u);
}

void GreyPixels(uint8_t* p, int32_t count)
{
    for (int32_t x = 0; x < count; ++x, p += 3)
        p[0] = p[1] = p[2] = GreyOf(p[0], p[1], p[2]);
}

using I32x4 = int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));

// The same grey for four pixels at once. Every sum is a whole number below
// 2^24, so single precision holds it exactly, and a sum times 0.001f
// truncates to the sum / 1000 for every sum up to 255 * 1000.
U32x4 GreyOf(U32x4 blue, U32x4 green, U32x4 red)
{
    const F32x4 sum = __builtin_convertvector(I32x4(blue), F32x4) * 114.0f +
                      __builtin_convertvector(I32x4(green), F32x4) * 587.0f +
                      __builtin_convertvector(I32x4(red), F32x4) * 299.0f;
    return U32x4(__builtin_convertvector(sum * 0.001f, I32x4));
}

// Sixteen pixels turned grey, four to a lane.
void GreyBlock(uint8_t* p)
{
    const SBgrBlock in = LoadBgrBlock(p);
    const U32x4 m = {0xFF, 0xFF, 0xFF, 0xFF};
    const U32x4 q0 = GreyOf(in.x0 & m, in.x0 >> 8 & m, in.x0 >> 16 & m);
    const U32x4 q1 = GreyOf(in.x0 >> 24, in.x1 & m, in.x1 >> 8 & m);
    const U32x4 q2 = GreyOf(in.x1 >> 16 & m, in.x1 >> 24, in.x2 & m);
    const U32x4 q3 = GreyOf(in.x2 >> 8 & m, in.x2 >> 16 & m, in.x2 >> 24);
    StoreBgrBlock(p, {q0 | q0 << 8 | q0 << 16 | q1 << 24, q1 | q1 << 8 | q2 << 16 | q2 << 24,
                      q2 | q3 << 8 | q3 << 16 | q3 << 24});
}

}  // namespace

void ConvertToGreyscale(uint8_t* pixels, int32_t width, int32_t height, size_t pitch)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + static_cast<size_t>(y) * pitch;
        int32_t x = 0;
        if constexpr (std::endian::native == std::endian::little)
            for (; x + kBgrBlockPixels <= width; x += kBgrBlockPixels, p += 3 * kBgrBlockPixels)
                GreyBlock(p);
        GreyPixels(p, width - x);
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
