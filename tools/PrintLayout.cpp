#include "tools/PrintLayout.h"

#include "platform/CodePage.h"

#include <bit>
#include <cstring>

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

using U32x4 = uint32_t __attribute__((vector_size(16)));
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

constexpr int32_t kBlockPixels = 16;

// Sixteen pixels, 48 bytes: read as twelve words, regrouped so that each lane
// holds the three words of four pixels, turned grey lane by lane and put back.
void GreyBlock(uint8_t* p)
{
    U32x4 v0, v1, v2;
    std::memcpy(&v0, p, 16);
    std::memcpy(&v1, p + 16, 16);
    std::memcpy(&v2, p + 32, 16);
    // Lane i: bytes b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3 of the pixels 4i to 4i + 3.
    const U32x4 x0 = __builtin_shufflevector(__builtin_shufflevector(v0, v1, 0, 3, 6, 7), v2, 0, 1, 2, 5);
    const U32x4 x1 = __builtin_shufflevector(__builtin_shufflevector(v0, v1, 1, 4, 7, 7), v2, 0, 1, 2, 6);
    const U32x4 x2 = __builtin_shufflevector(__builtin_shufflevector(v0, v1, 2, 5, 5, 5), v2, 0, 1, 4, 7);
    const U32x4 m = {0xFF, 0xFF, 0xFF, 0xFF};
    const U32x4 q0 = GreyOf(x0 & m, x0 >> 8 & m, x0 >> 16 & m);
    const U32x4 q1 = GreyOf(x0 >> 24, x1 & m, x1 >> 8 & m);
    const U32x4 q2 = GreyOf(x1 >> 16 & m, x1 >> 24, x2 & m);
    const U32x4 q3 = GreyOf(x2 >> 8 & m, x2 >> 16 & m, x2 >> 24);
    const U32x4 y0 = q0 | q0 << 8 | q0 << 16 | q1 << 24;
    const U32x4 y1 = q1 | q1 << 8 | q2 << 16 | q2 << 24;
    const U32x4 y2 = q2 | q3 << 8 | q3 << 16 | q3 << 24;
    const U32x4 w0 = __builtin_shufflevector(__builtin_shufflevector(y0, y1, 0, 4, 1, 5), y2, 0, 1, 4, 2);
    const U32x4 w1 = __builtin_shufflevector(__builtin_shufflevector(y0, y1, 5, 2, 6, 3), y2, 0, 5, 1, 2);
    const U32x4 w2 = __builtin_shufflevector(__builtin_shufflevector(y0, y1, 7, 3, 7, 7), y2, 6, 1, 0, 7);
    std::memcpy(p, &w0, 16);
    std::memcpy(p + 16, &w1, 16);
    std::memcpy(p + 32, &w2, 16);
}

}  // namespace

void ConvertToGreyscale(uint8_t* pixels, int32_t width, int32_t height, size_t pitch)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + static_cast<size_t>(y) * pitch;
        int32_t x = 0;
        if constexpr (std::endian::native == std::endian::little)
            for (; x + kBlockPixels <= width; x += kBlockPixels, p += 3 * kBlockPixels)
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
