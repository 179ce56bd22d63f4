/*
 * Feeds hand-written movies to CHnmPlayer and compares the pictures and PCM that come out with
 * what went in. CHnmWriter builds a file in memory, HnmRecords cuts it into records, and
 * DecodeFrame takes one record at a time, writing sound into the buffer passed with the call. The
 * header is read and the codecs are started before anything is decoded, and tests that expect
 * sound call PrepareSound with the first record before the first DecodeFrame. The sound tests then
 * join the pieces and compare them with the same stream decoded in one go, so records have to be
 * decoded in order.
 */
#include "sound/HnmPlayer.h"
#include "sound/OggReader.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/OggWriter.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using Chunk = CHnmWriter::Chunk;

// 64 x 48 is 3072 pixels, which splits evenly into the thirds of 1024 that the alpha test uses.
constexpr int32_t kW = 64, kH = 48;

// A player over a written movie's header, its codecs started.
struct Opened {
    // The spans in records point into these bytes, so file is declared before records: members are
    // initialised in declaration order, and HnmRecords has to see the finished file.
    Bytes file;
    std::vector<std::span<const uint8_t>> records;
    CHnmPlayer player;

    // A failed header is only recorded by EXPECT_EQ, because ASSERT_EQ returns from its function
    // and cannot be used in a constructor; the test body then still runs.
    Opened(const CHnmWriter& writer, int32_t outputType, int32_t windowMode = 0)
        : file(writer.Build()), records(HnmRecords(file))
    {
        player.SetWindowMode(windowMode);
        EXPECT_EQ(player.ReadHeader(file, outputType), kHnmOk);
        player.StartCodecs();
    }
};

// Gives the largest difference of any single byte, not an average, so one wrong channel cannot
// hide among good ones: {0, 0, 255} against {3, 0, 250} gives 5. A count of 0 gives 0.
int32_t Near(const uint8_t* a, const uint8_t* b, size_t count)
{
    int32_t worst = 0;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(int32_t(a[i]) - int32_t(b[i])));
    return worst;
}

// A picture whose top half is red and bottom half blue (blue-green-red bytes).
Bytes TwoBands(int32_t w, int32_t h)
{
    Bytes bgr(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &bgr[(size_t(y) * w + x) * 3];
            // Row h / 2 is the first blue one: with h = 16, rows 0 to 7 are red and rows 8 to 15
            // blue, so a picture decoded upside down shows up as swapped colours.
            p[0] = y < h / 2 ? 0 : 255;
            p[1] = 0;
            p[2] = y < h / 2 ? 255 : 0;
        }
    return bgr;
}

// Order 0 has to come out as blue-green-red and order 1 as red-green-blue. Checking a red pixel at
// the top and blue ones below catches a wrong channel order and a flipped picture alike.
TEST(HnmPlayerTest, JpegPicturesComeInTheHeadersChannelOrderTopRowFirst)
{
    const int32_t w = 32, h = 16;
    const Bytes jpeg = EncodeMovieJpeg(TwoBands(w, h), w, h, 100);
    for (const uint8_t order : {0, 1}) {
        CHnmWriter writer(w, h);
        writer.SetColourOrder(order);
        writer.AddRecord({{"JP", 0, jpeg}});
        Opened movie(writer, kHnmOutputNone);
        // The buffer has room for 4 bytes a pixel, 2048 in all, but the picture takes 3, so it
        // ends at byte 1536. The 0xCD from there on reveals a write past the picture.
        Bytes output(size_t(w) * h * 4, 0xCD);
        movie.player.SetOutput(output.data(), output.size());
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[0], 0, nullptr, 0), kHnmOk);
        const Bytes red = order ? Bytes{255, 0, 0} : Bytes{0, 0, 255};
        const Bytes blue = order ? Bytes{0, 0, 255} : Bytes{255, 0, 0};
        EXPECT_LE(Near(&output[0], red.data(), 3), 8) << int(order);
        EXPECT_LE(Near(&output[(size_t(w) * (h - 1) + w - 1) * 3], blue.data(), 3), 8) << int(order);
        // w x h x 3 bytes, row after row; the rest of the surface untouched.
        EXPECT_LE(Near(&output[size_t(w) * 3 * (h / 2)], blue.data(), 3), 8);
        EXPECT_EQ(output[size_t(w) * h * 3], 0xCD);
    }
}

// Each output pixel is brought back to 8-bit blue, green and red and compared with the source
// picture, so one comparison serves all three layouts.
TEST(HnmPlayerTest, JpegPicturesConvertToTheOutputLayout)
{
    const Bytes picture = MakeMoviePicture(kW, kH, 0);
    CHnmWriter writer(kW, kH);
    writer.AddRecord({{"JP", 0, EncodeMovieJpeg(picture, kW, kH, 100)}});
    for (const int32_t type : {kHnmOutput32, kHnmOutput565, kHnmOutput555}) {
        Opened movie(writer, type);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[0], 0, nullptr, 0), kHnmOk);
        const auto* out = static_cast<const uint8_t*>(movie.player.GetOutput());
        ASSERT_NE(out, nullptr);
        int32_t worst = 0;
        for (size_t i = 0; i < size_t(kW) * kH; ++i) {
            const uint8_t* p = &picture[i * 3];
            uint8_t bgr[3];
            if (type == kHnmOutput32) {
                std::memcpy(bgr, out + i * 4, 3);
                EXPECT_EQ(out[i * 4 + 3], 0xFF);
            } else {
                // The word is put together low byte first. In 5:6:5 a grey of 200 is stored as 25,
                // 50, 25, which is the word 52825; the shifts below turn it back into 200, 200,
                // 200.
                const uint16_t v = uint16_t(out[i * 2] | out[i * 2 + 1] << 8);
                // Only green differs in width between the two 16-bit layouts, and red sits
                // directly above it, so this one number sets the green mask, the green scaling and
                // the position of red.
                const int green = type == kHnmOutput565 ? 6 : 5;
                bgr[0] = uint8_t((v & 0x1F) << 3);
                bgr[1] = uint8_t(((v >> 5) & ((1 << green) - 1)) << (8 - green));
                bgr[2] = uint8_t(((v >> (5 + green)) & 0x1F) << 3);
            }
            worst = std::max(worst, Near(bgr, p, 3));
        }
        // The bound leaves room for JPEG loss plus the dropped low bits, which alone cost up to 7
        // in a five-bit channel.
        EXPECT_LE(worst, 24) << type;
    }
}

// With no output type the picture stays in the decoder's own planes and the buffer given to
// SetOutput is left alone; with a 32-bit type the same records are converted into the player's
// output.
TEST(HnmPlayerTest, XviDPicturesDecodeToTheLayoutOrStayInTheDecodersPlanes)
{
    // One encoder makes all four pictures, with the flag set just for the first. Later pictures of
    // such a stream may build on earlier ones, so both halves of the test decode from record 0
    // onwards.
    CXvidWriter encoder(kW, kH);
    CHnmWriter writer(kW, kH);
    std::vector<Bytes> pictures;
    for (int32_t f = 0; f < 4; ++f) {
        pictures.push_back(MakeMoviePicture(kW, kH, f));
        writer.AddRecord({{"XV", 0, encoder.Encode(pictures.back(), f == 0)}});
    }
    {
        Opened movie(writer, kHnmOutputNone);
        Bytes output(size_t(kW) * kH * 4, 0xCD);
        movie.player.SetOutput(output.data(), output.size());
        const void* previous = nullptr;
        for (size_t f = 0; f < movie.records.size(); ++f) {
            ASSERT_EQ(movie.player.DecodeFrame(movie.records[f], int32_t(f), nullptr, 0), kHnmOk);
            const HnmXvidOutput& planes = movie.player.GetXvidOutput();
            ASSERT_NE(planes.plane[0], nullptr);
            ASSERT_NE(planes.plane[1], nullptr);
            ASSERT_NE(planes.plane[2], nullptr);
            EXPECT_GE(planes.stride[0], kW);
            EXPECT_NE(planes.plane[0], previous) << f;  // each picture in the decoder's current plane
            previous = planes.plane[0];
            // The luma of the square's corner is bright, of the top-left corner dark.
            const auto* y = static_cast<const uint8_t*>(planes.plane[0]);
            // Rows are stride[0] bytes apart, which may be more than the width. The probe is at
            // row 18 and column 2, 6, 10 or 14, as the bright square moves 4 pixels to the right
            // with each picture.
            EXPECT_GT(y[size_t(kH / 3 + 2) * planes.stride[0] + f * 4 + 2], 150) << f;
        }
        // The caller's buffer still holds its fill after four pictures, so nothing was converted
        // into it.
        EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == 0xCD; }));
    }
    Opened movie(writer, kHnmOutput32);
    for (size_t f = 0; f < movie.records.size(); ++f) {
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[f], int32_t(f), nullptr, 0), kHnmOk);
        const auto* out = static_cast<const uint8_t*>(movie.player.GetOutput());
        double error = 0;
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            error += Near(out + i * 4, &pictures[f][i * 3], 3);
        // This is the mean over the pixels of each one's worst channel, which is stricter than a
        // mean over all bytes.
        EXPECT_LT(error / (kW * kH), 12) << f;
    }
}

// A picture that cannot be used is no error for the caller: DecodeFrame still returns kHnmOk and
// the output keeps the last good picture. The three cases are a JPEG 80 pixels wide, an XviD
// picture of 32 x 24 and four bytes that are no JPEG.
TEST(HnmPlayerTest, PicturesOfAnotherSizeKeepThePreviousOne)
{
    CXvidWriter small(kW / 2, kH / 2);
    const Bytes picture = MakeMoviePicture(kW, kH, 0);
    CHnmWriter writer(kW, kH);
    writer.AddRecord({{"JP", 0, EncodeMovieJpeg(picture, kW, kH)}});
    writer.AddRecord({{"JP", 0, EncodeMovieJpeg(MakeMoviePicture(kW + 16, kH, 1), kW + 16, kH)}});
    writer.AddRecord({{"XV", 0, small.Encode(MakeMoviePicture(kW / 2, kH / 2, 2), true)}});
    writer.AddRecord({{"JP", 0, {1, 2, 3, 4}}});
    Opened movie(writer, kHnmOutput32);
    ASSERT_EQ(movie.player.DecodeFrame(movie.records[0], 0, nullptr, 0), kHnmOk);
    const auto* out = static_cast<const uint8_t*>(movie.player.GetOutput());
    // A copy of the pixels, while out keeps pointing at the live output, so that a later write
    // into it, even a partial one, shows as a difference.
    const Bytes first(out, out + size_t(kW) * kH * 4);
    for (size_t f = 1; f < movie.records.size(); ++f) {
        EXPECT_EQ(movie.player.DecodeFrame(movie.records[f], int32_t(f), nullptr, 0), kHnmOk) << f;
        EXPECT_TRUE(std::equal(first.begin(), first.end(), out)) << f;
    }
}

TEST(HnmPlayerTest, HeadersAndRecordsTheDecoderRefuses)
{
    // Each size gets a player of its own, so a refusal cannot come from an earlier case. A zero
    // side is refused, and so are a width of 4097 and a height of 5000.
    for (const auto& [w, h] : {std::pair{0, 48}, {64, 0}, {4097, 48}, {64, 5000}}) {
        CHnmPlayer player;
        EXPECT_EQ(player.ReadHeader(CHnmWriter(uint16_t(w), uint16_t(h)).Build(), kHnmOutput32), kHnmReadError);
        EXPECT_FALSE(player.IsFileOpen());
        // Without an open file even a valid output type is turned down, with kHnmRefused rather
        // than the kHnmBadType that an unknown type gives further down.
        EXPECT_EQ(player.SetOutputType(kHnmOutput32), kHnmRefused);
    }
    CHnmPlayer player;
    EXPECT_EQ(player.ReadHeader(Bytes(40, 0), 0), kHnmReadError);

    CHnmWriter writer(kW, kH);
    writer.AddRecord({{"IX", 0, {1}}, {"AL", 0, {0, 31}}});
    // The first field, 20, matches the real length of the record, so it is the zero chunk size
    // that has to be handled: a walk that steps by that size would never move on.
    writer.AddRawRecord({20, 0, 0, 0, 0, 0, 0, 0, 'J', 'P', 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});  // a chunk of size 0
    Opened movie(writer, kHnmOutput32);
    EXPECT_EQ(movie.player.SetOutputType(7), kHnmBadType);
    EXPECT_EQ(movie.player.SetOutputType(-1), kHnmBadType);
    EXPECT_EQ(movie.player.SetOutputType(kHnmOutput32), kHnmOk);
    // Filled with a nonzero value so that silence has to be written: a record without a picture
    // must still clear the sound buffer it was given.
    Bytes sound(100, 0x55);
    EXPECT_EQ(movie.player.DecodeFrame(movie.records[0], 0, nullptr, 0), kHnmNoPicture);
    EXPECT_EQ(movie.player.DecodeFrame(movie.records[1], 1, sound.data(), 100), kHnmNoPicture);
    EXPECT_TRUE(std::all_of(sound.begin(), sound.end(), [](uint8_t b) { return b == 0; }));
}


// A channel number counts from the last channel and must lie below the
// header's count; a header count of 0 is one channel. A refused number keeps
// the channel selected before.
TEST(HnmPlayerTest, ASoundChannelIsSelectedOnlyBelowTheHeadersCount)
{
    // The accepted cases follow selected = count - 1 - n: with 3 channels, n = 0 selects 2 and n =
    // 2 selects 0. The 255 row is the largest count the byte can hold, and 254 then reaches
    // channel 0.
    struct Case {
        uint8_t headerCount;
        int32_t n;
        bool accepted;
        int32_t selected;  // afterwards
    };
    const Case cases[] = {
        {0, 0, true, 0},   {0, 1, false, 0},  {0, -3, false, 0}, {0, 7, false, 0},  {3, 0, true, 2},
        {3, 2, true, 0},   {3, 1, true, 1},   {3, 3, false, 2},  {3, -1, false, 2}, {3, 7, false, 2},
        {1, 0, true, 0},   {1, -3, false, 0}, {255, 254, true, 0},
    };
    for (const Case& c : cases) {
        CHnmWriter writer(kW, kH);
        writer.SetSound(c.headerCount);
        CHnmPlayer player;
        ASSERT_EQ(player.ReadHeader(writer.Build(), kHnmOutputNone), kHnmOk);
        // Reading the header already selects the last channel, so this is the value that a refused
        // number has to leave in place.
        EXPECT_EQ(player.GetSelectedChannel(), c.headerCount ? c.headerCount - 1 : 0) << int(c.headerCount);
        EXPECT_EQ(player.SelectSoundChannel(c.n), c.accepted) << int(c.headerCount) << " " << c.n;
        EXPECT_EQ(player.GetSelectedChannel(), c.selected) << int(c.headerCount) << " " << c.n;
    }
}
TEST(HnmPlayerTest, WindowOutputBitmapAndWidening)
{
    struct Case {
        int32_t type, mode, width, height, bits;
    };
    // Mode 0 takes the size of the picture itself; 800 and 1024 name the window width and bring
    // the heights 600 and 768, so the 640 x 480 picture has to be enlarged.
    const Case cases[] = {{kHnmOutput555, 0, 640, 480, 16},
                          {kHnmOutput565, 800, 800, 600, 16},
                          {kHnmOutput32, 1024, 1024, 768, 32}};
    const Bytes picture = MakeMoviePicture(640, 480, 0);
    CHnmWriter writer(640, 480);
    writer.AddRecord({{"JP", 0, EncodeMovieJpeg(picture, 640, 480)}});
    for (const Case& c : cases) {
        Opened movie(writer, c.type, c.mode);
        ASSERT_EQ(movie.player.CreateDibSection(), kHnmOk);
        const SBitmapInfoHeader& dib = movie.player.GetDibHeader();
        EXPECT_EQ(dib.size, 40u);
        EXPECT_EQ(dib.width, c.width);
        EXPECT_EQ(dib.height, -c.height);  // rows top-down
        EXPECT_EQ(dib.planes, 1);
        EXPECT_EQ(dib.bitCount, c.bits);
        EXPECT_EQ(dib.compression, 0u);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[0], 0, nullptr, 0), kHnmOk);
        // The bottom-right pixel of the window is the picture's, widened.
        const auto* out = static_cast<const uint8_t*>(movie.player.GetOutput());
        const size_t last = size_t(c.width) * c.height - 1;
        // For 32-bit output just the red byte is looked at: byte 3 is 0xFF in this layout, so
        // testing the whole pixel would pass even for black.
        const uint32_t pixel = c.bits == 32 ? out[last * 4 + 2] : uint32_t(out[last * 2] | out[last * 2 + 1] << 8);
        EXPECT_NE(pixel, 0u) << c.mode;
    }
    Opened none(writer, kHnmOutputNone);
    EXPECT_EQ(none.player.CreateDibSection(), kHnmNoWindow);
    CHnmPlayer player;
    // 640 is not accepted as a window mode, even though it is the width used with mode 0. The call
    // returns false and the reason stays readable through GetError.
    EXPECT_FALSE(player.SetWindowMode(640));
    EXPECT_EQ(player.GetError(), kHnmBadType);
}

// Passed through the callback's user pointer: it brings in the background pixel to paint and takes
// back the order of the stages.
struct AlphaLog {
    std::vector<int32_t> stages;
    uint32_t background = 0;
};

// Stage 0 comes before the blend and is the time to fill the output with the background. Stage 1
// comes afterwards and is only logged, since painting then would wipe out the blended picture.
void PaintBackground(int32_t stage, void* output, void* user)
{
    auto* log = static_cast<AlphaLog*>(user);
    log->stages.push_back(stage);
    if (stage == 0)
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            std::memcpy(static_cast<uint8_t*>(output) + i * 4, &log->background, 4);
}

TEST(HnmPlayerTest, TheAlphaPlaneBlendsThePictureOverTheBackground)
{
    // A grey picture; thirds of the pixels at levels 0, 16 and 31.
    Bytes grey(size_t(kW) * kH * 3, 200);
    // 1024 pixels. The last run is 100 longer than the pixels left, 3172 in all for 3072, so the
    // player has to stop at the end of the picture and not at the end of the runs.
    const uint32_t third = uint32_t(kW * kH / 3);
    CHnmWriter writer(kW, kH);
    writer.AddRecord({{"JP", 0, EncodeMovieJpeg(grey, kW, kH, 100)},
                      {"AL", 0, MakeAlphaRuns({{third, 0}, {third, 16}, {third + 100, 31}})}});
    Opened movie(writer, kHnmOutput32);
    AlphaLog log;
    log.background = 0xFF204060;  // blue 0x60, green 0x40, red 0x20
    movie.player.SetAlphaCallback(&PaintBackground, &log);
    ASSERT_EQ(movie.player.DecodeFrame(movie.records[0], 0, nullptr, 0), kHnmOk);
    EXPECT_EQ(log.stages, (std::vector<int32_t>{0, 1}));
    const auto* out = static_cast<const uint8_t*>(movie.player.GetOutput());
    const auto channel = [&](uint32_t pixel, int c) { return int32_t(out[pixel * 4 + c]); };
    EXPECT_EQ(channel(0, 0), 0x60);                 // level 0 keeps the background
    // The probe is 5 pixels into the run, clear of its edge. Half way between 96 and 200 is 148,
    // while a weight of 16/31 gives about 150, and the tolerance of 4 covers both.
    EXPECT_NEAR(channel(third + 5, 0), (0x60 + 200) / 2, 4);  // level 16 half way
    EXPECT_NEAR(channel(third + 5, 2), (0x20 + 200) / 2, 4);
    EXPECT_NEAR(channel(2 * third + 5, 1), 200, 3);  // level 31 takes the picture

    // 5:5:5 pixels: the picture weighted by the level, the background by the rest.
    Opened words(writer, kHnmOutput555);
    AlphaLog wordLog;
    wordLog.background = (10u << 10) | (4u << 5) | 2u;  // red 10, green 4, blue 2
    // A lambda without captures converts to the plain function pointer wanted here, which is why
    // the log travels through user. It writes 16-bit pixels, where PaintBackground would write 4
    // bytes each and overrun this output.
    words.player.SetAlphaCallback(
        [](int32_t stage, void* output, void* user) {
            if (stage == 0)
                for (size_t i = 0; i < size_t(kW) * kH; ++i)
                    static_cast<uint16_t*>(output)[i] = uint16_t(static_cast<AlphaLog*>(user)->background);
        },
        &wordLog);
    ASSERT_EQ(words.player.DecodeFrame(words.records[0], 0, nullptr, 0), kHnmOk);
    const auto* word = static_cast<const uint16_t*>(words.player.GetOutput());
    const auto red = [](uint16_t v) { return int32_t(v >> 10 & 31); };
    EXPECT_EQ(word[0], uint16_t(wordLog.background));
    // The picture's 200 is 25 in five bits, so half way from the background's 10 is 17 in whole
    // numbers.
    EXPECT_NEAR(red(word[third + 5]), (10 + 200 / 8) / 2, 2);
    EXPECT_NEAR(red(word[2 * third + 5]), 200 / 8, 1);

    // Without a callback the plane is not used.
    Opened plain(writer, kHnmOutput32);
    ASSERT_EQ(plain.player.DecodeFrame(plain.records[0], 0, nullptr, 0), kHnmOk);
    EXPECT_NEAR(static_cast<const uint8_t*>(plain.player.GetOutput())[0], 200, 3);
}

// The callback is told of chunks the player does not know, such as ZZ, as well as of ones it
// handles itself.
TEST(HnmPlayerTest, ChunkCallbackSeesEveryChunkButIndexAndApc)
{
    CHnmWriter writer(kW, kH);
    writer.AddRecord({{"IX", 0, {1}}, {"JP", 0, EncodeMovieJpeg(Bytes(kW * kH * 3, 9), kW, kH)},
                      {"AA", 0, {2}}, {"BB", 0, {3}}, {"ZZ", 4, {4, 5}}, {"OG", 0, {6}}});
    Opened movie(writer, kHnmOutput32);
    std::vector<std::string> seen;
    movie.player.SetChunkCallback(
        [](const char* tag, const uint8_t*, uint32_t length, void* user) {
            // The tag is read with an explicit length of 2, so it need not end in a zero. Joined
            // with the payload length, a ZZ chunk of two bytes is logged as ZZ2.
            static_cast<std::vector<std::string>*>(user)->push_back(std::string(tag, 2) + std::to_string(length));
        },
        &seen);
    movie.player.DecodeFrame(movie.records[0], 0, nullptr, 0);
    // Of the six chunks in the record IX, AA and BB are held back, which leaves the picture, ZZ
    // and OG, in record order.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "ZZ2");
    EXPECT_EQ(seen[2], "OG1");
}

// ---- sound ----

struct ApcMovie {
    std::vector<int16_t> samples;
    CHnmWriter writer{kW, kH};
    static constexpr uint32_t kSamplesPerFrame = 440;

    // The header announces 3 channels and the player starts on the last one, number 2. With
    // aaOnChannel2 the tone is stored as AA for channel 2 and is therefore picked without a call
    // to SelectSoundChannel; otherwise it goes into BB chunks.
    ApcMovie(int32_t frames, uint32_t soundFrames, bool stereo, bool aaOnChannel2 = false)
    {
        samples = MakeTone(soundFrames, stereo ? 2 : 1, 22050, 300, 9000);
        const auto chunks = SplitApcForMovie(samples, 22050, stereo, kSamplesPerFrame, frames);
        writer.SetSound(3);
        const Bytes jpeg = EncodeMovieJpeg(Bytes(kW * kH * 3, 90), kW, kH);
        for (int32_t f = 0; f < frames; ++f) {
            std::vector<Chunk> record = {{"JP", 0, jpeg}};
            // The sound may be shorter than the movie; a frame with nothing left gets no tone
            // chunk at all rather than an empty one.
            if (!chunks[size_t(f)].empty())
                record.push_back({aaOnChannel2 ? "AA" : "BB", uint8_t(aaOnChannel2 ? 2 : 0), chunks[size_t(f)]});
            // The decoy has the same tag and the same size as the real chunk, so only the channel
            // number tells them apart.
            if (aaOnChannel2)  // another channel's sound, never played
                record.push_back({"AA", 1, Bytes(chunks[size_t(f)].size(), 0x77)});
            writer.AddRecord(record);
        }
    }
};

// The codec is lossy, so the player's output is compared with this decoding of the whole tone and
// not with the tone itself.
std::vector<int16_t> DecodedApc(const std::vector<int16_t>& samples, bool stereo)
{
    const Bytes apc = EncodeApc(samples, 22050, stereo);
    std::vector<int16_t> pcm(samples.size());
    Adpcm_Decode(apc.data(), apc.size(), pcm.data(), pcm.size() * 2);
    return pcm;
}

TEST(HnmPlayerTest, ApcSoundRunsAheadByTheFirstChunkAndEndsInSilence)
{
    for (const bool stereo : {false, true}) {
        const int32_t frames = 40;
        // 26500 sample frames. The movie has room for 72 frames of 440, which is 31680, because
        // the first record carries 32 frames' worth and each later one adds another, so the sound
        // runs out before the movie does.
        const uint32_t soundFrames = ApcMovie::kSamplesPerFrame * 60 + 100;  // ends inside frame 60 of 72
        ApcMovie source(frames, soundFrames, stereo, true);
        Opened movie(source.writer, kHnmOutputNone);
        ASSERT_EQ(movie.player.PrepareSound(movie.records[0]), kHnmOk);
        const uint32_t perFrame = movie.player.GetPcmBytesPerFrame();
        // A sample takes 4 bits, so 440 mono samples are 220 bytes of codes and 440 stereo pairs
        // are 440. Decoded to 16 bits that makes 880 and 1760 bytes per frame.
        const uint32_t codes = stereo ? ApcMovie::kSamplesPerFrame : ApcMovie::kSamplesPerFrame / 2;
        EXPECT_EQ(perFrame, 4 * codes);  // 4 x (D - 32) / 32
        EXPECT_EQ(movie.player.GetTotalPcmBytes(), uint64_t(frames + 32) * perFrame);
        EXPECT_EQ(movie.player.GetSampleRate(), 22050u);
        EXPECT_EQ(movie.player.IsStereo(), stereo);
        // The library reads 32 frames' worth first, then one frame at a time.
        Bytes pcm(size_t(perFrame) * 32);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[0], 0, pcm.data(), uint32_t(pcm.size())), kHnmOk);
        for (int32_t f = 1; f < frames; ++f) {
            Bytes piece(perFrame, 0x55);
            ASSERT_EQ(movie.player.DecodeFrame(movie.records[size_t(f)], f, piece.data(), perFrame), kHnmOk);
            pcm.insert(pcm.end(), piece.begin(), piece.end());
        }
        const std::vector<int16_t> got = PcmSamples(pcm);
        std::vector<int16_t> expected = DecodedApc(source.samples, stereo);
        // The reads give 32 + 39 = 71 frames, or 31240 mono samples; the expected sound has 26500,
        // and the zeros added here stand for the silent tail.
        expected.resize(got.size(), 0);  // past the last sample: silence
        EXPECT_EQ(got, expected) << (stereo ? "stereo" : "mono");
    }
}

// The sound runs 32 frames ahead of the pictures, so near the end of a pass the records have no
// codes left for what must be heard next. In a loop that gap is filled from the kept first chunk,
// and the next pass begins without a break.
TEST(HnmPlayerTest, ALoopingApcMovieTakesItsLastFramesFromTheStoredFirstChunk)
{
    const int32_t frames = 40;
    const uint32_t spf = ApcMovie::kSamplesPerFrame;
    ApcMovie source(frames, spf * (frames + 32), false);
    Opened movie(source.writer, kHnmOutputNone);
    movie.player.SetLoop(true);
    ASSERT_EQ(movie.player.PrepareSound(movie.records[0]), kHnmOk);
    const uint32_t perFrame = movie.player.GetPcmBytesPerFrame();
    Bytes pcm(size_t(perFrame) * 32);
    movie.player.DecodeFrame(movie.records[0], 0, pcm.data(), uint32_t(pcm.size()));
    EXPECT_EQ(movie.player.GetLoopState(), 2);
    // Sound frames 32..39 from the records, then the next pass's 0..30 from the copy.
    Bytes pass(0);
    for (int32_t f = 1; f < frames; ++f) {
        Bytes piece(perFrame);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[size_t(f)], f, piece.data(), perFrame), kHnmOk);
        pass.insert(pass.end(), piece.begin(), piece.end());
    }
    // The second pass: frame 0 plays block 31 of the copy, frame 1 the record's codes again.
    for (int32_t f = 0; f < 3; ++f) {
        // In the second pass frame 0 is asked for a single frame, not 32, because its lead was
        // already played at the end of the first pass.
        Bytes piece(perFrame);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[size_t(f)], f, piece.data(), perFrame), kHnmOk);
        pass.insert(pass.end(), piece.begin(), piece.end());
    }
    const std::vector<int16_t> whole = DecodedApc(source.samples, false);
    const std::vector<int16_t> got = PcmSamples(pass);
    const size_t first = (frames - 32 - 1 + 1) * spf;  // records 1..7 gave sound frames 32..38... of the first pass
    // 39 pieces from the first pass and 3 from the second make 42 frames, exactly the 8 + 34 that
    // the comparisons below read.
    ASSERT_GE(got.size(), first + 34 * spf);
    // After the first pass's own sound, the next pass starts from the beginning.
    const size_t passStart = size_t(frames - 1 - 31) * spf;
    // passStart is 8 frames, the sound frames 32 to 39 that end the first pass. The 34 after them
    // must equal sound frames 0 to 33, which runs across the change from the copy back to the
    // records.
    EXPECT_TRUE(std::equal(got.begin() + passStart, got.begin() + passStart + 34 * spf, whole.begin()));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + passStart, whole.begin() + 32 * spf));
}

// Missing sound must not shift or stop the movie: both damaged records still return kHnmOk and
// fill the whole piece, with zeros wherever there are no codes.
TEST(HnmPlayerTest, ARecordWithoutSoundAndAShortApcChunkGiveSilence)
{
    ApcMovie source(40, ApcMovie::kSamplesPerFrame * 80, true);
    Bytes file = source.writer.Build();
    auto records = HnmRecords(file);
    // Record 3 loses its sound; record 4's chunk is cut to half.
    CHnmWriter edited(kW, kH);
    // With one channel in the header, channel 0 is the selected one.
    edited.SetSound(1);
    for (size_t f = 0; f < records.size(); ++f) {
        std::span<const uint8_t> apc;
        FindHnmChunk(records[f], "BB", 0, apc);
        std::vector<Chunk> record = {{"JP", 0, EncodeMovieJpeg(Bytes(kW * kH * 3, 90), kW, kH)}};
        if (f != 3)
            record.push_back({"BB", 0, Bytes(apc.begin(), f == 4 ? apc.begin() + apc.size() / 2 : apc.end())});
        edited.AddRecord(record);
    }
    Opened movie(edited, kHnmOutputNone);
    ASSERT_EQ(movie.player.PrepareSound(movie.records[0]), kHnmOk);
    const uint32_t perFrame = movie.player.GetPcmBytesPerFrame();
    Bytes first(size_t(perFrame) * 32);
    movie.player.DecodeFrame(movie.records[0], 0, first.data(), uint32_t(first.size()));
    for (int32_t f = 1; f <= 4; ++f) {
        Bytes piece(perFrame, 0x55);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[size_t(f)], f, piece.data(), perFrame), kHnmOk);
        const auto zero = [](uint8_t b) { return b == 0; };
        if (f == 3)
            EXPECT_TRUE(std::all_of(piece.begin(), piece.end(), zero));
        if (f == 4) {
            // Half of the codes give half of the PCM: of the 1760 bytes of a stereo frame the
            // first 880 hold sound and the last 880 are zero. The 0x55 fill proves that those
            // zeros were written.
            EXPECT_FALSE(std::all_of(piece.begin(), piece.begin() + perFrame / 2, zero));
            EXPECT_TRUE(std::all_of(piece.begin() + perFrame / 2, piece.end(), zero));
        }
    }
}

// Holds a two-second stereo tone as one Ogg stream, both whole and cut into a chunk per movie
// frame, so each test can compare the player's frames with the uncut stream.
class VorbisMovieTest : public ::testing::Test {
protected:
    static constexpr int32_t kFrames = 50;
    static constexpr uint32_t kRate = 22050;

    void SetUp() override
    {
        // 44600 sample frames, while 50 movie frames of 882 need 44100: the extra 500 keep the
        // last movie frame full of sound.
        m_samples = MakeTone(kRate * 2 + 500, 2, kRate, 330, 9000);
        m_ogg = EncodeOgg(m_samples, 2, kRate);
        m_chunks = SplitOggForMovie(m_ogg, kRate / 25, kFrames);
        m_files.Add("Whole.ogg", m_ogg);
    }

    // What the stream decodes to in one go.
    Bytes Whole()
    {
        OggReaderContext context;
        context.files = &m_files.Loose();
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        // OggOpen reports the decoded size, so the buffer can be made to fit before OggRead fills
        // it in one call.
        OggOpen("Whole.ogg", &bytes, &rate, &bits, &channels, &context);
        Bytes pcm(bytes);
        OggRead(pcm.data(), bytes, &context);
        OggClose(&context);
        return pcm;
    }

    // The frame numbered skip gets no OG chunk at all, which is not the same as an empty chunk in
    // the list, since that one is still written. The default of -1 matches no frame.
    CHnmWriter Writer(const std::vector<Bytes>& chunks, int32_t skip = -1)
    {
        CHnmWriter writer(kW, kH, 8);
        writer.SetSound(1);
        const Bytes jpeg = EncodeMovieJpeg(Bytes(kW * kH * 3, 90), kW, kH);
        for (int32_t f = 0; f < kFrames; ++f) {
            std::vector<Chunk> record = {{"JP", 0, jpeg}};
            if (f != skip)
                record.push_back({"OG", 0, chunks[size_t(f)]});
            writer.AddRecord(record);
        }
        return writer;
    }

    std::vector<int16_t> m_samples;
    Bytes m_ogg;
    std::vector<Bytes> m_chunks;
    CSoundFiles m_files;
};

TEST_F(VorbisMovieTest, FramesDecodeToTheStreamFrameByFrame)
{
    Opened movie(Writer(m_chunks), kHnmOutputNone);
    ASSERT_EQ(movie.player.PrepareSound(movie.records[0]), kHnmOk);
    const uint32_t perFrame = movie.player.GetPcmBytesPerFrame();
    // 882 sample frames x 2 channels x 2 bytes is 3528 bytes a frame, and 176400 for the 50
    // frames.
    EXPECT_EQ(perFrame, (kRate / 25) * 2 * 2);  // trunc(rate / fps) x channels x 2
    EXPECT_EQ(movie.player.GetTotalPcmBytes(), uint64_t(kFrames) * perFrame);
    Bytes pcm;
    for (int32_t f = 0; f < kFrames; ++f) {
        Bytes piece(perFrame, 0x55);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[size_t(f)], f, piece.data(), perFrame), kHnmOk) << f;
        pcm.insert(pcm.end(), piece.begin(), piece.end());
    }
    const Bytes whole = Whole();
    ASSERT_GE(whole.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.begin()));
}

TEST_F(VorbisMovieTest, AFrameWithoutAChunkIsSilenceAndAnOversizedChunkIsSafe)
{
    // Frame 2 carries the pages of frames 2 to 20 at once: far more than the ring.
    std::vector<Bytes> chunks = m_chunks;
    // The emptied frames keep an OG chunk of length 0, so for 18 frames the sound has to come out
    // of what frame 2 delivered.
    for (size_t f = 3; f <= 20; ++f) {
        chunks[2].insert(chunks[2].end(), chunks[f].begin(), chunks[f].end());
        chunks[f].clear();
    }
    Opened movie(Writer(chunks, 1), kHnmOutputNone);
    ASSERT_EQ(movie.player.PrepareSound(movie.records[0]), kHnmOk);
    const uint32_t perFrame = movie.player.GetPcmBytesPerFrame();
    Bytes pcm;
    for (int32_t f = 0; f < kFrames; ++f) {
        Bytes piece(perFrame, 0x55);
        ASSERT_EQ(movie.player.DecodeFrame(movie.records[size_t(f)], f, piece.data(), perFrame), kHnmOk) << f;
        // The silence of frame 1 takes nothing from the stream, so it is left out of the
        // comparison: frame 2 has to carry on where frame 0 stopped.
        if (f == 1)
            EXPECT_TRUE(std::all_of(piece.begin(), piece.end(), [](uint8_t b) { return b == 0; }));
        else
            pcm.insert(pcm.end(), piece.begin(), piece.end());
    }
    // Nothing unread was overwritten: the stream still decodes in order.
    const Bytes whole = Whole();
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.begin()));
}

TEST_F(VorbisMovieTest, AMovieWithoutAReadableStreamHasNoSound)
{
    std::vector<Bytes> chunks = m_chunks;
    // An Ogg page header takes 27 bytes before its segment table, so 30 bytes cannot hold the
    // complete first page and the stream cannot be opened.
    chunks[0].resize(30);
    Opened movie(Writer(chunks), kHnmOutputNone);
    EXPECT_EQ(movie.player.PrepareSound(movie.records[0]), kHnmSoundDecoding);
    EXPECT_FALSE(movie.player.HasSound());
    Bytes piece(100, 0x55);
    // A failed PrepareSound does not stop the pictures: the record still decodes, and the sound
    // buffer comes back cleared.
    EXPECT_EQ(movie.player.DecodeFrame(movie.records[1], 1, piece.data(), 100), kHnmOk);
    EXPECT_TRUE(std::all_of(piece.begin(), piece.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
