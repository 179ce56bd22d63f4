/*
 * Converts picture rows between pixel layouts and enlarges 640-pixel pictures by fixed ratios. The
 * converters share ForEachRow, which works out row addresses and the usable width and calls a
 * lambda per row; the dithering ones add DitherRows, which picks table offsets by position. The
 * scalers share ScaleRows, which reads pixels through an input type, widens a group of rows into a
 * work buffer, blends those rows vertically and stores through an output type. Reading and writing
 * types can differ, so a scaler may change the layout as well. Nothing is kept between calls.
 */
#include "sound/PixelRows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Offsets blue, green, red by row index (rows left, modulo 4) and column.
constexpr uint8_t kDither[4][4][3] = {
    {{2, 2, 5}, {4, 6, 3}, {7, 4, 7}, {1, 2, 1}},
    {{7, 6, 3}, {2, 2, 5}, {1, 2, 1}, {4, 6, 4}},
    {{7, 3, 7}, {0, 5, 0}, {5, 1, 2}, {3, 4, 6}},
    {{0, 5, 0}, {6, 3, 6}, {3, 7, 4}, {5, 1, 2}},
};

// Shifts the value by -3 to +4 for offsets 0 to 7, capped before the subtraction so that the
// result stays within 0 to 252. A value of 100 becomes 97 or 104 at the extremes, which truncate
// to 12 or 13 in 5 bits.
inline int Dithered(int value, int offset)
{
    return std::max(0, std::min(255, value + offset) - 3);
}

// Offsets are stored in the same blue, green, red order as the pixel bytes, so one index serves
// both.
inline uint16_t Dither555(const uint8_t* bgr, const uint8_t* offsets)
{
    return uint16_t((Dithered(bgr[2], offsets[2]) >> 3) << 10 | (Dithered(bgr[1], offsets[1]) >> 3) << 5 |
                    Dithered(bgr[0], offsets[0]) >> 3);
}

// Green keeps 6 bits and so drops only 2, yet takes offsets of the same size as the other
// channels.
inline uint16_t Dither565(const uint8_t* bgr, const uint8_t* offsets)
{
    return uint16_t((Dithered(bgr[2], offsets[2]) >> 3) << 11 | (Dithered(bgr[1], offsets[1]) >> 2) << 5 |
                    Dithered(bgr[0], offsets[0]) >> 3);
}

// Calls convert(sourceRow, targetRow, wholeWidth, rowsLeft) for every row, the
// target rows pitch pixels apart (bottom-up for a negative pitch).
template <typename Source, typename Target, typename Convert>
void ForEachRow(const Source* source, Target* target, int32_t width, int32_t rows, int32_t pitch, int sourceUnits,
                int targetUnits, int group, Convert convert)
{
    // Rows narrower than one group would have no pixel to write.
    if (width < group || rows <= 0)
        return;
    const int32_t whole = width - width % group;
    const ptrdiff_t step = ptrdiff_t(pitch) * targetUnits;
    // The step is negative here, so subtracting it moves forward to the last row in memory. With 3
    // rows and a pitch of -640 pixels, writing starts 1280 pixels after target and ends at target.
    Target* row = pitch < 0 ? target - step * (rows - 1) : target;
    // The source advances by the full width, past the pixels of an incomplete group, or later rows
    // would start at the wrong place.
    for (int32_t y = 0; y < rows; ++y, source += ptrdiff_t(width) * sourceUnits, row += step)
        convert(source, row, whole, rows - y);
}

// Group sets both the width rounding and the horizontal repeat of the pattern. With a Group of 2,
// only the first two columns of the dither table are used.
template <int SourceBytes, int Group, uint16_t (*Pack)(const uint8_t*, const uint8_t*)>
void DitherRows(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    ForEachRow(source, target, width, rows, pitch, SourceBytes, 1, Group,
               [](const uint8_t* in, uint16_t* out, int32_t count, int32_t rowsLeft) {
                   // Counting the rows left ties the pattern to the bottom of the picture: the
                   // last row always takes table row 1, whatever the height.
                   const auto& offsets = kDither[rowsLeft % 4];
                   for (int32_t x = 0; x < count; ++x)
                       out[x] = Pack(in + x * SourceBytes, offsets[x % Group]);
               });
}

}  // namespace

void ConvertRows32To32Opaque(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    ForEachRow(source, target, width, rows, pitch, 4, 4, 4, [](const uint8_t* in, uint8_t* out, int32_t count, int32_t) {
        // The whole row is copied first, then every fourth byte is overwritten, so the source's
        // alpha never survives.
        std::memcpy(out, in, size_t(count) * 4);
        for (int32_t x = 0; x < count; ++x)
            out[x * 4 + 3] = 0xFF;
    });
}

void CopyPixelRows64(const uint16_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    ForEachRow(source, target, width, rows, pitch, 1, 1, 4, [](const uint16_t* in, uint16_t* out, int32_t count, int32_t) {
        std::memcpy(out, in, size_t(count) * 2);
    });
}

void ConvertRows32To555Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    DitherRows<4, 4, Dither555>(source, target, width, rows, pitch);
}

void ConvertRows32To565Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    DitherRows<4, 4, Dither565>(source, target, width, rows, pitch);
}

void ConvertRows565To32(const uint16_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    ForEachRow(source, target, width, rows, pitch, 1, 4, 4, [](const uint16_t* in, uint8_t* out, int32_t count, int32_t) {
        for (int32_t x = 0; x < count; ++x, out += 4) {
            const uint16_t p = in[x];
            // The freed low bits stay zero, so full white becomes 248, 252, 248 and not 255.
            out[0] = uint8_t((p & 0x1F) << 3);
            out[1] = uint8_t(((p >> 5) & 0x3F) << 2);
            out[2] = uint8_t((p >> 11) << 3);
            // Alpha is written as 0 here, unlike the 0xFF of ConvertRows24To32.
            out[3] = 0;
        }
    });
}

void ConvertRows24To32(const uint8_t* source, uint8_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    ForEachRow(source, target, width, rows, pitch, 3, 4, 2, [](const uint8_t* in, uint8_t* out, int32_t count, int32_t) {
        for (int32_t x = 0; x < count; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xFF;
        }
    });
}

void ConvertRows24To555Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    DitherRows<3, 4, Dither555>(source, target, width, rows, pitch);
}

void ConvertRows24To565Dithered(const uint8_t* source, uint16_t* target, int32_t width, int32_t rows, int32_t pitch)
{
    // The repeat is 2 here, where the 5:5:5 version uses 4, so a width of 6 is written whole here
    // but only 4 pixels of it there.
    DitherRows<3, 2, Dither565>(source, target, width, rows, pitch);
}

// ---- Scalers ----

namespace {

using Channels = std::array<int32_t, 4>;  // blue, green, red, alpha

// One target pixel of a group: (w0 x s[i0] + w1 x s[i1]) >> shift.
struct Tap {
    // The two weights add up to 1 << shift, so a result lies between its inputs and cannot
    // overflow its channel. A new entry must keep this, and its indices must stay inside the
    // source group.
    int i0, w0, i1, w1, shift;
};
// Spreads four samples evenly over five: 0, 40, 80, 120 become 0, 30, 60, 90, 120. The first and
// last are copied, so no neighbouring group is needed.
constexpr std::array<Tap, 5> kFourToFive = {{{0, 1, 0, 0, 0}, {0, 1, 1, 3, 2}, {1, 1, 2, 1, 1}, {2, 3, 3, 1, 2},
                                             {3, 1, 3, 0, 0}}};
// Source samples 0, 1, 3 and 4 are copied and the others mixed: 0, 80, 160, 240, 320 become 0, 30,
// 80, 150, 170, 240, 290, 320.
constexpr std::array<Tap, 8> kFiveToEight = {{{0, 1, 0, 0, 0}, {0, 5, 1, 3, 3}, {1, 1, 1, 0, 0}, {1, 1, 2, 7, 3},
                                              {2, 7, 3, 1, 3}, {3, 1, 3, 0, 0}, {3, 3, 4, 5, 3}, {4, 1, 4, 0, 0}}};

// Works on separate integers, so no channel can spill into another. Fractions are dropped, not
// rounded.
inline Channels Weigh(const Channels& a, const Channels& b, const Tap& tap)
{
    Channels out;
    for (size_t c = 0; c < out.size(); ++c)
        out[c] = (tap.w0 * a[c] + tap.w1 * b[c]) >> tap.shift;
    return out;
}

// The top bit of the word is ignored on reading and written as 0.
struct Pixel555 {
    using Unit = uint16_t;
    static constexpr int kUnits = 1;
    static Channels Get(const Unit* p) { return {*p & 0x1F, (*p >> 5) & 0x1F, (*p >> 10) & 0x1F, 0}; }
    static void Put(const Channels& c, Unit* p) { *p = Unit(c[2] << 10 | c[1] << 5 | c[0]); }
};

struct Pixel565 {
    using Unit = uint16_t;
    static constexpr int kUnits = 1;
    // Red needs no mask, as nothing lies above it in the 16-bit word.
    static Channels Get(const Unit* p) { return {*p & 0x1F, (*p >> 5) & 0x3F, *p >> 11, 0}; }
    static void Put(const Channels& c, Unit* p) { *p = Unit(c[2] << 11 | c[1] << 5 | c[0]); }
};

struct Pixel32 {
    using Unit = uint8_t;
    static constexpr int kUnits = 4;
    static Channels Get(const Unit* p) { return {p[0], p[1], p[2], p[3]}; }
    static void Put(const Channels& c, Unit* p)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = Unit(c[i]);
    }
};

// Has no Put, so it can only be an input. The constant alpha passes through both weighings
// unchanged, because the weights of a tap add up to one.
struct Pixel24 {
    using Unit = uint8_t;
    static constexpr int kUnits = 3;
    static Channels Get(const Unit* p) { return {p[0], p[1], p[2], 0xFF}; }
};

// 8-bit channels packed to 5:6:5 by truncation.
struct Pixel565From8 {
    using Unit = uint16_t;
    static constexpr int kUnits = 1;
    static void Put(const Channels& c, Unit* p) { *p = Unit((c[2] >> 3) << 11 | (c[1] >> 2) << 5 | c[0] >> 3); }
};

// Widens each group of source rows horizontally into a work buffer, then
// makes the target rows of the group from the widened rows.
template <typename In, typename Out, size_t N>
void ScaleRows(const typename In::Unit* source, typename Out::Unit* target, int32_t rows, int32_t pitch,
               const std::array<Tap, N>& taps)
{
    // The table length alone selects the source group: 5 taps read 4 pixels, 8 taps read 5.
    constexpr int kGroup = N == 5 ? 4 : 5;
    // 640 / 4 * 5 = 800, and 640 / 5 * 8 = 1024. Both groups divide 640 exactly, so no column is
    // left over.
    constexpr int32_t kOutWidth = kScaleSourceWidth / kGroup * int32_t(N);
    // Holds one group of widened rows, 4 x 800 or 5 x 1024 pixels, and is overwritten by each
    // following group.
    std::vector<Channels> work(size_t(kGroup) * kOutWidth);
    // Rows that do not fill a group are dropped: 482 source rows make 120 groups of 4, and the
    // last 2 produce no output.
    for (int32_t group = 0; group < rows / kGroup; ++group) {
        for (int r = 0; r < kGroup; ++r) {
            const auto* in = source + ptrdiff_t(group * kGroup + r) * kScaleSourceWidth * In::kUnits;
            Channels* out = &work[size_t(r) * kOutWidth];
            for (int32_t x = 0; x < kScaleSourceWidth; x += kGroup, in += kGroup * In::kUnits, out += N)
                for (size_t k = 0; k < N; ++k)
                    out[k] = Weigh(In::Get(in + taps[k].i0 * In::kUnits), In::Get(in + taps[k].i1 * In::kUnits),
                                   taps[k]);
        }
        // The same taps now select rows instead of columns. All rows of the group must be widened
        // by this point, since a target row may mix two of them.
        for (size_t k = 0; k < N; ++k) {
            // Each group yields N target rows, so with five taps, group 2 and k = 3 give target
            // row 13.
            auto* row = target + (ptrdiff_t(group) * ptrdiff_t(N) + ptrdiff_t(k)) * pitch * Out::kUnits;
            const Channels* a = &work[size_t(taps[k].i0) * kOutWidth];
            const Channels* b = &work[size_t(taps[k].i1) * kOutWidth];
            for (int32_t x = 0; x < kOutWidth; ++x)
                Out::Put(Weigh(a[x], b[x], taps[k]), row + x * Out::kUnits);
        }
    }
}

// Divides evenly by both group sizes: 480 / 4 * 5 = 600 rows and 480 / 5 * 8 = 768.
constexpr int32_t kFixedRows = 480;

}  // namespace

void ScaleRows555To800(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch)
{
    ScaleRows<Pixel555, Pixel555>(source, target, rows, pitch, kFourToFive);
}

void ScaleRows565To800(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch)
{
    ScaleRows<Pixel565, Pixel565>(source, target, rows, pitch, kFourToFive);
}

void ScaleRows555To1024(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch)
{
    ScaleRows<Pixel555, Pixel555>(source, target, rows, pitch, kFiveToEight);
}

void ScaleRows565To1024(const uint16_t* source, uint16_t* target, int32_t rows, int32_t pitch)
{
    ScaleRows<Pixel565, Pixel565>(source, target, rows, pitch, kFiveToEight);
}

void ScaleRows32To800(const uint8_t* source, uint8_t* target, int32_t rows, int32_t pitch)
{
    ScaleRows<Pixel32, Pixel32>(source, target, rows, pitch, kFourToFive);
}

void ScaleRows32To1024(const uint8_t* source, uint8_t* target, int32_t rows, int32_t pitch)
{
    ScaleRows<Pixel32, Pixel32>(source, target, rows, pitch, kFiveToEight);
}

void ScaleRows24To565To800(const uint8_t* source, uint16_t* target, int32_t rows, int32_t pitch)
{
    // Blending is done on 8-bit channels, and precision is cut only when the finished pixel is
    // stored.
    ScaleRows<Pixel24, Pixel565From8>(source, target, rows, pitch, kFourToFive);
}

void ScaleRows24To32To800(const uint8_t* source, uint8_t* target, int32_t rows, int32_t pitch)
{
    ScaleRows<Pixel24, Pixel32>(source, target, rows, pitch, kFourToFive);
}

void Scale555To800x600(const uint16_t* source, uint16_t* target, int32_t pitch)
{
    ScaleRows555To800(source, target, kFixedRows, pitch);
}

void Scale565To800x600(const uint16_t* source, uint16_t* target, int32_t pitch)
{
    ScaleRows565To800(source, target, kFixedRows, pitch);
}

void Scale555To1024x768(const uint16_t* source, uint16_t* target, int32_t pitch)
{
    ScaleRows555To1024(source, target, kFixedRows, pitch);
}

void Scale565To1024x768(const uint16_t* source, uint16_t* target, int32_t pitch)
{
    ScaleRows565To1024(source, target, kFixedRows, pitch);
}
