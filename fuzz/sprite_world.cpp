// Sprite-world files: the library's load check, then drawing, zones, textures
// and hit tests of every face of the first frames, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "items/spr/SprLibrary.h"
#include "tests/support/SpriteMemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSpriteMemoryFile file(SprPixelLayout{0, 11, 3, 5, 2, 0, 3});
    file.Serve({data, size});
    std::vector<uint8_t> buffer(size);
    if (Spw_Load("fuzz.spw", buffer.data()) != 0)
        return 0;
    // Pixels are 16 bits wide here, so a row of the face target takes 96 * 2 = 192 bytes.
    std::vector<uint16_t> pixels(96 * 96);
    std::vector<uint16_t> texels(128 * 128);
    const SprTarget face{reinterpret_cast<uint8_t*>(pixels.data()), 96 * 2, 0, 96, 0, 96};
    // The bounds run from 10 to 60 inside a 128 by 128 buffer, so neither edge falls on the start
    // or end of a row.
    const SprTarget texture{reinterpret_cast<uint8_t*>(texels.data()), 128 * 2, 10, 60, 10, 60};
    // Called once for the whole buffer, before any face is drawn or turned into a texture.
    Spr_TexturePal16(buffer.data());
    const int32_t frames = std::min(Spr_GetNb(buffer.data()), 16);
    for (int32_t frame = 0; frame < frames; ++frame) {
        // Six sides for each frame, so at most 16 * 6 = 96 rounds of the calls below.
        for (int32_t side = 0; side < 6; ++side) {
            Spw_Aff(buffer.data(), &face, frame, side);
            SprZone zone;
            Spw_Getz(buffer.data(), &face, frame, side, &zone);
            Spw_AffTexture(buffer.data(), &texture, 0, 0, frame, side);
            const SprPoint point{20, 20};
            Spw_Collision(buffer.data(), &point, frame, side);
        }
    }
    // Reached only after a successful load, when the last face is done.
    Spw_FlushComp();
    return 0;
}
