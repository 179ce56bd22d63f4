/*
 * Describes every pixel format by code and converts single colours and pixel values between them.
 * The table is computed at compile time: each row of kRows supplies a name, flags and depth, and
 * the name itself is parsed into the channel masks. Info is the way from a code to its table row,
 * while Find and FromName search the table for a code. The mask helpers at the end serve both the
 * value conversions here and the surface loops elsewhere.
 */
#include "framework/PixelFormat.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// A row's position in kRows is its format code, so the order must follow the codes in
// CPixelFormat.
struct SRow {
    const char* name;
    uint32_t flags;
    int32_t bitsPerPixel;
};

// Code, name, kind flags and bits per pixel; the masks follow from the names.
constexpr SRow kRows[CPixelFormat::kCount] = {
    {"unknown", 0x0, 0},        {"p1", 0x40, 1},          {"p2", 0x40, 2},          {"p4", 0x40, 4},
    {"p8", 0x40, 8},            {"p16", 0x40, 16},        {"a8p8", 0x44, 16},       {"r3g3b2", 0x1, 8},
    {"b3g3r2", 0x1, 8},         {"x1r5g5b5", 0x1, 16},    {"x1b5g5r5", 0x1, 16},    {"r5g6b5", 0x1, 16},
    {"b5g6r5", 0x1, 16},        {"r4g4b4", 0x1, 16},      {"a4r4g4b4", 0x5, 16},    {"r4g4b4a4", 0x5, 16},
    {"a1r5g5b5", 0x5, 16},      {"a1b5g5r5", 0x5, 16},    {"r5g5b5a1", 0x5, 16},    {"r3g3b2a8", 0x5, 16},
    {"b3g3r2a8", 0x5, 16},      {"a8r3g3b2", 0x5, 16},    {"a8b3g3r2", 0x5, 16},    {"r8b8", 0x1, 16},
    {"g8b8", 0x1, 16},          {"r8g8b8", 0x1, 24},      {"b8g8r8", 0x1, 24},      {"x8r8g8b8", 0x1, 32},
    {"x8b8g8r8", 0x1, 32},      {"r8g8b8x8", 0x1, 32},    {"b8g8r8x8", 0x1, 32},    {"a8r8g8b8", 0x5, 32},
    {"a8b8g8r8", 0x5, 32},      {"r8g8b8a8", 0x5, 32},    {"b8g8r8a8", 0x5, 32},    {"a8", 0x4, 8},
    {"l8", 0x100, 8},           {"l16", 0x100, 16},       {"a4l4", 0x104, 8},       {"a8l8", 0x104, 16},
    {"l8a8", 0x104, 16},        {"v8u8", 0x400, 16},      {"v16u16", 0x400, 32},    {"q8w8v8u8", 0x400, 32},
    {"l6v5u5", 0x500, 16},      {"l8v8u8", 0x500, 24},    {"x8l8v8u8", 0x500, 32},  {"d16", 0x8, 16},
    {"d24", 0x8, 24},           {"d24x8", 0x8, 32},       {"x8d24", 0x8, 32},       {"d32", 0x8, 32},
    {"z16", 0x808, 16},         {"z24", 0x808, 24},       {"z24x8", 0x808, 32},     {"x8z24", 0x808, 32},
    {"z32", 0x808, 32},         {"s8", 0x200, 8},         {"s16", 0x200, 16},       {"s24", 0x200, 24},
    {"s32", 0x200, 32},         {"d15s1", 0x208, 16},     {"s1d15", 0x208, 16},     {"d24s8", 0x208, 32},
    {"z24s8", 0xA08, 32},       {"s8d24", 0x208, 32},     {"dxt1", 0x30, 0},        {"dxt2", 0x30, 0},
    {"dxt3", 0x30, 0},          {"dxt4", 0x30, 0},        {"dxt5", 0x30, 0},        {"jpeg8", 0x10, 8},
    {"jpeg24", 0x10, 24},       {"uyvy", 0x2, 16},        {"yuy2", 0x2, 16},        {"lina8r8g8b8", 0x1005, 32},
    {"linx8r8g8b8", 0x1001, 32}, {"linr5g6b5", 0x1001, 16}, {"linx1r5g5b5", 0x1001, 16}, {"lina1r5g5b5", 0x1005, 16},
    {"lina1b5g5r5", 0x1005, 16}, {"lina4r4g4b4", 0x1005, 16}, {"lina8", 0x1004, 8},     {"linp8", 0x1040, 8},
    {"linl8", 0x1100, 8},       {"lina8l8", 0x1104, 16},  {"linv8u8", 0x1400, 16},  {"linl6v5u5", 0x1500, 16},
    {"linx8l8v8u8", 0x1500, 32}, {"linq8w8v8u8", 0x1400, 32}, {"linv16u16", 0x400, 32}, {"linz16", 0x808, 16},
    {"linz24x8", 0x1808, 32},   {"linz24s8", 0x1A08, 32}, {"lina8b8g8r8", 0x1005, 32}, {"linb8g8r8a8", 0x1005, 32},
    {"linr4g4b4a4", 0x1005, 16}, {"linr5g5b5a1", 0x1005, 16}, {"linr8g8b8a8", 0x1005, 32}, {"linl16", 0x1100, 16},
    {"linr8b8", 0x1001, 16},    {"ling8b8", 0x1001, 16},  {"lind16", 0x1008, 16},  {"lind24x8", 0x1008, 32},
    {"lind24s8", 0x1208, 32},
};

constexpr bool StartsWith(const char* text, const char* prefix) {
    // Stops safely when text is the shorter one, because its terminating 0 differs from the prefix
    // letter.
    for (; *prefix != 0; ++text, ++prefix)
        if (*text != *prefix) return false;
    return true;
}

// Two strings that are each a prefix of the other have the same length and letters.
constexpr bool NameEquals(const char* a, const char* b) { return StartsWith(a, b) && StartsWith(b, a); }

constexpr uint32_t MakeFourCC(const char* text) {
    // The first letter lands in the lowest byte: "DXT1" gives 0x31545844. The uint8_t casts keep a
    // negative char from spreading into the higher bytes.
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// Which mask a field letter fills; -1 for unused bits.
constexpr int MaskOfLetter(char letter) {
    // Kinds share the four slots: luminance sits in the blue slot, stencil in red's and depth in
    // alpha's. Two fields of one name must not map to the same slot, or the later assignment
    // replaces the earlier.
    switch (letter) {
    case 'r': case 'p': case 'u': case 's': return 0;
    case 'g': case 'v': return 1;
    case 'b': case 'l': case 'w': return 2;
    case 'a': case 'q': case 'd': case 'z': return 3;
    default: return -1;
    }
}

struct SField {
    char letter;
    int width;
};

// The fields of a name, most significant first.
constexpr int ParseFields(const char* name, SField* fields) {
    // Without this skip the letters of the prefix would be read as fields, the l as luminance.
    if (StartsWith(name, "lin")) name += 3;
    int count = 0;
    while (*name != 0) {
        // Digits accumulate in decimal, so "v16" is one field of width 16. A letter without digits
        // has width 0.
        SField field{*name++, 0};
        while (*name >= '0' && *name <= '9') field.width = field.width * 10 + (*name++ - '0');
        fields[count++] = field;
    }
    return count;
}

constexpr SPixelFormatInfo MakeInfo(int32_t code) {
    const SRow& row = kRows[code];
    SPixelFormatInfo info{code, row.name, row.flags, row.bitsPerPixel, 0, {0, 0, 0, 0}};
    if (code == CPixelFormat::kUnknown) {
        info.fourCC = 0xFFFFFFFF;
        return info;
    }
    // Relies on the five codes being consecutive, as the digit comes from the distance to kDxt1.
    // These names are no field lists, so the masks stay 0.
    if (code >= CPixelFormat::kDxt1 && code <= CPixelFormat::kDxt5) {
        const char text[4] = {'D', 'X', 'T', char('1' + code - CPixelFormat::kDxt1)};
        info.fourCC = MakeFourCC(text);
        return info;
    }
    if (code == CPixelFormat::kJpeg8 || code == CPixelFormat::kJpeg24) return info;
    // Returns before the parser, which would take the letters of these names for channels.
    if (code == CPixelFormat::kUyvy || code == CPixelFormat::kYuy2) {
        info.masks[3] = 0xFFFF;
        return info;
    }
    SField fields[8] = {};
    const int count = ParseFields(row.name, fields);
    int bit = 0;
    // Walks from the last field, which holds the lowest bits. For r5g6b5, b gets 0x1F at bit 0, g
    // gets 0x7E0 at bit 5 and r gets 0xF800 at bit 11.
    for (int i = count - 1; i >= 0; --i) {
        const int mask = MaskOfLetter(fields[i].letter);
        // The 64-bit shift is needed for 32-bit fields such as d32: shifting a 32-bit 1 by 32 is
        // undefined, while here it yields 0xFFFFFFFF.
        if (mask >= 0) info.masks[mask] = uint32_t((uint64_t(1) << fields[i].width) - 1) << bit;
        // Unused x fields advance the position too, or the fields above them would land too low.
        bit += fields[i].width;
    }
    return info;
}

constexpr std::array<SPixelFormatInfo, CPixelFormat::kCount> MakeTable() {
    std::array<SPixelFormatInfo, CPixelFormat::kCount> table{};
    for (int32_t code = 0; code < CPixelFormat::kCount; ++code) table[code] = MakeInfo(code);
    return table;
}

constexpr std::array<SPixelFormatInfo, CPixelFormat::kCount> kTable = MakeTable();

// Spot checks that the row order still agrees with the codes and that the parser builds the
// expected masks.
static_assert(kTable[CPixelFormat::kA8R8G8B8].masks[0] == 0xFF0000 && kTable[31].masks[3] == 0xFF000000);
static_assert(kTable[CPixelFormat::kD24S8].masks[0] == 0xFF && kTable[CPixelFormat::kD24S8].masks[3] == 0xFFFFFF00);
static_assert(kTable[CPixelFormat::kX8L8V8U8].masks[2] == 0xFF0000);
static_assert(NameEquals(kTable[CPixelFormat::kLinD24S8].name, "lind24s8"));

// Places the top bits of an 8-bit channel value into a mask.
uint32_t PlaceByte(uint32_t value, uint32_t mask) {
    // Narrow channels keep the high bits: 0xFF into mask 0xF800 is 255 >> 3 = 31, placed as
    // 0xF800. Wide ones are padded with zeros, so 0xFF in a 16-bit channel is 0xFF00.
    const int width = MaskBitCount(mask);
    if (width == 0) return 0;
    const uint32_t top = width >= 8 ? value << (width - 8) : value >> (8 - width);
    return (top << MaskShift(mask)) & mask;
}

}  // namespace

const SPixelFormatInfo& CPixelFormat::Info() const {
    // A code outside the table is described as the unknown format, so callers get a valid
    // reference for any value.
    return m_code >= 0 && m_code < kCount ? kTable[m_code] : kTable[kUnknown];
}

CPixelFormat CPixelFormat::Find(int32_t bitsPerPixel, uint32_t flags, uint32_t fourCC, uint32_t mask0,
                                uint32_t mask1, uint32_t mask2, uint32_t mask3) {
    // Every property must match exactly, and the first match wins. Rows can be alike in all of
    // them: z16 and linz16 differ just by name, so such a description gives z16.
    for (const SPixelFormatInfo& info : kTable) {
        if (info.bitsPerPixel == bitsPerPixel && info.flags == flags && info.fourCC == fourCC &&
            info.masks[0] == mask0 && info.masks[1] == mask1 && info.masks[2] == mask2 && info.masks[3] == mask3)
            return info.code;
    }
    return kUnknown;
}

CPixelFormat CPixelFormat::FromName(const char* name) {
    if (name == nullptr) return kUnknown;
    // The comparison is exact, including case: "A8R8G8B8" is not found and gives the unknown
    // format.
    for (const SPixelFormatInfo& info : kTable)
        if (std::strcmp(info.name, name) == 0) return info.code;
    return kUnknown;
}

int MaskBitCount(uint32_t mask) {
    // Counts the run of ones from the lowest set bit, 6 for 0x7E0. It is the channel's width
    // because the masks built here have no gaps.
    return mask == 0 ? 0 : std::countr_one(mask >> MaskShift(mask));
}

int MaskShift(uint32_t mask) {
    // countr_zero would give 32 for an empty mask, which is not a valid shift for a 32-bit value.
    return mask == 0 ? 0 : std::countr_zero(mask);
}

uint32_t ColorToPixel(CPixelFormat format, uint32_t color) {
    const SPixelFormatInfo& info = format.Info();
    // For palette formats the argument is already an index and passes through unchanged.
    if (info.flags & kPixelPalette) return color;
    const uint32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    // The colour's alpha is not used. 0xFF8000 in r5g6b5 gives 0xF800 for red and 0x400 for green,
    // together 0xFC00.
    if (info.flags & kPixelColor)
        return PlaceByte(red, info.masks[0]) | PlaceByte(green, info.masks[1]) | PlaceByte(blue, info.masks[2]);
    if (info.flags & kPixelLuminance) {
        // Rec. 601 weights in 8.8 fixed point; the weights sum to 256 so white stays 255.
        const uint32_t grey = (red * 77 + green * 150 + blue * 29) >> 8;
        // Slot 2 is where MaskOfLetter puts luminance.
        return PlaceByte(grey, info.masks[2]);
    }
    return 0;
}

uint32_t ConvertChannel(uint32_t pixel, uint32_t sourceMask, uint32_t targetMask) {
    if (sourceMask == 0 || targetMask == 0) return 0;
    // Follows the same rule as MakeMove and Apply in framework/PixelConversion.cpp, so the two
    // must change together or single values and whole surfaces would differ. Green from 0xFF00 to
    // 0x7E0 gives 16 - 11 = 5: 0xFF00 >> 5 is 0x7F8, and the mask leaves 0x7E0.
    const int amount = (MaskShift(sourceMask) + MaskBitCount(sourceMask)) -
                       (MaskShift(targetMask) + MaskBitCount(targetMask));
    const uint32_t value = pixel & sourceMask;
    if (amount >= 32 || amount <= -32) return 0;
    if (amount > 0) return (value >> amount) & targetMask;
    return (value << -amount) & targetMask;
}

uint32_t ConvertPixelValue(CPixelFormat target, CPixelFormat source, uint32_t value) {
    const SPixelFormatInfo& to = target.Info();
    const SPixelFormatInfo& from = source.Info();
    uint32_t result = 0;
    // Channels are matched by slot alone, without looking at the flags. Alpha missing in the
    // source stays 0 instead of becoming opaque as in a surface conversion: x8r8g8b8 0x00123456
    // stays 0x00123456 in a8r8g8b8.
    for (int i = 0; i < 4; ++i) result |= ConvertChannel(value, from.masks[i], to.masks[i]);
    return result;
}
