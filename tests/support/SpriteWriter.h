#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture for a sprite frame: width x height pixels, 0xAARRGGBB, rows top
// down. Alpha 0 is a hole; other alphas are kept in the palette.
struct SpriteImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;

    static SpriteImage Filled(int32_t width, int32_t height, uint32_t argb);
    uint32_t& At(int32_t x, int32_t y) { return argb[size_t(y) * width + x]; }
};

// Writes sprite and sprite-world files (docs/formats/sprite.md). Up to 256
// distinct colours are kept exactly; more are reduced to the 256 most used.
class CSpriteWriter {
public:
    struct Piece {
        int32_t face = 0;
        int16_t x = 0;
        int16_t y = 0;
        SpriteImage image;
    };

    static CSpriteWriter Sprite() { return CSpriteWriter(false, 0); }
    static CSpriteWriter World(uint16_t faceSize) { return CSpriteWriter(true, faceSize); }

    // A sprite frame whose corner is drawn at the reference point plus the offset.
    void AddFrame(const SpriteImage& image, int16_t offsetX = 0, int16_t offsetY = 0);
    // A sprite-world frame: at most one piece per face.
    void AddWorldFrame(const std::vector<Piece>& pieces);
    std::vector<uint8_t> Build() const;
    bool WriteTo(const std::string& path) const;

private:
    CSpriteWriter(bool world, uint16_t faceSize) : m_world(world), m_faceSize(faceSize) {}

    bool m_world;
    uint16_t m_faceSize;
    std::vector<std::vector<Piece>> m_frames;
};

// A TGA picture (any depth the engine reads) as a sprite image; empty when unreadable.
SpriteImage ReadSpriteImageFromTga(const std::string& path);

// A picture written as text, for sprite sources kept in the repository:
// "colour <char> <AARRGGBB>" lines name the colours, every other non-empty
// line that does not start with '#' is a row of characters, '.' being a hole.
// Empty when a row uses an unnamed character or rows differ in length.
SpriteImage ParseSpriteText(const std::string& text);
