// Sprite files: the library's load check, then every call that decodes,
// draws, measures or hit-tests a frame, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "items/spr/SprLibrary.h"
#include "tests/support/SpriteMemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSpriteMemoryFile file;
    file.Serve({data, size});
    // Exactly as long as the file, with no spare room behind it, so a read past the data leaves
    // the allocation.
    std::vector<uint8_t> buffer(size);
    if (Spr_Load("fuzz.spr", buffer.data()) != 0)
        return 0;
    std::vector<uint32_t> pixels(64 * 64);
    std::vector<uint32_t> texels(128 * 128);
    const SprTarget target{reinterpret_cast<uint8_t*>(pixels.data()), 64 * 4, 0, 64, 0, 64};
    // The buffer is 128 pixels wide, 512 bytes to a row, but the bounds stop at 64, so the row
    // length and the drawn width differ.
    const SprTarget texture{reinterpret_cast<uint8_t*>(texels.data()), 128 * 4, 0, 64, 0, 64};
    // At most 16 frames keep a run short; a count of zero or less skips the loop.
    const int32_t frames = std::min(Spr_GetNb(buffer.data()), 16);
    for (int32_t frame = 0; frame < frames; ++frame) {
        int32_t size2[2];
        Spr_Gett(buffer.data(), frame, size2);
        // This draw and the next each have one negative coordinate, so a frame can reach over the
        // target's edges from different sides.
        Spr_Aff(buffer.data(), &target, 10, -5, frame);
        Spr_AffTrs(buffer.data(), &target, -20, 30, frame, 12);
        SprZone zone;
        Spr_Getz(buffer.data(), &target, 3, 3, frame, &zone);
        Spr_AffTexture(buffer.data(), &texture, 0, 0, frame);
        const SprPoint point{5, 5};
        Spr_Collision(buffer.data(), &point, 0, 0, frame);
        Spr_Modoff(buffer.data(), frame, 0, 0);
    }
    Spw_FlushComp();
    return 0;
}
