/*
 * Converts between 16-bit PCM and APC images, which hold a 32-byte header followed by 4-bit codes.
 * A successful Adpcm_Init sets a process-wide flag that the other entry points, apart from the
 * plain size helper, test first. Decoding runs from the header into an AdpcmStreamState, which
 * Adpcm_StreamDecode advances; Adpcm_Decode is a loop over that same function. Encoding runs
 * through Adpcm_StreamEncodeInit, which writes the header and seeds the state, and then
 * Adpcm_StreamEncode. Both directions share Difference and NextStep, so encoder and decoder follow
 * the same predictor and step from code to code.
 */
#include "sound/Adpcm.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Eight characters with no terminating zero, so the tag is copied and compared by fixed length,
// not as a C string.
constexpr char kMagic[8] = {'V', 'E', 'X', 'A', '_', 'A', 'P', 'C'};
constexpr char kFileVersion[4] = {'1', '.', '2', '0'};

// Indexed by the step index, which NextStep keeps within 0..88. Every channel starts at entry 0, a
// step of 7.
constexpr int32_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Index movement by the low three bits of a code; the sign bit plays no part. Small differences (0
// to 3) shrink the step slowly, large ones (4 to 7) widen it quickly.
constexpr int32_t kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// Codes that keep a reconstructed value inside 16 bits: [c] above the range,
// [c + 16] below it.
constexpr uint8_t kRangeCodes[32] = {9, 0, 1, 2, 3,  4,  5,  6,  9,  10, 11, 12, 13, 14, 15, 15,
                                     1, 2, 3, 4, 5,  6,  7,  7,  1,  0,  9,  10, 11, 12, 13, 14};

// Indexed directly by result code. The range check in Adpcm_GetErrorString relies on there being
// 17 entries, so a new code needs both changed together.
constexpr const char* kTexts[17] = {
    "The request completed successfully.",
    "Wrong Adpcm library version.",
    "You must call Adpcm_Init() first.",
    "PcmSize parameter must be even (Pcm samples are 16 bits).",
    "PcmSize parameter must not be 0.",
    "PcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "Frequency parameter must not be NULL.",
    "AdpcmSize parameter must not be 0.",
    "AdpcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "fStereo parameter must not be NULL.",
    "StreamDatas parameter must not be NULL.",
    "File is not a valid APC file.",
    "Invalid APC file version.",
    "Unknown ErrorCode parameter",
    "szOutStr parameter must not be NULL.",
};

// Set by Adpcm_Init and not cleared again in this code.
std::atomic<bool> g_initialized{false};

// The header fields behind the tag and version, from byte 12 on, in host byte order.
struct Header {
    uint32_t samples;
    uint32_t rate;
    int32_t predictor[2];
    uint32_t flags;
};

// The top byte is widened before its shift because a uint8_t promotes to int, and a value of 128
// or more shifted by 24 would reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// Reads up to byte 31 without checking anything, so callers must first know that the image holds
// kApcHeaderSize bytes.
Header ReadHeader(const uint8_t* image)
{
    return {U32(image + 12), U32(image + 16), {int32_t(U32(image + 20)), int32_t(U32(image + 24))}, U32(image + 28)};
}

void WriteHeader(uint8_t* image, uint32_t samples, uint32_t rate, int32_t left, int32_t right, bool stereo)
{
    std::memcpy(image, kMagic, 8);
    std::memcpy(image + 8, kFileVersion, 4);
    PutU32(image + 12, samples);
    PutU32(image + 16, rate);
    PutU32(image + 20, uint32_t(left));
    PutU32(image + 24, uint32_t(right));
    PutU32(image + 28, stereo ? 1u : 0u);
}

// Turns a code back into a signed difference: an eighth of the step, plus the step, its half and
// its quarter for bits 4, 2 and 1, negated for bit 8. With step 16, code 5 gives 2 + 16 + 4 = 22
// and code 13 gives -22. The shifts drop fractions, so any change to them must reach encoder and
// decoder alike.
int32_t Difference(int32_t step, uint8_t code)
{
    int32_t d = step >> 3;
    if (code & 4)
        d += step;
    if (code & 2)
        d += step >> 1;
    if (code & 1)
        d += step >> 2;
    return code & 8 ? -d : d;
}

// Index and step change together; step is a cached kStepTable[index]. The clamp keeps the lookup
// inside the 89 entries.
void NextStep(int32_t& index, int32_t& step, uint8_t code)
{
    index = std::clamp(index + kIndexTable[code & 7], 0, 88);
    step = kStepTable[index];
}

// One channel's decoder: the predictor wraps as a 32-bit sum, unclamped, and
// the sample is its low 16 bits.
int16_t DecodeCode(int32_t& predictor, int32_t& index, int32_t& step, uint8_t code)
{
    predictor = int32_t(uint32_t(predictor) + uint32_t(Difference(step, code)));
    NextStep(index, step, code);
    return int16_t(uint16_t(uint32_t(predictor)));
}

// Picks the code by successive comparison with the step, its half and its quarter, then applies
// that code as the decoder will, so rounding errors do not build up between the two. With
// predictor 0, step 7 and sample 10: 10 >= 7 sets 4 and leaves 3, 3 >= 3 sets 2 and leaves 0,
// giving code 6. Difference(7, 6) is 10, so the predictor becomes 10 and the index moves to 6, a
// step of 13.
uint8_t EncodeSample(int32_t& predictor, int32_t& index, int32_t& step, int32_t sample)
{
    // Two 16-bit values can lie up to 65535 apart, so the difference is limited before it is
    // quantised.
    int32_t e = std::clamp(sample - predictor, -32768, 32767);
    uint8_t code = 0;
    if (e < 0)
        code = 8, e = -e;
    if (e >= step)
        code |= 4, e -= step;
    if (e >= step >> 1)
        code |= 2, e -= step >> 1;
    if (e >= step >> 2)
        code |= 1;
    int32_t next = predictor + Difference(step, code);
    // The eighth of a step that is always added can push the result out of 16 bits. With predictor
    // 32766, step 16 and sample 32767, code 0 gives 32768; the table swaps it for 9, which gives
    // 32760. Because the predictor stays in range here, the decoder can do without a clamp and
    // still yield the same samples.
    while (next < -32768 || next > 32767) {
        code = next < -32768 ? kRangeCodes[code + 16] : kRangeCodes[code];
        next = predictor + Difference(step, code);
    }
    predictor = next;
    NextStep(index, step, code);
    return code;
}

// The acquire load pairs with the release store in Adpcm_Init.
bool Ready() { return g_initialized.load(std::memory_order_acquire); }

// The length test comes first so that neither comparison reads past a short image.
int32_t CheckHeader(const uint8_t* image, size_t imageBytes)
{
    if (imageBytes < kApcHeaderSize || std::memcmp(image, kMagic, 8) != 0)
        return kAdpcmNotApc;
    if (std::memcmp(image + 8, kFileVersion, 4) != 0)
        return kAdpcmBadFileVersion;
    return kAdpcmOk;
}

// A stereo frame takes 4 bytes, so a stereo size must hold whole frames.
int32_t CheckPcmSize(const void* pcm, uint32_t pcmBytes, int32_t stereo)
{
    if (!pcm)
        return kAdpcmPcmBufferNull;
    if (pcmBytes == 0)
        return kAdpcmPcmSizeZero;
    if (stereo && pcmBytes % 4 != 0)
        return kAdpcmPcmSizeOdd;
    return kAdpcmOk;
}

// Four PCM bytes become one code byte; the 33 is the header plus one byte, which takes the last
// code of an odd mono count. Three mono samples (6 bytes) give 34: the header and two code bytes.
// Four samples give 35, the last byte being spare.
uint32_t AdpcmSize(uint32_t pcmBytes) { return pcmBytes / 4 + 33; }

// Encodes frames of pcm into codes at out, starting from the state's
// predictors; the last odd mono sample leaves a low nibble of 0.
void EncodeFrames(const int16_t* pcm, uint32_t samples, bool stereo, int32_t predictor[2], int32_t index[2],
                  int32_t step[2], uint8_t* out)
{
    if (stereo) {
        for (uint32_t i = 0; i < samples; ++i) {
            const uint8_t left = EncodeSample(predictor[0], index[0], step[0], pcm[2 * i]);
            const uint8_t right = EncodeSample(predictor[1], index[1], step[1], pcm[2 * i + 1]);
            out[i] = uint8_t(left << 4 | right);
        }
        return;
    }
    for (uint32_t i = 0; i < samples; ++i) {
        const uint8_t code = EncodeSample(predictor[0], index[0], step[0], pcm[i]);
        // The even sample assigns the byte and the odd one ORs into it, so samples must be coded
        // in order.
        if (i % 2 == 0)
            out[i / 2] = uint8_t(code << 4);
        else
            out[i / 2] |= code;
    }
}

// Copies the bytes because pcm may be unaligned.
int16_t ReadSample(const void* pcm, size_t index)
{
    int16_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(pcm) + index * 2, 2);
    return value;
}

}  // namespace

// A wrong version leaves the flag as it was, so an earlier success still counts.
int32_t Adpcm_Init(int32_t version)
{
    if (version != kAdpcmVersion)
        return kAdpcmWrongVersion;
    g_initialized.store(true, std::memory_order_release);
    return kAdpcmOk;
}

int32_t Adpcm_GetErrorString(int32_t code, char* text)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (code < 0 || code > 16)
        return kAdpcmUnknownCode;
    if (!text)
        return kAdpcmTextNull;
    std::snprintf(text, kAdpcmErrorTextSize, "Adpcm Error : %s", kTexts[code]);
    return kAdpcmOk;
}

// The count is widened before 1 is added, so the largest 32-bit count does not wrap to 0. Five
// mono samples take 3 bytes.
uint64_t Adpcm_CodeBytes(uint32_t samples, bool stereo) { return stereo ? samples : (uint64_t(samples) + 1) / 2; }

// The outputs are written only after every check has passed; on an error they keep their old
// values.
int32_t Adpcm_GetInfo(const void* image, size_t imageBytes, uint32_t* pcmBytes, uint32_t* rate, int32_t* stereo)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (!image)
        return kAdpcmAdpcmBufferNull;
    if (!pcmBytes)
        return kAdpcmPcmSizeNull;
    if (!rate)
        return kAdpcmFrequencyNull;
    if (!stereo)
        return kAdpcmStereoNull;
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (const int32_t check = CheckHeader(bytes, imageBytes); check != kAdpcmOk)
        return check;
    const Header header = ReadHeader(bytes);
    const bool isStereo = header.flags & 1;
    // Computed in 64 bits: 0x80000000 mono samples would need 2^32 bytes, which pcmBytes cannot
    // carry.
    const uint64_t size = uint64_t(header.samples) * (isStereo ? 4 : 2);
    if (size > UINT32_MAX)
        return kAdpcmNotApc;
    *pcmBytes = uint32_t(size);
    *rate = header.rate;
    *stereo = isStereo ? 1 : 0;
    return kAdpcmOk;
}

// Builds a fresh decoder state from the header on every call, so decoding starts at the first
// sample each time.
int32_t Adpcm_Decode(const void* image, size_t imageBytes, void* pcm, size_t pcmBytes)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (!image || imageBytes < kApcHeaderSize)
        return kAdpcmNotApc;
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (U32(bytes) == 0)
        return kAdpcmPcmSizeZero;
    if (!pcm)
        return kAdpcmAdpcmBufferNull;
    AdpcmStreamState state;
    const Header header = ReadHeader(bytes);
    state.stereo = header.flags & 1;
    // The subtraction cannot wrap, since the image was found to hold at least a header. Passing
    // this test also means the loop below does not run out of codes.
    if (Adpcm_CodeBytes(header.samples, state.stereo) > imageBytes - kApcHeaderSize)
        return kAdpcmNotApc;
    state.input = bytes + kApcHeaderSize;
    state.inputEnd = bytes + imageBytes;
    state.framesRemaining = header.samples;
    state.predictor[0] = header.predictor[0];
    state.predictor[1] = header.predictor[1];
    state.step[0] = state.step[1] = kStepTable[0];
    const size_t frameBytes = state.stereo ? 4 : 2;
    const uint32_t frames = uint32_t(std::min<uint64_t>(header.samples, pcmBytes / frameBytes));
    // The output may be unaligned: decode through a small aligned block.
    int16_t block[512];
    auto* out = static_cast<uint8_t*>(pcm);
    uint32_t left = frames;
    while (left > 0) {
        // The block holds 512 mono or 256 stereo frames.
        const uint32_t count = std::min<uint32_t>(left, uint32_t(std::size(block) * 2 / frameBytes));
        int16_t* at = block;
        uint32_t over = 0;
        // Moves at past the samples it wrote, which gives the byte count to copy out. The state
        // carries predictor, step and nibble phase into the next block.
        Adpcm_StreamDecode(&at, &state, count, &over);
        const size_t written = size_t(at - block) * 2;
        std::memcpy(out, block, written);
        out += written;
        left -= count;
    }
    return kAdpcmOk;
}

// The state points into the image and does not copy the codes, so the image must outlive it or the
// caller must replace input and inputEnd. The number of codes present is not compared with the
// sample count, which lets a caller supply them piece by piece.
int32_t Adpcm_StreamDecodeInit(const void* image, size_t imageBytes, AdpcmStreamState* state)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (!image)
        return kAdpcmAdpcmBufferNull;
    if (!state)
        return kAdpcmStateNull;
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (const int32_t check = CheckHeader(bytes, imageBytes); check != kAdpcmOk)
        return check;
    const Header header = ReadHeader(bytes);
    *state = AdpcmStreamState();
    state->stereo = header.flags & 1;
    state->input = bytes + kApcHeaderSize;
    state->inputEnd = bytes + imageBytes;
    state->rate = header.rate;
    state->samples = header.samples;
    state->framesRemaining = header.samples;
    state->predictor[0] = header.predictor[0];
    state->predictor[1] = header.predictor[1];
    state->step[0] = state->step[1] = kStepTable[0];
    return kAdpcmOk;
}

int32_t Adpcm_StreamDecode(int16_t** pcm, AdpcmStreamState* state, uint32_t wanted, uint32_t* leftOver)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (!pcm || !*pcm)
        return kAdpcmPcmSizeZero;
    if (!state)
        return kAdpcmStateNull;
    // Works on a local copy that is stored back at the end; the error returns above leave the
    // caller's state untouched.
    AdpcmStreamState s = *state;
    int16_t* out = *pcm;
    const uint32_t count = std::min(wanted, s.framesRemaining);
    uint32_t decoded = 0;
    if (s.stereo) {
        for (; decoded < count && s.input < s.inputEnd; ++decoded) {
            s.codeByte = *s.input++;
            *out++ = DecodeCode(s.predictor[0], s.stepIndex[0], s.step[0], uint8_t(s.codeByte >> 4));
            *out++ = DecodeCode(s.predictor[1], s.stepIndex[1], s.step[1], uint8_t(s.codeByte & 15));
        }
    } else {
        for (; decoded < count; ++decoded) {
            uint8_t code;
            // A byte is fetched only for its high nibble; the low one comes from the saved
            // codeByte. After 3 mono samples phase is 1, and the next call starts with the second
            // byte's low nibble without reading input.
            if (s.phase == 0) {
                if (s.input >= s.inputEnd)
                    break;
                s.codeByte = *s.input++;
                code = uint8_t(s.codeByte >> 4);
            } else {
                code = uint8_t(s.codeByte & 15);
            }
            s.phase ^= 1;
            *out++ = DecodeCode(s.predictor[0], s.stepIndex[0], s.step[0], code);
        }
    }
    s.framesRemaining -= decoded;
    *state = s;
    *pcm = out;
    if (leftOver)
        *leftOver = wanted - decoded;
    return kAdpcmOk;
}

int32_t Adpcm_GetAdpcmSize(uint32_t pcmBytes, uint32_t* adpcmBytes, int32_t stereo)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (pcmBytes == 0)
        return kAdpcmPcmSizeZero;
    if (stereo && pcmBytes % 4 != 0)
        return kAdpcmPcmSizeOdd;
    if (!adpcmBytes)
        return kAdpcmAdpcmSizeNull;
    *adpcmBytes = AdpcmSize(pcmBytes);
    return kAdpcmOk;
}

// One-shot form of the streaming encoder: Init writes the header and StreamEncode the codes, both
// from the same pcm.
int32_t Adpcm_Encode(const void* pcm, uint32_t pcmBytes, void* adpcm, uint32_t adpcmBytes, uint32_t rate,
                     int32_t stereo)
{
    AdpcmEncodeState state;
    if (!Ready())
        return kAdpcmNotInitialized;
    if (!pcm)
        return kAdpcmPcmBufferNull;
    if (pcmBytes == 0)
        return kAdpcmPcmSizeZero;
    if (!adpcm)
        return kAdpcmAdpcmBufferNull;
    // The size must equal Adpcm_GetAdpcmSize exactly; a larger buffer is refused too.
    if (adpcmBytes == 0 || adpcmBytes != AdpcmSize(pcmBytes))
        return kAdpcmAdpcmSizeZero;
    if (const int32_t result = Adpcm_StreamEncodeInit(&state, pcm, pcmBytes, adpcm, rate, stereo); result != 0)
        return result;
    return Adpcm_StreamEncode(&state, pcm);
}

int32_t Adpcm_StreamEncodeInit(AdpcmEncodeState* state, const void* pcm, uint32_t pcmBytes, void* adpcm,
                               uint32_t rate, int32_t stereo)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (!state)
        return kAdpcmStateNull;
    if (const int32_t check = CheckPcmSize(pcm, pcmBytes, stereo); check != kAdpcmOk)
        return check;
    if (!adpcm)
        return kAdpcmAdpcmBufferNull;
    *state = AdpcmEncodeState();
    state->stereo = stereo ? 1 : 0;
    state->rate = rate;
    state->samples = pcmBytes / (stereo ? 4 : 2);
    state->pcmBytes = pcmBytes;
    // Seeding the predictor with the first sample makes the first difference 0. That gives code 0,
    // which at step 7 adds nothing, so the first sample decodes exactly.
    state->predictor[0] = ReadSample(pcm, 0);
    state->predictor[1] = stereo ? ReadSample(pcm, 1) : 0;
    state->step[0] = state->step[1] = kStepTable[0];
    auto* out = static_cast<uint8_t*>(adpcm);
    WriteHeader(out, state->samples, rate, state->predictor[0], state->predictor[1], stereo != 0);
    // The spare byte behind the codes stays 0.
    std::memset(out + kApcHeaderSize, 0, AdpcmSize(pcmBytes) - kApcHeaderSize);
    // Points into the caller's buffer, which must stay valid until Adpcm_StreamEncode has run.
    state->output = out + kApcHeaderSize;
    return kAdpcmOk;
}

// Codes all the PCM announced to Init in one call, so pcm must hold state->pcmBytes bytes.
int32_t Adpcm_StreamEncode(AdpcmEncodeState* state, const void* pcm)
{
    if (!Ready())
        return kAdpcmNotInitialized;
    if (!state)
        return kAdpcmStateNull;
    if (!pcm)
        return kAdpcmPcmBufferNull;
    // The samples are copied out first: the caller's buffer may be unaligned.
    std::vector<int16_t> samples(state->pcmBytes / 2);
    std::memcpy(samples.data(), pcm, samples.size() * 2);
    EncodeFrames(samples.data(), state->samples, state->stereo != 0, state->predictor, state->stepIndex, state->step,
                 state->output);
    const uint64_t codes = Adpcm_CodeBytes(state->samples, state->stereo != 0);
    state->output += codes;
    state->phase = 0;
    return kAdpcmOk;
}
