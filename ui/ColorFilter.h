#pragma once
// A full-screen colour laid over the finished frame: with the 3D device one
// rectangle in the filter colour, added (blend kind 0) or blended by its
// alpha; in software mode the colour's levels are added to every pixel of
// the frame with saturation (alpha and blend kind play no part there).

#include <array>
#include <cstdint>

class CColorFilter {
public:
    explicit CColorFilter(int32_t blendKind) : m_blendKind(blendKind) {}

    // Stores the colour; in software mode also builds the add tables for the
    // frame's 16-bit layout. Always true.
    bool Create(const uint32_t* colour);
    void SetColor(const uint32_t* colour) { m_colour = colour ? *colour : 0; }
    void Release() {}
    void Draw();

    uint32_t GetColor() const { return m_colour; }
    int32_t GetBlendKind() const { return m_blendKind; }

    // Tables of the 16-bit add, for layout 16 (5:6:5) or 15 (5:5:5); any
    // other layout leaves them as they are.
    void BuildAddTables(int32_t layout);
    // Adds the channel levels (0 to 31) to every 16-bit pixel through the
    // tables; pitch in pixels.
    void AddColor16(uint16_t* pixels, int32_t red, int32_t green, int32_t blue, int32_t width, int32_t height,
                    int32_t pitch) const;
    // Adds level * 8 to each colour byte of every 32-bit pixel, saturating
    // at 255; pitch in pixels.
    static void AddColor32(uint32_t* pixels, int32_t red, int32_t green, int32_t blue, int32_t width,
                           int32_t height, int32_t pitch);

private:
    using AddTable = std::array<std::array<int32_t, 256>, 32>;

    void DrawWithDevice();
    void DrawInSoftware();

    int32_t m_blendKind;
    uint32_t m_colour = 0;
    int32_t m_tableLayout = 0;
    AddTable m_blue{};
    AddTable m_green{};
    AddTable m_red{};
};
