/*
 * Turns pictures into the bytes of a sprite file, and reads such pictures from TGA files or text.
 * Frames are only gathered at first; Build then makes one palette for all of them, writes the
 * header, the palette and a table of frame offsets, and fills in that table as it appends each
 * frame. Pixels end up as palette indexes in row runs, holes being skipped instead of indexed.
 * Numbers are stored low byte first.
 */
#include "tests/support/SpriteWriter.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unordered_map>

#include "framework/MipSurface.h"
#include "framework/Surface.h"
#include "framework/Tga.h"

namespace {

constexpr size_t kMaxColours = 256;

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Overwrites four bytes that are already in out, for values known only after later data is
// written; at + 3 must lie inside it.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

// Squared difference summed over all four channels, alpha included. The largest result is 4 * 255
// * 255 = 260100, so an int32_t holds it.
int32_t Distance(uint32_t a, uint32_t b)
{
    int32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Colour -> palette index, and the palette.
struct Palette {
    std::vector<uint32_t> colours;
    // Holds every visible colour of the frames, also those left out of the palette, so the lookup
    // in PutRows finds each one.
    std::unordered_map<uint32_t, uint8_t> index;
};

// The 256 most used colours of a coarse grid stand for the rest.
std::vector<uint32_t> Reduce(const std::map<uint32_t, size_t>& uses)
{
    std::map<uint32_t, std::pair<size_t, uint32_t>> cells;  // cell -> uses, most used colour
    for (const auto& [colour, count] : uses) {
        // The mask keeps the top 3 bits of alpha and the top 4 of the other channels: 0xFF123456
        // and 0xFF1F3A5B both fall in cell 0xE0103050.
        auto& cell = cells[colour & 0xE0F0F0F0];
        if (count > cell.first)
            cell.second = colour;
        cell.first += count;
    }
    std::vector<std::pair<size_t, uint32_t>> ranked;
    for (const auto& [key, cell] : cells)
        ranked.push_back(cell);
    // Cells are ranked by the total use of all their colours, so the cut at 256 drops the least
    // used cells. Fewer than 256 colours can remain when many share a cell.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < ranked.size() && i < kMaxColours; ++i)
        colours.push_back(ranked[i].second);
    return colours;
}

Palette MakePalette(const std::vector<std::vector<CSpriteWriter::Piece>>& frames)
{
    // An ordered map, so that a palette taken straight from it is in ascending colour order and
    // equal pictures give equal files. Holes are not counted and take no entry.
    std::map<uint32_t, size_t> uses;
    for (const auto& frame : frames)
        for (const auto& piece : frame)
            for (uint32_t colour : piece.image.argb)
                if (colour >> 24)
                    ++uses[colour];
    Palette palette;
    if (uses.size() <= kMaxColours)
        for (const auto& entry : uses)
            palette.colours.push_back(entry.first);
    else
        palette.colours = Reduce(uses);
    // Frames without a visible pixel still get a palette of one entry.
    if (palette.colours.empty())
        palette.colours.push_back(0xFF000000);
    // A colour that is in the palette has distance 0 to its own entry and maps to itself; others
    // take the nearest entry, the lowest index on a tie. With at most 256 entries the index fits a
    // byte.
    for (const auto& entry : uses) {
        size_t best = 0;
        for (size_t i = 1; i < palette.colours.size(); ++i)
            if (Distance(entry.first, palette.colours[i]) < Distance(entry.first, palette.colours[best]))
                best = i;
        palette.index[entry.first] = uint8_t(best);
    }
    return palette;
}

// Rows of (skip, count, indexes) runs; holes longer than 255 pixels become
// runs of 255 skipped pixels and none drawn.
void PutRows(std::vector<uint8_t>& out, const SpriteImage& image, const Palette& palette)
{
    // 300 holes followed by two pixels a and b give the runs (255, 0) and (45, 2, a, b).
    for (int32_t y = 0; y < image.height; ++y) {
        std::vector<uint8_t> runs;
        uint32_t runCount = 0;
        int32_t x = 0;
        while (x < image.width) {
            int32_t skip = 0;
            while (x < image.width && (image.argb[size_t(y) * image.width + x] >> 24) == 0 && skip < 255)
                ++x, ++skip;
            std::vector<uint8_t> indexes;
            // A stretch of more than 255 pixels is split as well: 300 visible ones become a run of
            // 255 and then a run of 45 with skip 0.
            while (x < image.width && (image.argb[size_t(y) * image.width + x] >> 24) != 0 && indexes.size() < 255)
                indexes.push_back(palette.index.at(image.argb[size_t(y) * image.width + x++]));
            // Holes that reach the end of the row need no run, so a row of 10 holes is stored as a
            // run count of 0.
            if (indexes.empty() && x == image.width)
                break;
            runs.push_back(uint8_t(skip));
            runs.push_back(uint8_t(indexes.size()));
            runs.insert(runs.end(), indexes.begin(), indexes.end());
            ++runCount;
        }
        // The count stands before the runs but is known only after them, which is why they are
        // gathered in a buffer of their own.
        Put16(out, runCount);
        out.insert(out.end(), runs.begin(), runs.end());
    }
}

// A 14-byte piece header, then the rows. The rows are built apart because their length in bytes is
// the last field of the header.
void PutPiece(std::vector<uint8_t>& out, const CSpriteWriter::Piece& piece, const Palette& palette)
{
    out.push_back(uint8_t(piece.face));
    out.push_back(0);
    // Negative offsets are stored as two's complement, -1 as FF FF.
    Put16(out, uint16_t(piece.x));
    Put16(out, uint16_t(piece.y));
    Put16(out, uint32_t(piece.image.width));
    Put16(out, uint32_t(piece.image.height));
    std::vector<uint8_t> rows;
    PutRows(rows, piece.image, palette);
    Put32(out, uint32_t(rows.size()));
    out.insert(out.end(), rows.begin(), rows.end());
}

}  // namespace

SpriteImage SpriteImage::Filled(int32_t width, int32_t height, uint32_t argb)
{
    return {width, height, std::vector<uint32_t>(size_t(width) * height, argb)};
}

void CSpriteWriter::AddFrame(const SpriteImage& image, int16_t offsetX, int16_t offsetY)
{
    // A plain sprite frame is a world frame with a single piece on face 0, so Build handles both
    // alike.
    m_frames.push_back({{0, offsetX, offsetY, image}});
}

void CSpriteWriter::AddWorldFrame(const std::vector<Piece>& pieces) { m_frames.push_back(pieces); }

std::vector<uint8_t> CSpriteWriter::Build() const
{
    const Palette palette = MakePalette(m_frames);
    std::vector<uint8_t> out = {'O', 'S', 'P', m_world ? uint8_t('W') : uint8_t('R')};
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);  // the length, once known
    Put16(out, uint32_t(m_frames.size()));
    Put16(out, uint32_t(palette.colours.size()));
    Put16(out, m_faceSize);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (uint32_t colour : palette.colours)
        Put32(out, colour);  // bytes B, G, R, A
    // The fixed header takes 32 bytes, so with 3 colours the table starts at 32 + 12 = 44 and,
    // with 2 frames, the first frame at 52.
    const size_t tableAt = out.size();
    out.resize(out.size() + m_frames.size() * 4);
    for (size_t frame = 0; frame < m_frames.size(); ++frame) {
        // Offsets count from the start of the file and must be taken before the frame is appended.
        Set32(out, tableAt + frame * 4, uint32_t(out.size()));
        Put16(out, uint32_t(m_frames[frame].size()));
        Put16(out, 0);
        for (const Piece& piece : m_frames[frame])
            PutPiece(out, piece, palette);
    }
    // Offset 8 is the length field left at 0 above, after the 4-byte tag and two 16-bit values.
    // The length covers the whole file, header included.
    Set32(out, 8, uint32_t(out.size()));
    return out;
}

bool CSpriteWriter::WriteTo(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    std::ofstream file(path, std::ios::binary);
    // If the path could not be opened, the write does nothing and the stream stays failed, so the
    // result is false.
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

SpriteImage ReadSpriteImageFromTga(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    CMipSurface image, palette;
    if (!file || !TgaLoad(file, image, palette))
        return {};
    CMipSurface argb(image.width, image.height, CPixelFormat::kA8R8G8B8, 0, 1);
    if (image.format.Has(kPixelPalette))
        Ondrel::CSurface::ConvertWithPalette(argb, image, palette);
    else
        Ondrel::CSurface::Convert(argb, image);
    SpriteImage sprite{image.width, image.height, {}};
    // Held until the function returns, as the rows are read straight from the surface. Each is
    // fetched through Row, so the copy does not depend on how far apart rows lie.
    Ondrel::CSurface::CScopedLock lock(argb, Ondrel::kSurfaceLockSource);
    for (int32_t y = 0; y < argb.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(argb.Row(y));
        sprite.argb.insert(sprite.argb.end(), row, row + argb.width);
    }
    return sprite;
}

SpriteImage ParseSpriteText(const std::string& text)
{
    std::map<char, uint32_t> colours{{'.', 0}};
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word, name;
        if (words >> word && word == "colour") {
            std::string value;
            words >> name >> value;
            uint32_t argb = 0;
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), argb, 16);
            // The value must be eight characters that are all hex digits: FF8800 fails by its
            // length, FF88zz00 because parsing stops at the z. One bad line empties the whole
            // result.
            if (name.size() != 1 || value.size() != 8 || parsed.ptr != value.data() + value.size())
                return {};
            colours[name[0]] = argb;
            continue;
        }
        // Rows are translated only after all lines are read, so a colour may be named below the
        // rows that use it.
        rows.push_back(line);
    }
    if (rows.empty())
        return {};
    SpriteImage image{int32_t(rows[0].size()), int32_t(rows.size()), {}};
    for (const std::string& row : rows) {
        if (int32_t(row.size()) != image.width)
            return {};
        for (char c : row) {
            const auto colour = colours.find(c);
            if (colour == colours.end())
                return {};
            image.argb.push_back(colour->second);
        }
    }
    return image;
}
