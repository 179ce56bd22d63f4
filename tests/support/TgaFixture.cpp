/*
 * Serialises a fixture into TGA bytes: header, id, colour map, then pixels. Header fields are
 * written as given and not checked against the data, so a fixture can also describe a picture that
 * does not match its contents. Without ready-made pixel data, image types 9 and 10 go through
 * EncodeRuns and other types are stored pixel by pixel.
 */
#include "tests/support/TgaFixture.h"

namespace {

// Lowest byte first: 0x0102 in two bytes gives 02 01.
void PutValue(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

void PutWord(std::string& out, uint16_t value) { PutValue(out, value, 2); }

std::string EncodeRuns(const std::vector<uint32_t>& pixels, int bytes) {
    std::string out;
    size_t i = 0;
    while (i < pixels.size()) {
        size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
        if (run > 1) {
            // The high bit marks a repeat packet and the low seven bits hold the run less one:
            // three equal pixels give 0x82, the limit of 128 gives 0xFF.
            out.push_back(char(0x80 | (run - 1)));
            PutValue(out, pixels[i], bytes);
            i += run;
            continue;
        }
        size_t count = 1;
        // A raw packet stops before a pixel that equals its successor, leaving the pair to a
        // repeat packet: A B B becomes raw A, then a run of two B.
        while (i + count < pixels.size() && count < 128 &&
               (i + count + 1 >= pixels.size() || pixels[i + count] != pixels[i + count + 1]))
            ++count;
        out.push_back(char(count - 1));
        for (size_t k = 0; k < count; ++k) PutValue(out, pixels[i + k], bytes);
        i += count;
    }
    return out;
}

}  // namespace

std::string WriteTgaFixture(const STgaFixture& fixture) {
    std::string out;
    out.push_back(char(fixture.id.size()));
    out.push_back(char(fixture.colorMapType));
    out.push_back(char(fixture.imageType));
    PutWord(out, fixture.colorMapFirst);
    PutWord(out, uint16_t(fixture.colorMap.size()));
    out.push_back(char(fixture.colorMapEntrySize));
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, fixture.width);
    PutWord(out, fixture.height);
    out.push_back(char(fixture.pixelDepth));
    out.push_back(char(fixture.descriptor));
    out += fixture.id;
    // Rounds bits up to whole bytes: 15 bits take two, 24 take three.
    const int entryBytes = (fixture.colorMapEntrySize + 7) / 8;
    for (uint32_t entry : fixture.colorMap) PutValue(out, entry, entryBytes);
    if (!fixture.pixelData.empty()) return out + fixture.pixelData;
    const int pixelBytes = (fixture.pixelDepth + 7) / 8;
    if (fixture.imageType == 9 || fixture.imageType == 10) return out + EncodeRuns(fixture.pixels, pixelBytes);
    for (uint32_t pixel : fixture.pixels) PutValue(out, pixel, pixelBytes);
    return out;
}

std::string MakeRunLengthTga(uint16_t width, uint16_t height) {
    STgaFixture fixture;
    fixture.imageType = 10;
    fixture.width = width;
    fixture.height = height;
    fixture.descriptor = 0x20;
    fixture.pixels.resize(size_t(width) * height);
    uint32_t noise = 12345;
    for (size_t i = 0; i < fixture.pixels.size(); ++i) {
        noise = noise * 214013 + 2531011;
        // Bands of flat colour broken by stretches of noise, as in painted pictures.
        const bool flat = (i / 97) % 3 != 0;
        // Bands are 97 pixels long and every third is noise: pixels 0 to 96 are noise, 97 to 193
        // are 0xFF010101, 194 to 290 are 0xFF020202.
        fixture.pixels[i] = flat ? 0xFF000000 | uint32_t(i / 97 % 256) * 0x010101 : 0xFF000000 | (noise >> 8);
    }
    return WriteTgaFixture(fixture);
}
