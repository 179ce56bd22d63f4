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

// The same grey for a vector of pixels at once. Every sum is a whole number
// below 2^24, so single precision holds it exactly, and a sum times 0.001f
// truncates to the sum / 1000 for every sum up to 255 * 1000. (Vectors go by
// reference: eight-lane ones by value would change the calling convention
// between code with and without 256-bit vectors.)
template <class U>
[[gnu::always_inline]] inline void GreyOf(U& grey, const U& blue, const U& green, const U& red)
{
    using I = typename TLanes<U>::Int;
    using F = typename TLanes<U>::Float;
    const F sum = __builtin_convertvector(I(blue), F) * 114.0f + __builtin_convertvector(I(green), F) * 587.0f +
                  __builtin_convertvector(I(red), F) * 299.0f;
    grey = U(__builtin_convertvector(sum * 0.001f, I));
}

// Sixteen pixels (or a pair of blocks, thirty-two) turned grey, four to a lane.
template <class Block>
[[gnu::always_inline]] inline void GreyBlock(Block& block)
{
    using U = decltype(block.x0);
    const U m = U{} + 0xFFu;
    U q0, q1, q2, q3;
    GreyOf(q0, block.x0 & m, block.x0 >> 8 & m, block.x0 >> 16 & m);
    GreyOf(q1, block.x0 >> 24, block.x1 & m, block.x1 >> 8 & m);
    GreyOf(q2, block.x1 >> 16 & m, block.x1 >> 24, block.x2 & m);
    GreyOf(q3, block.x2 >> 8 & m, block.x2 >> 16 & m, block.x2 >> 24);
    block.x0 = q0 | q0 << 8 | q0 << 16 | q1 << 24;
    block.x1 = q1 | q1 << 8 | q2 << 16 | q2 << 24;
    block.x2 = q2 | q3 << 8 | q3 << 16 | q3 << 24;
}

// Whole rows: pairs of blocks when the code has 256-bit vectors, then single
// blocks, then the pixels left over.
template <bool kPairs>
[[gnu::always_inline]] inline void GreyRows(uint8_t* pixels, int32_t width, int32_t height, size_t pitch)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + static_cast<size_t>(y) * pitch;
        int32_t x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if constexpr (kPairs)
                for (; x + 2 * kBgrBlockPixels <= width; x += 2 * kBgrBlockPixels, p += 6 * kBgrBlockPixels) {
                    SBgrBlockPair pair = LoadBgrBlockPair(p);
                    GreyBlock(pair);
                    StoreBgrBlockPair(p, pair);
                }
            for (; x + kBgrBlockPixels <= width; x += kBgrBlockPixels, p += 3 * kBgrBlockPixels) {
                SBgrBlock block = LoadBgrBlock(p);
                GreyBlock(block);
                StoreBgrBlock(p, block);
            }
        }
        GreyPixels(p, width - x);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The pairs in 256-bit vectors, for the machines that have them.
[[gnu::target("avx2")]] void GreyRowsAvx2(uint8_t* pixels, int32_t width, int32_t height, size_t pitch)
{
    GreyRows<true>(pixels, width, height, pitch);
}
#endif

}  // namespace

void ConvertToGreyscale(uint8_t* pixels, int32_t width, int32_t height, size_t pitch)
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return GreyRowsAvx2(pixels, width, height, pitch);
#endif
    ConvertToGreyscaleBaseline(pixels, width, height, pitch);
}

void ConvertToGreyscaleBaseline(uint8_t* pixels, int32_t width, int32_t height, size_t pitch)
{
    GreyRows<false>(pixels, width, height, pitch);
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
