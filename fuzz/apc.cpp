// APC images from any bytes: the header reader, the whole decoder and the
// streaming decoder in uneven pieces.
#include "sound/Adpcm.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Adpcm_Init(kAdpcmVersion);
    uint32_t pcmBytes = 0, rate = 0;
    int32_t stereo = 0;
    if (Adpcm_GetInfo(data, size, &pcmBytes, &rate, &stereo) != kAdpcmOk)
        return 0;
    // The decoder stops where the codes end: never more than 4 bytes a code byte.
    const size_t wanted = std::min<size_t>(pcmBytes, size * 4 + 4);
    std::vector<int16_t> pcm(wanted / 2 + 2);
    Adpcm_Decode(data, size, pcm.data(), wanted);
    AdpcmStreamState state;
    if (Adpcm_StreamDecodeInit(data, size, &state) != kAdpcmOk)
        return 0;
    int16_t* out = pcm.data();
    const int16_t* end = pcm.data() + pcm.size();
    for (uint32_t piece = 1; state.framesRemaining > 0; piece = piece * 3 % 61 + 1) {
        const uint32_t room = uint32_t((end - out) / (stereo ? 2 : 1));
        if (room == 0)
            break;
        uint32_t leftOver = 0;
        Adpcm_StreamDecode(&out, &state, std::min(piece, room), &leftOver);
        if (leftOver)
            break;
    }
    return 0;
}
