// The movie's Vorbis ring from any bytes: the first two bytes give the first
// chunk's length, then each byte pair the length of the next chunk, the rest
// of the bytes the chunks themselves. Every frame is decoded after its chunk.
#include "sound/HnmPlayer.h"
#include "tests/support/HnmWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t frames = std::min<size_t>(data[0] % 24 + 1, 24);
    std::vector<size_t> lengths;
    size_t at = 1;
    for (size_t f = 0; f < frames && at + 1 < size; ++f, at += 2)
        lengths.push_back(size_t(data[at] | data[at + 1] << 8));
    CHnmWriter writer(16, 16, 8);
    writer.SetSound(1);
    for (size_t length : lengths) {
        const size_t take = std::min(length, size - at);
        writer.AddRecord({{"OG", 0, std::vector<uint8_t>(data + at, data + at + take)}});
        at += take;
    }
    const std::vector<uint8_t> file = writer.Build();
    CHnmPlayer player;
    if (player.ReadHeader(file, kHnmOutputNone) != kHnmOk)
        return 0;
    const std::vector<std::span<const uint8_t>> records = HnmRecords(file);
    if (records.empty() || player.PrepareSound(records[0]) != kHnmOk)
        return 0;
    std::vector<uint8_t> sound(std::min<uint32_t>(player.GetPcmBytesPerFrame(), 1u << 16));
    for (size_t f = 0; f < records.size(); ++f)
        player.DecodeSound(records[f], int32_t(f), sound.data(), uint32_t(sound.size()));
    return 0;
}
