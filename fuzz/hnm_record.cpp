// An HNM header and its first record from any bytes: the header's values, the
// chunk walk, the picture (XviD or JPEG, in a layout and window mode the
// header's spare bytes choose), the alpha plane and the sound of two frames.
#include "sound/HnmPlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Background(int32_t stage, void* output, void* user) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHnmHeaderSize)
        return 0;
    HnmHeader header;
    ParseHnmHeader({data, size}, header);
    // Large pictures only make each run slower; the size limits are tested.
    if (int64_t(header.width) * header.height > 256 * 256)
        return 0;
    CHnmPlayer player;
    const int32_t windowMode = data[12] % 3 == 1 ? 800 : data[12] % 3 == 2 ? 1024 : 0;
    player.SetWindowMode(windowMode);
    if (data[13] & 1)
        player.SetAlphaCallback(&Background, nullptr);
    player.SetLoop(data[13] & 2);
    if (player.ReadHeader({data, size}, data[7] % 4) != kHnmOk)
        return 0;
    player.StartCodecs();
    CHnmRecordReader reader({data, size});
    std::span<const uint8_t> record;
    if (reader.Next(record) != 0)
        return 0;
    player.PrepareSound(record);
    const uint32_t perFrame = std::min<uint32_t>(player.GetPcmBytesPerFrame(), 1u << 16);
    std::vector<uint8_t> sound(size_t(perFrame) * 32 + 4);
    player.DecodeFrame(record, 0, sound.data(), uint32_t(sound.size()) & ~3u);
    player.DecodeFrame(record, 1, sound.data(), perFrame);
    player.DecodeFrame(record, header.frameCount ? header.frameCount - 1 : 0, sound.data(), perFrame);
    return 0;
}
