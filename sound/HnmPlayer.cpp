/*
 * Turns frame records into pictures and 16-bit PCM. ReadHeader comes first and sets up the output
 * through SetOutputType; StartCodecs must run before pictures decode, and PrepareSound picks APC
 * or Vorbis from the first record and fixes the PCM bytes per frame. DecodeFrame then takes one
 * record at a time: it checks the chunks, passes some to the callback, decodes the picture and
 * then the sound. Both sound decoders carry state from frame to frame, so records must come in
 * playing order. m_loopState tells them how a repeated pass gets its first frame.
 */
#include "sound/HnmPlayer.h"

#include "platform/Jpeg.h"
#include "sound/PixelBlend.h"
#include "sound/PixelRows.h"
#include "sound/SoundReaderFormat.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>

namespace {

// Indexed by output type: bytes per pixel, the red, green and blue masks, then the bits of each.
// Entry 0 has no pixel format; its zero bytesPerPixel is what the rest of the code tests to choose
// the decoder's planes or 3-byte JPEG pixels.
constexpr HnmPixelLayout kLayouts[4] = {
    {0, 0, 0, 0, 0, 0, 0},
    {4, 0xFF0000, 0x00FF00, 0x0000FF, 8, 8, 8},
    {2, 0x7C00, 0x03E0, 0x001F, 5, 5, 5},
    {2, 0xF800, 0x07E0, 0x001F, 5, 6, 5},
};
// The ring of Vorbis data never grows past this; a chunk that would need more
// is refused.
constexpr size_t kMaxRing = size_t(16) << 20;
// BlendOverOutput weights source pixels only at levels strictly between 0 and this one; at the two
// ends the source stays as decoded.
constexpr uint8_t kOpaqueLevel = 31;

int32_t XvidColourSpace(const HnmPixelLayout& layout)
{
    // The green width alone tells the layouts apart: 5, 6 and 8 bits, with 0 for the planar one.
    switch (layout.greenBits) {
    case 5:
        return XVID_CSP_RGB555;
    case 6:
        return XVID_CSP_RGB565;
    case 8:
        return XVID_CSP_BGRA;
    default:
        return XVID_CSP_PLANAR;
    }
}

// Scales each channel of a 16-bit pixel by level / 32, as the 16-bit alpha
// blend expects of its source.
uint16_t Weighted(uint16_t pixel, int32_t level, int32_t greenBits)
{
    // Red sits above 5 blue bits and the green ones: shift 10 for 5-bit green, 11 for 6-bit. The
    // division truncates, so a channel of 31 at level 16 becomes 31 * 16 / 32 = 15.
    const int32_t redShift = 5 + greenBits;
    const int32_t greenMask = (1 << greenBits) - 1;
    const auto scale = [level](int32_t v) { return v * level / 32; };
    return uint16_t(scale((pixel >> redShift) & 0x1F) << redShift | scale((pixel >> 5) & greenMask) << 5 |
                    scale(pixel & 0x1F));
}

}  // namespace


// Rejects a header that is too short or gives a side of 0 or above kMaxPictureSide, and does so
// before any member but m_error changes. If the sound decoder fails to start, the movie stays open
// and its output is still set up, but the call returns kHnmSoundDecoding.
int32_t CHnmPlayer::ReadHeader(std::span<const uint8_t> bytes, int32_t outputType)
{
    HnmHeader header;
    if (!ParseHnmHeader(bytes, header) || header.width == 0 || header.height == 0 ||
        header.width > kMaxPictureSide || header.height > kMaxPictureSide)
        return m_error = kHnmReadError;
    if (header.soundChannels == 0)
        header.soundChannels = 1;  // a movie that names no count has one sound channel
    m_header = header;
    // Must be set before SetOutputType below, which refuses to work without an open file.
    m_fileOpen = true;
    m_error = kHnmOk;
    m_hasSound = header.hasSound != 0;
    if (m_hasSound && Adpcm_Init(kAdpcmVersion) != kAdpcmOk) {
        m_hasSound = false;
        m_error = kHnmSoundDecoding;
    }
    m_selectedChannel = header.DefaultSoundChannel();
    const int32_t result = SetOutputType(outputType);
    return result != kHnmOk ? result : m_error.load();
}

void CHnmPlayer::CloseFile()
{
    m_fileOpen = false;
    CloseVorbis();
    m_soundKind = SoundKind::kNone;
}

// Channels are numbered from the last one back. With 3 sound channels, 0 selects stored channel 2,
// the same one ReadHeader takes by default, and 2 selects stored channel 0.
bool CHnmPlayer::SelectSoundChannel(int32_t channel)
{
    const int32_t count = m_header.soundChannels;
    if (channel < 0 || channel >= count)
        return false;
    m_selectedChannel = count - channel - 1;
    return true;
}

bool CHnmPlayer::SetWindowMode(int32_t mode)
{
    if (IsPlaying())
        return false;
    if (mode != 0 && mode != 800 && mode != 1024) {
        m_error = kHnmBadType;
        return false;
    }
    // Only stored here; the output size and the buffers follow when SetOutputType runs.
    m_windowMode = mode;
    return true;
}

size_t CHnmPlayer::PictureBytes() const
{
    // Layout 0 has no bytes per pixel of its own but can receive 3-byte JPEG pixels, so 3 is the
    // least counted. A 100 by 10 picture needs 3000 bytes there and 4000 in the 32-bit layout.
    return size_t(m_header.width) * m_header.height * size_t(std::max(m_layout.bytesPerPixel, 3));
}

int32_t CHnmPlayer::SetOutputType(int32_t type)
{
    if (!m_fileOpen)
        return m_error = kHnmRefused;
    if (type < kHnmOutputNone || type > kHnmOutput565)
        return m_error = kHnmBadType;
    m_outputType = type;
    m_layout = kLayouts[type];
    const size_t bpp = size_t(m_layout.bytesPerPixel);
    try {
        // In a window mode the output has the window's size, 800 by 600 or 1024 by 768, and the
        // picture is first decoded at its own size into m_scratch, from which Widen stretches it.
        // Otherwise m_scratch holds the picture that alpha runs blend over the output.
        if (m_windowMode) {
            m_outputWidth = m_windowMode;
            m_outputHeight = m_windowMode == 800 ? 600 : 768;
            m_scratch.assign(size_t(m_header.width) * m_header.height * bpp, 0);
        } else {
            m_outputWidth = m_header.width;
            m_outputHeight = m_header.height;
            m_frameBuffer.assign(size_t(m_outputWidth) * m_outputHeight * bpp, 0);
            m_scratch.assign(size_t(m_header.width) * m_header.height * bpp, 0);
        }
    } catch (const std::bad_alloc&) {
        return m_error = kHnmNoMemory;
    }
    // The player's own output follows the new layout; a window's bitmap is
    // made again by CreateDibSection.
    if (!m_callerOutput) {
        m_dibPixels.clear();
        m_output = m_frameBuffer.empty() ? nullptr : m_frameBuffer.data();
        m_outputBytes = m_frameBuffer.size();
    }
    // The 16-bit blend works from tables that depend on the green width, so they are rebuilt
    // whenever the layout changes.
    if (m_layout.bytesPerPixel == 2)
        BuildAlphaTables(m_layout.greenBits == 6 ? 16 : 15);
    return kHnmOk;
}

// The caller keeps ownership of output and must keep it alive while it is set; bytes is what
// DecodePicture checks before it writes. Null goes back to the player's own frame buffer.
// m_callerOutput stops SetOutputType from replacing a caller's pointer.
void CHnmPlayer::SetOutput(void* output, size_t bytes)
{
    m_callerOutput = output != nullptr;
    m_output = output ? static_cast<uint8_t*>(output) : (m_frameBuffer.empty() ? nullptr : m_frameBuffer.data());
    m_outputBytes = output ? bytes : m_frameBuffer.size();
}

int32_t CHnmPlayer::CreateDibSection()
{
    if (m_layout.bytesPerPixel == 0)
        return m_error = kHnmNoWindow;
    m_dibHeader = SBitmapInfoHeader();
    m_dibHeader.width = m_outputWidth;
    // A negative height makes the bitmap top-down, so its first row is the picture's top row, as
    // the decoders write it.
    m_dibHeader.height = -m_outputHeight;
    m_dibHeader.bitCount = m_layout.bytesPerPixel == 2 ? 16 : 32;
    const size_t bytes = size_t(m_outputWidth) * m_outputHeight * (m_layout.bytesPerPixel == 2 ? 2 : 4);
    m_dibPixels.assign(bytes, 0);
    m_output = m_dibPixels.data();
    m_outputBytes = bytes;
    m_callerOutput = false;
    return kHnmOk;
}

int32_t CHnmPlayer::StartCodecs(bool processorExtensions)
{
    m_jpegStarted = true;
    // The XviD decoder, costly to make, is made at the first XviD picture:
    // a movie of JPEG pictures never needs it.
    m_xvidStarted = true;
    m_xvidProcessorExtensions = processorExtensions;
    return kHnmOk;
}

// Returns the existing decoder or makes one, but only between StartCodecs and StopCodecs. A failed
// creation leaves m_xvid null, so the next XviD picture tries again.
bool CHnmPlayer::MakeXvidDecoder()
{
    if (m_xvid || !m_xvidStarted)
        return m_xvid != nullptr;
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    // With 0 the library detects the processor's extensions itself; XVID_CPU_FORCE with no
    // extension named keeps it to plain code.
    init.cpu_flags = m_xvidProcessorExtensions ? 0 : XVID_CPU_FORCE;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) == 0)
        m_xvid = create.handle;
    // A new decoder has seen no stream header yet. Zero sizes make DecodeXvid send output nowhere
    // until one arrives.
    m_xvidWidth = m_xvidHeight = 0;
    return m_xvid != nullptr;
}

void CHnmPlayer::StopCodecs()
{
    if (m_xvid)
        xvid_decore(m_xvid, XVID_DEC_DESTROY, nullptr, nullptr);
    m_xvid = nullptr;
    // With both flags down, JPEG pictures are refused and no XviD decoder is made until
    // StartCodecs runs again.
    m_xvidStarted = false;
    m_jpegStarted = false;
    m_xvidOutput = HnmXvidOutput();
}

// The stream's header tells the picture size before the picture: a picture
// of another size than the movie's is decoded to nowhere (the decoder keeps
// its state) and the output keeps the previous one. Layout 0 decodes into two
// sets of planes of the player's own, in turns, so the planes of the last
// picture stay whole while the next is decoded.
bool CHnmPlayer::DecodeXvid(std::span<const uint8_t> payload, uint8_t* target)
{
    if (payload.empty() || payload.size() > size_t(INT32_MAX) || !MakeXvidDecoder())
        return false;
    if (m_layout.bytesPerPixel != 0 && !target)
        return false;
    const int32_t w = m_header.width, h = m_header.height;
    // Chroma sides round up for odd sizes: a 5 by 3 picture has chroma planes of 3 by 2, 6 bytes
    // each.
    const size_t chromaSize = size_t((w + 1) / 2) * size_t((h + 1) / 2);
    Planes& planes = m_planes[m_nextPlanes];
    if (m_layout.bytesPerPixel == 0) {
        // One block holds Y, V and U in that order, because CHnmMovie::ConvertPicture passes only
        // the Y pointer and lets the converter find the other two behind it.
        planes.bytes.resize(size_t(w) * h + 2 * chromaSize);
        planes.y = planes.bytes.data();
        planes.v = planes.y + size_t(w) * h;
        planes.u = planes.v + chromaSize;
    }
    const uint8_t* at = payload.data();
    int32_t left = int32_t(payload.size());
    bool picture = false, written = false;
    // One payload can hold a stream header and then a picture, and the decoder reports them in
    // separate calls. In a first payload for a 640 by 480 movie, pass one decodes to nowhere and
    // records the size, and pass two, now with the right size, writes the picture.
    while (left > 0 && !picture) {
        // Taken before the call, since the output must be chosen before the decoder reports what
        // it found.
        const bool sizeRight = m_xvidWidth == w && m_xvidHeight == h;
        xvid_dec_frame_t frame{};
        frame.version = XVID_VERSION;
        frame.general = XVID_LOWDELAY;
        frame.bitstream = const_cast<uint8_t*>(at);
        frame.length = left;
        if (!sizeRight) {
            frame.output.csp = XVID_CSP_NULL;
        } else if (m_layout.bytesPerPixel == 0) {
            frame.output.csp = XVID_CSP_PLANAR;
            frame.output.plane[0] = planes.y, frame.output.stride[0] = w;
            frame.output.plane[1] = planes.u, frame.output.stride[1] = (w + 1) / 2;
            frame.output.plane[2] = planes.v, frame.output.stride[2] = (w + 1) / 2;
        } else {
            frame.output.csp = XvidColourSpace(m_layout);
            frame.output.plane[0] = target;
            frame.output.stride[0] = w * m_layout.bytesPerPixel;
        }
        xvid_dec_stats_t stats{};
        stats.version = XVID_VERSION;
        const int used = xvid_decore(m_xvid, XVID_DEC_DECODE, &frame, &stats);
        if (used < 0)
            return false;
        if (stats.type == XVID_TYPE_VOL)
            m_xvidWidth = stats.data.vol.width, m_xvidHeight = stats.data.vol.height;
        // Picture types are positive; a stream header and an empty result are not.
        picture = stats.type > 0;
        written = picture && sizeRight;
        // Without progress and without a picture the loop would never end.
        if (used == 0 && !picture)
            break;
        at += used;
        // The clamp brings left to 0, not below, if the decoder reports more bytes than were
        // given.
        left -= std::min(used, left);
    }
    if (!written)
        return false;
    HnmXvidOutput published;
    if (m_layout.bytesPerPixel == 0) {
        published.colourSpace = XVID_CSP_PLANAR;
        published.plane[0] = planes.y, published.stride[0] = w;
        published.plane[1] = planes.u, published.stride[1] = (w + 1) / 2;
        published.plane[2] = planes.v, published.stride[2] = (w + 1) / 2;
        // The sets swap only after a picture was written. A failed decode reuses the same set and
        // leaves the published one untouched.
        m_nextPlanes ^= 1;
    } else {
        // While playing, the picture reaches the caller's output when published.
        const bool back = m_publishTarget && target == m_back.data();
        published.colourSpace = XvidColourSpace(m_layout);
        published.plane[0] = back ? m_publishTarget : target;
        published.stride[0] = w * m_layout.bytesPerPixel;
    }
    // The lock covers the handing over of the pointers, not the decoding, so a reader waits only
    // briefly.
    std::lock_guard<std::mutex> guard(m_pictureLock);
    m_xvidOutput = published;
    return true;
}

// Writes 3-byte pixels in rows of width * 3 bytes with no padding. This path follows the header's
// colourOrder, while DecodeIntoLayout asks for blue, green, red whatever the header says.
bool CHnmPlayer::DecodeJpeg(std::span<const uint8_t> payload, uint8_t* target, size_t targetBytes)
{
    if (!m_jpegStarted || !target)
        return false;
    const Platform::JpegOrder order = m_header.colourOrder ? Platform::JpegOrder::kRgb : Platform::JpegOrder::kBgr;
    return Platform::DecodeJpeg3(payload, target, m_header.width, m_header.height, size_t(m_header.width) * 3,
                                 targetBytes, order) == Platform::kJpegOk;
}

// Pictures in the layouts 1-3; JPEG pixels are taken blue, green, red and
// converted by the row converters.
bool CHnmPlayer::DecodeIntoLayout(std::span<const uint8_t> xvid, std::span<const uint8_t> jpeg, uint8_t* target)
{
    if (!xvid.empty())
        return DecodeXvid(xvid, target);
    const size_t pixels = size_t(m_header.width) * m_header.height;
    // Sized for the whole picture before the decoder gets the pointer; later pictures of the same
    // movie reuse the memory.
    m_jpegPixels.resize(pixels * 3);
    if (!m_jpegStarted || Platform::DecodeJpeg3(jpeg, m_jpegPixels.data(), m_header.width, m_header.height,
                                                size_t(m_header.width) * 3, m_jpegPixels.size(),
                                                Platform::JpegOrder::kBgr) != Platform::kJpegOk)
        return false;
    const int32_t w = m_header.width, h = m_header.height;
    if (m_layout.bytesPerPixel == 4)
        ConvertRows24To32(m_jpegPixels.data(), target, w, h, w);
    else if (m_layout.greenBits == 6)
        ConvertRows24To565Dithered(m_jpegPixels.data(), reinterpret_cast<uint16_t*>(target), w, h, w);
    else
        ConvertRows24To555Dithered(m_jpegPixels.data(), reinterpret_cast<uint16_t*>(target), w, h, w);
    return true;
}

// Blends the picture in m_scratch over what m_output already holds. The runs are byte pairs, a
// length less one and a level, and they continue across row ends: the pair 9, 16 covers ten pixels
// at half weight.
void CHnmPlayer::BlendOverOutput(std::span<const uint8_t> runs)
{
    const int32_t w = m_header.width, h = m_header.height;
    if (m_layout.bytesPerPixel == 4) {
        BlendAlphaRle32(m_scratch.data(), m_output, runs, w, h, w);
        return;
    }
    // The 16-bit blend takes its source weighted by each run's level.
    auto* source = reinterpret_cast<uint16_t*>(m_scratch.data());
    const int64_t total = int64_t(w) * h;
    int64_t at = 0;
    // An odd last byte is ignored, and a run that goes past the picture is cut at its last pixel.
    for (size_t i = 0; i + 1 < runs.size() && at < total; i += 2) {
        const int64_t end = std::min<int64_t>(total, at + runs[i] + 1);
        const uint8_t level = runs[i + 1];
        for (; at < end; ++at)
            if (level > 0 && level < kOpaqueLevel)
                source[at] = Weighted(source[at], level, m_layout.greenBits);
    }
    BlendAlphaRle16(source, reinterpret_cast<uint16_t*>(m_output), runs, w, h, w);
}

// Stretches m_scratch into the window's size. The row scalers take a fixed source width and do not
// get the output's size, so DecodePicture must have checked both before.
void CHnmPlayer::Widen(uint8_t* output)
{
    const auto* source16 = reinterpret_cast<const uint16_t*>(m_scratch.data());
    auto* target16 = reinterpret_cast<uint16_t*>(output);
    const int32_t rows = m_header.height;
    const int32_t pitch = m_outputWidth;
    if (m_layout.greenBits == 5)
        (m_windowMode == 800 ? ScaleRows555To800 : ScaleRows555To1024)(source16, target16, rows, pitch);
    else if (m_layout.greenBits == 6)
        (m_windowMode == 800 ? ScaleRows565To800 : ScaleRows565To1024)(source16, target16, rows, pitch);
    else
        (m_windowMode == 800 ? ScaleRows32To800 : ScaleRows32To1024)(m_scratch.data(), output, rows, pitch);
}

// Draws the record's picture, taking an XV chunk before a JP one. Only a record with neither is an
// error: when decoding fails, the result is still kHnmOk and the frame counts, usually with the
// previous picture left in place.
int32_t CHnmPlayer::DecodePicture(std::span<const uint8_t> record)
{
    std::span<const uint8_t> runs, xvid, jpeg;
    // Alpha runs are looked for only when an alpha callback is set; without one the picture
    // replaces the output whole.
    const bool alpha = m_alpha && FindHnmChunk(record, "AL", 0, runs);
    if (!FindHnmChunk(record, "XV", 0, xvid) && !FindHnmChunk(record, "JP", 0, jpeg))
        return m_error = kHnmNoPicture;
    if (m_layout.bytesPerPixel == 0) {
        // The decoder's own planes, or 3-byte JPEG pixels for the caller.
        if (!xvid.empty())
            DecodeXvid(xvid, nullptr);
        else if (m_output && m_outputBytes >= size_t(m_header.width) * m_header.height * 3)
            DecodeJpeg(jpeg, m_output, m_outputBytes);
        return kHnmOk;
    }
    const size_t outputNeeded = size_t(m_outputWidth) * m_outputHeight * size_t(m_layout.bytesPerPixel);
    if (!m_output || m_outputBytes < outputNeeded)
        return kHnmOk;  // nowhere to write: the frame still counts
    if (m_windowMode) {
        // Widening takes 640-pixel rows in whole groups into the window's size.
        const bool fits = m_header.width == kScaleSourceWidth &&
                          (m_windowMode == 800 ? m_header.height * 5 / 4 <= 600 : m_header.height * 8 / 5 <= 768);
        if (fits && DecodeIntoLayout(xvid, jpeg, m_scratch.data()))
            Widen(m_output);
        return kHnmOk;
    }
    // Called with 0 before the picture goes in, so the callback can prepare the background that
    // the runs blend over, and with 1 once it is there.
    if (m_alpha)
        m_alpha(0, m_output, m_alphaUser);
    if (alpha) {
        // When decoding fails the blend is skipped, since m_scratch does not hold this frame's
        // picture.
        if (DecodeIntoLayout(xvid, jpeg, m_scratch.data()))
            BlendOverOutput(runs);
    } else {
        DecodeIntoLayout(xvid, jpeg, m_output);
    }
    if (m_alpha)
        m_alpha(1, m_output, m_alphaUser);
    return kHnmOk;
}

// Passes on the chunks whose tags are not IX, AA or BB. The tag is two characters with no
// terminating zero, in a local that lasts only for the call, and the payload points into the
// record; a callback that needs either later must copy it.
void CHnmPlayer::CallChunkCallback(std::span<const uint8_t> record) const
{
    if (!m_chunk)
        return;
    CHnmChunkWalk walk(record);
    HnmChunk chunk;
    while (walk.Next(chunk)) {
        const std::string_view tag(chunk.tag, 2);
        if (tag != "IX" && tag != "AA" && tag != "BB")
            m_chunk(chunk.tag, chunk.payload.data(), uint32_t(chunk.payload.size()), m_chunkUser);
    }
}

// The whole record is checked first, so a malformed one reaches neither the callback nor a decoder
// and gives silence. A null sound skips the audio.
int32_t CHnmPlayer::DecodeFrame(std::span<const uint8_t> record, int32_t frame, uint8_t* sound, uint32_t n)
{
    if (!IsWellFormedHnmRecord(record)) {
        if (sound)
            std::memset(sound, 0, n);
        return m_error = kHnmNoPicture;
    }
    CallChunkCallback(record);
    // Sound is decoded even when the picture fails, which keeps the audio decoder in step with the
    // frames; the picture's error is the one returned.
    const int32_t picture = DecodePicture(record);
    const int32_t audio = sound ? DecodeSound(record, frame, sound, n) : kHnmOk;
    return picture != kHnmOk ? picture : audio;
}

// ---- sound ----

bool CHnmPlayer::FindApcChunk(std::span<const uint8_t> record, std::span<const uint8_t>& payload) const
{
    // The selected channel's chunk comes first, then channel 0 of the same tag, then BB, so a
    // record lacking the chosen channel can still give sound.
    return FindHnmChunk(record, "AA", uint8_t(m_selectedChannel), payload) || FindHnmChunk(record, "AA", 0, payload) ||
           FindHnmChunk(record, "BB", 0, payload);
}

int32_t CHnmPlayer::PrepareSound(std::span<const uint8_t> firstRecord)
{
    // Cleared first, so that on an early return DecodeSound finds no kind and writes silence.
    m_soundKind = SoundKind::kNone;
    m_pcmBytesPerFrame = 0;
    m_totalPcmBytes = 0;
    if (!m_hasSound)
        return kHnmOk;
    std::span<const uint8_t> chunk;
    if (FindApcChunk(firstRecord, chunk))
        return PrepareApc(chunk);
    if (FindHnmChunk(firstRecord, "OG", uint8_t(m_selectedChannel), chunk))
        return PrepareVorbis(chunk);
    m_hasSound = false;  // neither kind: the movie plays without sound
    return kHnmOk;
}

// The first chunk carries the codes of kApcLeadFrames frames behind its header, and their even
// share sets the PCM size of a frame. A chunk too short for that turns the sound off and returns
// an error.
int32_t CHnmPlayer::PrepareApc(std::span<const uint8_t> chunk)
{
    // Signed arithmetic makes a chunk shorter than the header give a result of 0 or less, which
    // the check below rejects, rather than a huge one.
    const int64_t perFrame = (int64_t(chunk.size()) - int64_t(kApcHeaderSize)) / kApcLeadFrames;
    if (Adpcm_StreamDecodeInit(chunk.data(), chunk.size(), &m_apc) != kAdpcmOk || m_apc.rate == 0 || perFrame <= 0) {
        m_hasSound = false;
        return m_error = kHnmSoundDecoding;
    }
    m_soundKind = SoundKind::kApc;
    // Each byte of codes becomes 4 bytes of PCM, so 500 bytes of codes make 2000. DecodeApc
    // divides by the same 4 to find its blocks.
    m_pcmBytesPerFrame = uint32_t(perFrame * 4);
    m_totalPcmBytes = uint64_t(m_header.frameCount + kApcLeadFrames) * m_pcmBytesPerFrame;
    m_sampleRate = m_apc.rate;
    m_stereo = m_apc.stereo != 0;
    m_firstChunk.clear();
    return kHnmOk;
}

int32_t CHnmPlayer::DecodeSound(std::span<const uint8_t> record, int32_t frame, uint8_t* buffer, uint32_t n)
{
    if (!buffer)
        return kHnmOk;
    if (m_soundKind == SoundKind::kApc)
        return DecodeApc(record, frame, buffer, n);
    if (m_soundKind == SoundKind::kVorbis)
        return DecodeVorbis(record, frame, buffer, n);
    std::memset(buffer, 0, n);
    return kHnmOk;
}

// Decodes one frame's codes with the decoder state left by the frame before. When a movie loops,
// the codes of the first chunk are spread over the end of one pass and the start of the next, so
// that the sound runs on across the join.
int32_t CHnmPlayer::DecodeApc(std::span<const uint8_t> record, int32_t frame, uint8_t* buffer, uint32_t n)
{
    const uint32_t frameBytes = m_stereo ? 4 : 2;
    const int32_t fromEnd = int32_t(m_header.frameCount) - frame;
    std::span<const uint8_t> chunk;
    bool found = false;
    // Of the chunks read from records, only frame 0's starts with an APC header to be skipped.
    bool header = frame == 0;
    if (m_loopState < 2 || fromEnd > 31) {
        found = FindApcChunk(record, chunk);
    } else {
        // A looping movie's last 31 frames take their codes from the stored
        // first chunk, one block (n / 4 bytes) a frame.
        if (fromEnd == 31 &&
            Adpcm_StreamDecodeInit(m_firstChunk.data(), m_firstChunk.size(), &m_apc) != kAdpcmOk)
            return m_error = kHnmSoundDecoding;
        // With 100 frames, frame 69 is 31 from the end and takes block 0, and frame 99 takes block
        // 30. The decoder is restarted at block 0 alone, so these frames must follow one another
        // without a gap.
        const int32_t block = 31 - std::max(fromEnd, 0);
        const size_t start = kApcHeaderSize + size_t(block) * (n / 4);
        if (start <= m_firstChunk.size())
            chunk = std::span<const uint8_t>(m_firstChunk).subspan(start), found = true;
        header = false;
    }
    if (frame == 0 && m_loopState == 2 && fromEnd > 31) {
        // Every pass after the first plays frame 0 from block 31 of the copy.
        const size_t start = kApcHeaderSize + size_t(31) * (n / 4);
        chunk = start <= m_firstChunk.size() ? std::span<const uint8_t>(m_firstChunk).subspan(start)
                                             : std::span<const uint8_t>();
        found = true;
        header = false;
    } else if (frame == 0 && m_loopState == 1 && found) {
        try {
            // Kept whole, header included, because the restart near the end of a pass reads the
            // header again.
            m_firstChunk.assign(chunk.begin(), chunk.end());
        } catch (const std::bad_alloc&) {
            return m_error = kHnmNoMemory;
        }
        m_loopState = 2;
    }
    // Cleared before decoding, so a missing or short chunk leaves silence in the part it does not
    // fill.
    std::memset(buffer, 0, n);
    if (!found)
        return kHnmOk;
    if (header) {
        if (chunk.size() < kApcHeaderSize)
            return kHnmOk;
        chunk = chunk.subspan(kApcHeaderSize);
    }
    // Limited both by the buffer and by the sound's remaining length: 4000 bytes hold 1000 stereo
    // frames or 2000 mono ones.
    const uint32_t frames = std::min(n / frameBytes, m_apc.framesRemaining);
    // Only the input and the phase are set anew for each chunk; the rest of the decoder's state
    // carries over.
    m_apc.input = chunk.data();
    m_apc.inputEnd = chunk.data() + chunk.size();
    m_apc.phase = 0;
    auto* out = reinterpret_cast<int16_t*>(buffer);
    uint32_t leftOver = 0;
    if (Adpcm_StreamDecode(&out, &m_apc, frames, &leftOver) != kAdpcmOk)
        return m_error = kHnmSoundDecoding;
    return kHnmOk;
}

// ---- Vorbis through the ring ----

size_t CHnmPlayer::VorbisRead(void* buffer, size_t size, size_t count, void* source)
{
    // Works as fread does for the Vorbis library. m_ringRead and m_ringWritten are running totals,
    // and the remainder by the ring's size gives the place. In a ring of 10 with 8 read, 5 bytes
    // come as a piece of 2 from the end and one of 3 from the start.
    auto* player = static_cast<CHnmPlayer*>(source);
    if (!buffer || size == 0 || player->m_ring.empty())
        return 0;
    // Only what was written and not yet read.
    const uint64_t available = player->m_ringWritten - player->m_ringRead;
    const size_t wanted = size_t(std::min<uint64_t>(available, uint64_t(size) * count));
    const size_t ringSize = player->m_ring.size();
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t done = 0; done < wanted;) {
        const size_t at = size_t(player->m_ringRead % ringSize);
        const size_t piece = std::min(wanted - done, ringSize - at);
        std::memcpy(out + done, player->m_ring.data() + at, piece);
        done += piece;
        player->m_ringRead += piece;
    }
    return wanted / size;
}

// Failing marks the source as unseekable, so the library only reads forward.
int CHnmPlayer::VorbisSeek(void*, ogg_int64_t, int) { return -1; }

int CHnmPlayer::VorbisClose(void* source)
{
    static_cast<CHnmPlayer*>(source)->m_ringRead = 0;
    return 1;
}

long CHnmPlayer::VorbisTell(void* source) { return long(static_cast<CHnmPlayer*>(source)->m_ringRead); }

bool CHnmPlayer::AppendToRing(std::span<const uint8_t> bytes)
{
    const uint64_t unread = m_ringWritten - m_ringRead;
    // A ring of 1000 with 900 unread bytes and 300 new ones grows to 2000, the larger of twice its
    // size and the 1200 needed. A refusal leaves the ring and its totals as they were.
    if (unread + bytes.size() > m_ring.size()) {
        // Grow, keeping the unread bytes in order from the ring's start.
        const size_t size = std::max(m_ring.size() * 2, size_t(unread + bytes.size()));
        if (size > kMaxRing)
            return false;
        std::vector<uint8_t> grown(size);
        for (uint64_t i = 0; i < unread; ++i)
            grown[size_t(i)] = m_ring[size_t((m_ringRead + i) % m_ring.size())];
        m_ring.swap(grown);
        // Both totals restart together with the new size, since their places in the ring depend on
        // it.
        m_ringWritten = unread;
        m_ringRead = 0;
    }
    for (uint8_t byte : bytes)
        m_ring[size_t(m_ringWritten++ % m_ring.size())] = byte;
    return true;
}

void CHnmPlayer::CloseVorbis()
{
    if (m_vorbisOpen)
        ov_clear(&m_vorbis);
    m_vorbisOpen = false;
}

int32_t CHnmPlayer::OpenVorbis(std::span<const uint8_t> chunk)
{
    // Must come before the ring is refilled: clearing the old decoder calls VorbisClose, which
    // changes m_ringRead.
    CloseVorbis();
    if (chunk.empty() || chunk.size() * 2 > kMaxRing)
        return kHnmSoundDecoding;
    m_ring.assign(chunk.size() * 2, 0);
    m_ringRead = m_ringWritten = 0;
    // The open below reads the stream's headers at once through VorbisRead, so the chunk has to be
    // in the ring by then.
    AppendToRing(chunk);
    m_firstOggInRing = true;
    const ov_callbacks callbacks = {&VorbisRead, &VorbisSeek, &VorbisClose, &VorbisTell};
    // The decoder keeps this pointer for its callbacks, so the player must stay at one address
    // while the stream is open.
    if (ov_open_callbacks(this, &m_vorbis, nullptr, 0, callbacks) < 0)
        return kHnmSoundDecoding;
    m_vorbisOpen = true;
    return kHnmOk;
}

int32_t CHnmPlayer::PrepareVorbis(std::span<const uint8_t> chunk)
{
    if (OpenVorbis(chunk) != kHnmOk) {
        CloseVorbis();
        m_hasSound = false;
        return m_error = kHnmSoundDecoding;
    }
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    const float rate = m_header.FrameRate();
    // Fractions are dropped: 44100 Hz at 15 pictures a second gives 2940 samples, or 11760 bytes
    // in stereo. A result of 0 would leave frames without sound and is refused below.
    const uint32_t samples = info && info->rate > 0 ? uint32_t(float(info->rate) / rate) : 0;
    if (!info || !IsPlayablePcm(uint32_t(info->channels), 16, uint32_t(std::max(info->rate, 0L))) || samples == 0) {
        CloseVorbis();
        m_hasSound = false;
        return m_error = kHnmSoundDecoding;
    }
    m_soundKind = SoundKind::kVorbis;
    m_sampleRate = uint32_t(info->rate);
    m_stereo = info->channels == 2;
    m_pcmBytesPerFrame = samples * uint32_t(info->channels) * 2;
    m_totalPcmBytes = uint64_t(m_header.frameCount) * m_pcmBytesPerFrame;
    return kHnmOk;
}

int32_t CHnmPlayer::DecodeVorbis(std::span<const uint8_t> record, int32_t frame, uint8_t* buffer, uint32_t n)
{
    // Silence first, so each early return and a stream that runs short still leave a filled
    // buffer.
    std::memset(buffer, 0, n);
    std::span<const uint8_t> chunk;
    if (!FindHnmChunk(record, "OG", uint8_t(m_selectedChannel), chunk) || m_ring.empty())
        return kHnmOk;
    if (frame == 0 && m_loopState == 2) {
        // A repeated pass meets the stream's beginning again and needs a new decoder. OpenVorbis
        // also puts this chunk in the ring, so the append below is skipped.
        if (OpenVorbis(chunk) != kHnmOk)
            return m_error = kHnmSoundDecoding;
        m_vorbisOpen = true;
    } else if (frame == 0 && m_loopState == 1) {
        m_loopState = 2;
    }
    if (m_firstOggInRing && frame == 0) {
        m_firstOggInRing = false;  // the open put it there already
    } else if (!AppendToRing(chunk)) {
        return kHnmOk;  // refused: too large for the ring
    }
    // Cleared on other frames too, so that frame 0 of a later pass is not mistaken for one already
    // in the ring.
    m_firstOggInRing = false;
    if (!m_vorbisOpen)
        return kHnmOk;
    // One ov_read call may return less than asked, so the loop goes on until the frame is full.
    // The arguments 0, 2 and 1 ask for little-endian, 16-bit, signed samples.
    for (uint32_t done = 0; done < n;) {
        int bitstream = 0;
        const long got = ov_read(&m_vorbis, reinterpret_cast<char*>(buffer) + done, int(n - done), 0, 2, 1, &bitstream);
        if (got < 0)
            return m_error = kHnmSoundDecoding;
        if (got == 0)
            break;  // nothing more for now: the rest is silence
        done += uint32_t(got);
    }
    return kHnmOk;
}
