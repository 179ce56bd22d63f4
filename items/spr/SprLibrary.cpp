/*
 * Serves draws, texture writes, zone queries and hit tests from sprite files held in the caller's
 * own buffers. A load reads and validates a file, then stamps a nonzero serial into its buffer;
 * later calls rebuild a view from the header and that serial, so no table of loaded files exists.
 * Frame calls go through Place, which checks the arguments, fetches the decoded frame and works
 * out its corner, then through Draw, Zone, Texture or Hit. Layout, callbacks, serial counter and
 * frame cache share one process-wide state. Loading needs both Spr_Init and Spr_FileFonction
 * first, while frame calls need only Spr_Init.
 */
#include "items/spr/SprLibrary.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <span>

#include "framework/ByteReader.h"
#include "framework/Log.h"
#include "items/spr/SprBlit.h"
#include "items/spr/SprFormat.h"
#include "items/spr/SprFrameCache.h"

namespace {

// 64 << 20 is 67,108,864 bytes, or 64 MiB of decoded frames shared by all loaded files.
constexpr size_t kCacheBudget = 64u << 20;
// Positions beyond this lie off every surface; refusing them keeps the
// clipping arithmetic inside 32 bits.
constexpr int32_t kMaxPosition = 1 << 24;

struct LibraryState {
    bool started = false;
    SprPixelLayout layout;
    SprBlitLayout blit;
    SprOpenCallback open = nullptr;
    SprReadCallback read = nullptr;
    SprCloseCallback close = nullptr;
    void* context = nullptr;
    // Starts at 1 because a serial of 0 marks a buffer as not loaded.
    uint32_t nextSerial = 1;
    CSprFrameCache cache{kCacheBudget};
};

LibraryState& State()
{
    static LibraryState state;
    return state;
}

// Copies the bytes instead of casting the pointer, so the offset needs no alignment; the word is
// in the machine's byte order.
uint32_t ReadWord(const void* data, size_t at)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + at, 4);
    return value;
}

void WriteWord(void* data, size_t at, uint32_t value) { std::memcpy(static_cast<uint8_t*>(data) + at, &value, 4); }

// A view of data the library loaded; empty for anything else.
struct Loaded {
    // Refers to the caller's buffer without owning it, so a view must not outlive that buffer.
    std::span<const uint8_t> bytes;
    SprFormat::Header header;
    uint32_t serial = 0;

    explicit operator bool() const { return serial != 0; }
};

// Non-null data must have at least kHeaderSize readable bytes, since the header is read before the
// length is known. A matching header is not enough: the serial may still be 0, and then the result
// tests false.
Loaded View(const void* data, SprFormat::Kind kind)
{
    Loaded loaded;
    if (!data)
        return loaded;
    const std::span<const uint8_t> head(static_cast<const uint8_t*>(data), SprFormat::kHeaderSize);
    if (!SprFormat::ReadHeader(head, kind, loaded.header))
        return loaded;
    loaded.bytes = {static_cast<const uint8_t*>(data), loaded.header.fileLength};
    loaded.serial = ReadWord(data, SprFormat::kSerialAt);
    return loaded;
}

// Either kind, for the calls that serve both.
Loaded ViewAny(const void* data)
{
    Loaded loaded = View(data, SprFormat::Kind::kSprite);
    return loaded ? loaded : View(data, SprFormat::Kind::kWorld);
}

// Drops the low bits of each channel, then shifts it into place. With losses 3, 2, 3 and shifts
// 11, 5, 0, pure red 255 becomes 31 << 11 = 0xF800.
uint32_t DisplayPixel(uint8_t red, uint8_t green, uint8_t blue, const SprPixelLayout& layout)
{
    return uint32_t(red >> layout.redLoss) << layout.redShift | uint32_t(green >> layout.greenLoss) << layout.greenShift |
           uint32_t(blue >> layout.blueLoss) << layout.blueShift;
}

// The 16-bit form keeps the top four bits of each channel: alpha 255, red 128, green 64, blue 32
// gives 0xF842.
uint32_t Texel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t bits)
{
    if (bits == 32)
        return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    return uint32_t(alpha >> 4) << 12 | uint32_t(red >> 4) << 8 | uint32_t(green >> 4) << 4 | uint32_t(blue >> 4);
}

int32_t TextureBits(const Loaded& loaded)
{
    const uint32_t bits = ReadWord(loaded.bytes.data(), SprFormat::kTextureBitsAt);
    if (bits == 16 || bits == 32)
        return int32_t(bits);
    // A load stores 0 here, so until a depth is chosen the texels follow the display: 32 bits for
    // mode 2, otherwise 16.
    return State().layout.mode == 2 ? 32 : 16;
}

struct Palette {
    std::array<uint32_t, 256> display{};
    std::array<uint8_t, 256> alpha{};
    std::array<uint32_t, 256> texels{};
};

// Entries follow the header as four bytes each, and the reads must stay in blue, green, red, alpha
// order because each one advances the reader. Entries past paletteCount stay zero; the count must
// not exceed the 256 slots.
Palette ReadPalette(const Loaded& loaded)
{
    Palette palette;
    const int32_t bits = TextureBits(loaded);
    CByteReader in(loaded.bytes);
    in.Seek(SprFormat::kHeaderSize);
    for (uint32_t i = 0; i < loaded.header.paletteCount; ++i) {
        const uint8_t blue = in.ReadU8(), green = in.ReadU8(), red = in.ReadU8(), alpha = in.ReadU8();
        palette.display[i] = DisplayPixel(red, green, blue, State().layout);
        palette.alpha[i] = alpha;
        palette.texels[i] = Texel(red, green, blue, alpha, bits);
    }
    return palette;
}

// The reference points into the cache, so use it before another frame is decoded or the cache is
// cleared, as either may drop the entry. The palette is read only on a miss.
const SprDecodedFrame& Decoded(const Loaded& loaded, int32_t frame)
{
    LibraryState& state = State();
    if (const SprDecodedFrame* found = state.cache.Find(loaded.serial, uint32_t(frame)))
        return *found;
    const Palette palette = ReadPalette(loaded);
    return state.cache.Insert(loaded.serial, uint32_t(frame),
                              DecodeSprFrame(loaded.bytes, uint32_t(frame), palette.display, palette.alpha));
}

bool ValidFrame(const Loaded& loaded, int32_t frame)
{
    return loaded && State().started && frame >= 0 && frame < loaded.header.frameCount;
}

bool ValidPosition(int32_t x, int32_t y)
{
    // Widened to 64 bits first, because the absolute value of INT32_MIN does not fit in 32. The
    // limit itself, 16,777,216, is accepted.
    return std::abs(int64_t(x)) <= kMaxPosition && std::abs(int64_t(y)) <= kMaxPosition;
}

// The piece of a frame on a face (a sprite frame's only piece is face 0).
const SprDecodedPiece* FindPiece(const SprDecodedFrame& frame, int32_t face)
{
    for (const SprDecodedPiece& piece : frame.pieces)
        if (piece.face == face)
            return &piece;
    return nullptr;
}

// A null piece means that the request was refused or the face has nothing on it. Otherwise the
// piece belongs to the cache and is good only for immediate use.
struct Placed {
    const SprDecodedPiece* piece = nullptr;
    int32_t left = 0;
    int32_t top = 0;
};

// The piece with its corner: a sprite's offset added to (x, y), a
// sprite-world piece at its place on the face.
Placed Place(const Loaded& loaded, int32_t frame, int32_t face, int32_t x, int32_t y)
{
    Placed placed;
    if (!ValidFrame(loaded, frame) || face < 0 || face >= int32_t(SprFormat::kFaceCount) || !ValidPosition(x, y))
        return placed;
    placed.piece = FindPiece(Decoded(loaded, frame), face);
    if (!placed.piece)
        return placed;
    // The offset comes from the file bytes, not the decoded piece, so a change by Spr_Modoff shows
    // without decoding again. It is two signed 16-bit values, x then y: offset (-12, 5) drawn at
    // (100, 50) puts the corner at (88, 55).
    CByteReader in(loaded.bytes);
    in.Seek(placed.piece->headerAt + 2);
    placed.left = x + in.ReadI16();
    placed.top = y + in.ReadI16();
    return placed;
}

// Gives 0 whenever there is a piece and a target, however little of the piece lies inside the
// clip.
int32_t Draw(const Placed& placed, const SprTarget* target, int32_t level)
{
    if (!placed.piece || !target)
        return 1;
    SprBlitPiece(*placed.piece, *target, placed.left, placed.top, level, State().blit);
    return 0;
}

// On failure the caller's zone is left as it was.
int32_t Zone(const Placed& placed, const SprTarget* target, SprZone* zone)
{
    if (!placed.piece || !target || !zone)
        return 1;
    *zone = SprPieceZone(*placed.piece, *target, placed.left, placed.top);
    return 0;
}

int32_t Texture(const Loaded& loaded, const Placed& placed, const SprTarget* target)
{
    if (!placed.piece || !target)
        return 1;
    // Built anew for each drawing, so a changed texel depth applies at once while the cached
    // palette indexes stay usable. The depth comes from the loaded data, not the target, so the
    // target's texels must be 2 or 4 bytes to match.
    const Palette palette = ReadPalette(loaded);
    SprTexturePiece(*placed.piece, *target, placed.left, placed.top, palette.texels, TextureBits(loaded) / 8);
    return 0;
}

// Here 0 covers both a miss and a refused request. The point is made relative to the piece: (105,
// 60) against corner (88, 55) tests pixel (17, 5).
int32_t Hit(const Placed& placed, const SprPoint* point)
{
    if (!placed.piece || !point)
        return 0;
    return SprPieceHit(*placed.piece, point->x - placed.left, point->y - placed.top) ? 1 : 0;
}

bool ReadExactly(uint32_t handle, uint8_t* buffer, uint32_t count)
{
    const LibraryState& state = State();
    // A count of 0 must not reach the callback, which takes it as a request for the rest of the
    // file. Fewer bytes than asked for is a failure.
    return count == 0 || state.read(handle, buffer, count, state.context) == count;
}

// Reads the header, then exactly the length it gives (the caller's buffer is
// the file's length, so a file that is shorter fails and one that is longer
// is never read past what the header announced).
bool ReadFile(uint32_t handle, uint8_t* buffer, SprFormat::Kind kind, bool& headerRead)
{
    SprFormat::Header header;
    // Reported apart from the result, so that Load knows whether the buffer received a whole
    // header even when the file is then rejected.
    headerRead = ReadExactly(handle, buffer, SprFormat::kHeaderSize);
    if (!headerRead || !SprFormat::ReadHeader({buffer, SprFormat::kHeaderSize}, kind, header))
        return false;
    // Validation runs only once the whole length is in the buffer.
    return ReadExactly(handle, buffer + SprFormat::kHeaderSize, header.fileLength - SprFormat::kHeaderSize) &&
           SprFormat::Validate({buffer, header.fileLength}, kind);
}

// Gives 1 for missing setup or arguments, 2 when the file does not open and 3 when it cannot be
// read or is invalid.
int32_t Load(const char* name, void* data, SprFormat::Kind kind, const char* function)
{
    LibraryState& state = State();
    if (!state.started || !state.open || !name || !data)
        return 1;
    const uint32_t handle = state.open(name, state.context);
    if (handle == 0)
        return 2;
    uint8_t* buffer = static_cast<uint8_t*>(data);
    bool headerRead = false;
    const bool read = ReadFile(handle, buffer, kind, headerRead);
    // Closed before the result is looked at, so the handle is released on success and failure
    // alike.
    state.close(handle, state.context);
    if (!read) {
        // A buffer shorter than a header was never a loaded file; a longer
        // one must not pass for one now.
        if (headerRead)
            WriteWord(data, SprFormat::kSerialAt, 0);
        LogMessage("Erreur( %s ) : Fichier %s illisible ou invalide !", function, name);
        return 3;
    }
    // Stamped only after validation, replacing whatever the file held there. A new serial for each
    // load keeps a reused buffer from matching frames cached for its former contents. After
    // 0xFFFFFFFF the counter wraps to 0 and is moved on to 1.
    WriteWord(data, SprFormat::kSerialAt, state.nextSerial++);
    if (state.nextSerial == 0)
        state.nextSerial = 1;
    WriteWord(data, SprFormat::kTextureBitsAt, 0);
    return 0;
}

// The choice is kept in the buffer itself, so it applies to that file alone and lasts until the
// next load into it.
int32_t SetTextureBits(void* data, uint32_t bits)
{
    const Loaded loaded = ViewAny(data);
    if (!loaded)
        return 1;
    WriteWord(data, SprFormat::kTextureBitsAt, bits);
    return 0;
}

// A channel of 8 - loss bits gives that many ones, shifted up: loss 2 and shift 5 give 63 << 5 =
// 0x07E0.
std::array<uint32_t, 3> Masks(const SprPixelLayout& layout)
{
    const auto mask = [](uint8_t shift, uint8_t loss) { return ((1u << (8 - loss)) - 1) << shift; };
    return {mask(layout.redShift, layout.redLoss), mask(layout.greenShift, layout.greenLoss),
            mask(layout.blueShift, layout.blueLoss)};
}

// Each channel must end within the pixel: in 16 bits, shift 11 with loss 3 ends at 11 + 8 - 3 = 16
// and passes, while shift 12 is refused. Losses above 8 would make the bit count negative.
bool ValidLayout(const SprPixelLayout& layout)
{
    const int32_t bits = layout.mode == 2 ? 32 : 16;
    const auto fits = [bits](uint8_t shift, uint8_t loss) { return loss <= 8 && shift + 8 - loss <= bits; };
    return layout.mode <= 2 && fits(layout.redShift, layout.redLoss) && fits(layout.greenShift, layout.greenLoss) &&
           fits(layout.blueShift, layout.blueLoss);
}

}  // namespace

int32_t Spr_Init(int32_t version, const SprPixelLayout* layout, int32_t reserved)
{
    if (version != kSprLibraryVersion || !layout || reserved != 0 || !ValidLayout(*layout))
        return 1;
    LibraryState& state = State();
    // Cached pixels are in the previous layout, so they cannot survive a new one.
    state.cache.Clear();
    state.layout = *layout;
    state.blit.bytesPerPixel = layout->mode == 2 ? 4 : 2;
    state.blit.masks = Masks(*layout);
    state.started = true;
    return 0;
}

int32_t Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close, void* context)
{
    if (!open || !read || !close)
        return 1;
    LibraryState& state = State();
    state.open = open;
    state.read = read;
    state.close = close;
    state.context = context;
    return 0;
}

// The serial counter is kept, so files loaded after a restart do not share serials with buffers
// still held from before.
int32_t Spr_Release()
{
    LibraryState& state = State();
    state.cache.Clear();
    state.started = false;
    state.open = nullptr;
    state.read = nullptr;
    state.close = nullptr;
    state.context = nullptr;
    return 0;
}

int32_t Spr_Load(const char* name, void* data) { return Load(name, data, SprFormat::Kind::kSprite, "Spr_Load"); }

int32_t Spw_Load(const char* name, void* data) { return Load(name, data, SprFormat::Kind::kWorld, "Spw_Load"); }

int32_t Spr_TexturePal16(void* data) { return SetTextureBits(data, 16); }

int32_t Spr_TexturePal32(void* data) { return SetTextureBits(data, 32); }

// Reads only the header, so it works without Spr_Init and decodes nothing.
int32_t Spr_GetNb(const void* data)
{
    const Loaded loaded = ViewAny(data);
    return loaded ? loaded.header.frameCount : 0;
}

int32_t Spr_Gett(const void* data, int32_t frame, int32_t* size)
{
    const Placed placed = Place(View(data, SprFormat::Kind::kSprite), frame, 0, 0, 0);
    if (!placed.piece || !size)
        return 1;
    size[0] = placed.piece->width;
    size[1] = placed.piece->height;
    return 0;
}

// Overwrites the offset in the caller's buffer, at the spot Place reads. The range check comes
// before the narrowing to 16 bits, and the cached frame needs no flush because it holds no offset.
int32_t Spr_Modoff(void* data, int32_t frame, int32_t x, int32_t y)
{
    const Loaded loaded = View(data, SprFormat::Kind::kSprite);
    const Placed placed = Place(loaded, frame, 0, 0, 0);
    if (!placed.piece || x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX)
        return 1;
    const int16_t offset[2] = {int16_t(x), int16_t(y)};
    std::memcpy(static_cast<uint8_t*>(data) + placed.piece->headerAt + 2, offset, sizeof offset);
    return 0;
}

int32_t Spr_Aff(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame)
{
    return Draw(Place(View(data, SprFormat::Kind::kSprite), frame, 0, x, y), target, kSprOpaqueLevel);
}

int32_t Spr_AffTrs(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame, int32_t level)
{
    if (level < 0 || level > kSprOpaqueLevel)
        return 1;
    return Draw(Place(View(data, SprFormat::Kind::kSprite), frame, 0, x, y), target, level);
}

int32_t Spr_Getz(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame, SprZone* zone)
{
    return Zone(Place(View(data, SprFormat::Kind::kSprite), frame, 0, x, y), target, zone);
}

int32_t Spr_zonetexture(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame,
                        SprZone* zone)
{
    return Spr_Getz(data, target, x, y, frame, zone);
}

int32_t Spr_AffTexture(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame)
{
    const Loaded loaded = View(data, SprFormat::Kind::kSprite);
    return Texture(loaded, Place(loaded, frame, 0, x, y), target);
}

int32_t Spr_Collision(const void* data, const SprPoint* point, int32_t x, int32_t y, int32_t frame)
{
    return Hit(Place(View(data, SprFormat::Kind::kSprite), frame, 0, x, y), point);
}

// Passing (0, 0) leaves the piece at its stored place on the face; Spw_AffTexture can shift it.
int32_t Spw_Aff(const void* data, const SprTarget* target, int32_t frame, int32_t face)
{
    return Draw(Place(View(data, SprFormat::Kind::kWorld), frame, face, 0, 0), target, kSprOpaqueLevel);
}

int32_t Spw_Getz(const void* data, const SprTarget* target, int32_t frame, int32_t face, SprZone* zone)
{
    return Zone(Place(View(data, SprFormat::Kind::kWorld), frame, face, 0, 0), target, zone);
}

int32_t Spw_zonetexture(const void* data, const SprTarget* target, int32_t frame, int32_t face, SprZone* zone)
{
    return Spw_Getz(data, target, frame, face, zone);
}

int32_t Spw_AffTexture(const void* data, const SprTarget* target, int32_t x, int32_t y, int32_t frame, int32_t face)
{
    const Loaded loaded = View(data, SprFormat::Kind::kWorld);
    return Texture(loaded, Place(loaded, frame, face, x, y), target);
}

int32_t Spw_Collision(const void* data, const SprPoint* point, int32_t frame, int32_t face)
{
    return Hit(Place(View(data, SprFormat::Kind::kWorld), frame, face, 0, 0), point);
}

// Both kinds of file share the cache, so this drops decoded sprite frames too. Loaded buffers stay
// usable.
int32_t Spw_FlushComp()
{
    State().cache.Clear();
    return 0;
}
