#pragma once
#include <cstddef>
#include <cstdint>

// The APC codec: 16-bit PCM coded as 4-bit IMA ADPCM codes behind a 32-byte
// header, mono or stereo.
//
// Image layout (little-endian): "VEXA_APC", "1.20", samples per channel,
// sample rate, left predictor, right predictor, flags (bit 0 stereo), then the
// codes. Mono packs two samples a byte, the first in the high nibble; stereo
// packs one frame a byte, left in the high nibble.
//
// Every function answers one of the codes below; all but Adpcm_Init answer
// kAdpcmNotInitialized until Adpcm_Init(kAdpcmVersion) has succeeded once.
// Every function that reads an image is told how many bytes it holds and
// never reads past them.

constexpr int32_t kAdpcmVersion = 182;
constexpr size_t kApcHeaderSize = 32;

enum AdpcmResult : int32_t {
    kAdpcmOk = 0,
    kAdpcmWrongVersion = 1,
    kAdpcmNotInitialized = 2,
    kAdpcmPcmSizeOdd = 3,
    kAdpcmPcmSizeZero = 4,
    kAdpcmPcmSizeNull = 5,
    kAdpcmPcmBufferNull = 6,
    kAdpcmFrequencyNull = 7,
    kAdpcmAdpcmSizeZero = 8,
    kAdpcmAdpcmSizeNull = 9,
    kAdpcmAdpcmBufferNull = 10,
    kAdpcmStereoNull = 11,
    kAdpcmStateNull = 12,
    kAdpcmNotApc = 13,
    kAdpcmBadFileVersion = 14,
    kAdpcmUnknownCode = 15,
    kAdpcmTextNull = 16,
};

// Decoding position of a stream, owned by the caller. input runs up to
// inputEnd: the decoder stops there as it stops at the last frame.
struct AdpcmStreamState {
    int32_t stereo = 0;
    const uint8_t* input = nullptr;
    int32_t phase = 0;  // 1 once the high nibble of codeByte is used (mono)
    uint32_t rate = 0;
    uint32_t samples = 0;
    uint32_t framesRemaining = 0;
    int32_t predictor[2] = {0, 0};
    int32_t stepIndex[2] = {0, 0};
    int32_t step[2] = {0, 0};
    uint8_t codeByte = 0;
    const uint8_t* inputEnd = nullptr;
};

// Encoding position of the streaming encoder.
struct AdpcmEncodeState {
    int32_t stereo = 0;
    uint8_t* output = nullptr;
    int32_t phase = 0;
    uint32_t rate = 0;
    uint32_t samples = 0;
    int32_t difference[2] = {0, 0};
    int32_t predictor[2] = {0, 0};
    int32_t stepIndex[2] = {0, 0};
    int32_t step[2] = {0, 0};
    uint8_t code[2] = {0, 0};
    uint8_t pending = 0;
    uint32_t pcmBytes = 0;
};

int32_t Adpcm_Init(int32_t version);
// Writes "Adpcm Error : " and the code's text into text (at least
// kAdpcmErrorTextSize bytes).
constexpr size_t kAdpcmErrorTextSize = 96;
int32_t Adpcm_GetErrorString(int32_t code, char* text);

// The header's PCM size (samples x 2 x channels), rate and stereo flag. An
// image under 32 bytes, or one whose PCM size would not fit 32 bits, is not
// an APC image.
int32_t Adpcm_GetInfo(const void* image, size_t imageBytes, uint32_t* pcmBytes, uint32_t* rate, int32_t* stereo);
// Code bytes that samples per channel take.
uint64_t Adpcm_CodeBytes(uint32_t samples, bool stereo);
// Decodes the whole image into pcm (pcmBytes bytes). An image holding fewer
// codes than its sample count is refused (kAdpcmNotApc); frames past what pcm
// holds are not decoded.
int32_t Adpcm_Decode(const void* image, size_t imageBytes, void* pcm, size_t pcmBytes);
int32_t Adpcm_StreamDecodeInit(const void* image, size_t imageBytes, AdpcmStreamState* state);
// Decodes min(wanted, remaining) frames at *pcm and moves *pcm past them;
// frames the input runs out before are not decoded. leftOver = wanted -
// decoded.
int32_t Adpcm_StreamDecode(int16_t** pcm, AdpcmStreamState* state, uint32_t wanted, uint32_t* leftOver);

// APC bytes of pcmBytes of PCM: pcmBytes / 4 + 33.
int32_t Adpcm_GetAdpcmSize(uint32_t pcmBytes, uint32_t* adpcmBytes, int32_t stereo);
int32_t Adpcm_Encode(const void* pcm, uint32_t pcmBytes, void* adpcm, uint32_t adpcmBytes, uint32_t rate,
                     int32_t stereo);
// The streaming encoder: the header is written by Init into adpcm (which must
// hold Adpcm_GetAdpcmSize bytes), the codes by Encode.
int32_t Adpcm_StreamEncodeInit(AdpcmEncodeState* state, const void* pcm, uint32_t pcmBytes, void* adpcm,
                               uint32_t rate, int32_t stereo);
int32_t Adpcm_StreamEncode(AdpcmEncodeState* state, const void* pcm);
