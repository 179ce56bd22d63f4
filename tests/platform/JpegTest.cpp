/*
 * Exercises the JPEG encoder and decoder by round trips: a picture built in memory is encoded, the
 * bytes are decoded into a buffer the test owns, and pixels or result codes are compared. The
 * caller states the size, pitch and buffer length of each decode, so refusals are tested by
 * changing those numbers against a picture known to be good. Buffers are filled with a marker
 * value or cleared beforehand, which shows whether a decode wrote to them.
 */
#include "platform/Jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A picture whose left half is blue and right half red (in BGR bytes).
std::vector<uint8_t> HalfAndHalf(int32_t width, int32_t height)
{
    // The vector starts at zero, so the loop only has to set the one full channel of each pixel.
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Rows are packed without padding: at width 32, column 2 of row 1 starts at byte (32 +
            // 2) * 3 = 102.
            uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
            p[x < width / 2 ? 0 : 2] = 255;
        }
    return pixels;
}

TEST(Jpeg, EncodesAndDecodesBlueGreenRed)
{
    const auto picture = HalfAndHalf(32, 16);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(Platform::EncodeJpegBgr(picture.data(), 32, 16, 32 * 3, 95, jpeg));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(Platform::ReadJpegSize(jpeg, width, height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);

    // Rows 100 bytes apart: the pitch is the caller's.
    std::vector<uint8_t> decoded(100 * 16, 0);
    // A packed row is 96 bytes. A decoder that ignored the pitch would start row 8 at byte 768
    // instead of 800, and the samples below would miss their pixels.
    ASSERT_EQ(Platform::DecodeJpegBgr(jpeg, decoded.data(), 32, 16, 100, decoded.size()), Platform::kJpegOk);
    // Columns 2 and 29 lie well away from the colour edge at column 16. JPEG is lossy, so the
    // checks use thresholds, not exact values.
    const uint8_t* left = &decoded[100 * 8 + 3 * 2];
    const uint8_t* right = &decoded[100 * 8 + 3 * 29];
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);
}

// Four-byte pixels hold the very bytes of the three-byte decode, with an
// opaque alpha; their rows are checked against four bytes a pixel.
TEST(Jpeg, DecodesOpaqueBlueGreenRedAlpha)
{
    // Neither side is a multiple of the 8-pixel JPEG block, so the last blocks of rows and columns
    // are only partly used.
    constexpr int32_t kWidth = 37, kHeight = 21;
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 3);
    // A row is 37 * 3 = 111 bytes, so the second term shifts the pattern from row to row; byte 111
    // becomes 5890 modulo 256, which is 2.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 53 + (i / 111) * 7);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(Platform::EncodeJpegBgr(picture.data(), kWidth, kHeight, kWidth * 3, 80, jpeg));
    std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
    ASSERT_EQ(Platform::DecodeJpegBgr(jpeg, bgr.data(), kWidth, kHeight, kWidth * 3, bgr.size()), Platform::kJpegOk);
    // 156 bytes a row, 8 more than the pixels need.
    constexpr size_t kPitch = kWidth * 4 + 8;
    // The filler differs from 0xFF, so an opaque alpha must have been written by the decode.
    std::vector<uint8_t> bgra(kPitch * kHeight, 0x11);
    ASSERT_EQ(Platform::DecodeJpegBgra(jpeg, bgra.data(), kWidth, kHeight, kPitch, bgra.size()), Platform::kJpegOk);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t* three = &bgr[(size_t(y) * kWidth + x) * 3];
            const uint8_t* four = &bgra[size_t(y) * kPitch + size_t(x) * 4];
            ASSERT_TRUE(four[0] == three[0] && four[1] == three[1] && four[2] == three[2] && four[3] == 0xFF)
                << x << ", " << y;
        }
    std::vector<uint8_t> tight(size_t(kWidth) * 4 * kHeight, 0xEE);
    // The buffer is large enough for 148-byte rows; only the pitch of 111 is too small.
    EXPECT_EQ(Platform::DecodeJpegBgra(jpeg, tight.data(), kWidth, kHeight, kWidth * 3, tight.size()),
              Platform::kJpegWrongSize) << "rows of three-byte pixels";
    EXPECT_EQ(Platform::DecodeJpegBgra(jpeg, tight.data(), kWidth, kHeight, kWidth * 4, tight.size() - 1),
              Platform::kJpegWrongSize) << "one byte short";
    // The refusals came before anything was written at the start of the buffer.
    EXPECT_EQ(tight[0], 0xEE);
}

TEST(Jpeg, RefusesWhatDoesNotFit)
{
    const auto picture = HalfAndHalf(16, 16);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(Platform::EncodeJpegBgr(picture.data(), 16, 16, 48, 90, jpeg));
    std::vector<uint8_t> buffer(48 * 16, 0xEE);
    struct Case {
        const char* what;
        int32_t width, height;
        size_t pitch, size;
        int expect;
    };
    // The picture needs exactly 48 * 16 = 768 bytes, so a pitch of 47 or a length of 767 is just
    // under the limit.
    const Case kCases[] = {
        {"other width", 8, 16, 48, buffer.size(), Platform::kJpegWrongSize},
        {"other height", 16, 32, 48, buffer.size(), Platform::kJpegWrongSize},
        {"short buffer", 16, 16, 48, buffer.size() - 1, Platform::kJpegWrongSize},
        {"pitch under a row", 16, 16, 47, buffer.size(), Platform::kJpegWrongSize},
        {"tiny buffer", 16, 16, 48, 10, Platform::kJpegWrongSize},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Platform::DecodeJpegBgr(jpeg, buffer.data(), c.width, c.height, c.pitch, c.size), c.expect) << c.what;
        EXPECT_EQ(buffer[0], 0xEE) << c.what;
    }
    // Opens with the JPEG start marker, but no marker follows it.
    const std::vector<uint8_t> garbage = {0xFF, 0xD8, 0x00, 0x01, 0x02};
    EXPECT_EQ(Platform::DecodeJpegBgr(garbage, buffer.data(), 16, 16, 48, buffer.size()), Platform::kJpegBadData);
    EXPECT_EQ(Platform::DecodeJpegBgr({}, buffer.data(), 16, 16, 48, buffer.size()), Platform::kJpegBadData);
}

// One damaged picture must not spoil the thread's decoder for the pictures
// after it: a panorama read after a broken one still decodes.
TEST(Jpeg, GoodPictureDecodesAfterADamagedOneOnTheSameThread)
{
    const auto picture = HalfAndHalf(16, 16);
    std::vector<uint8_t> good;
    ASSERT_TRUE(Platform::EncodeJpegBgr(picture.data(), 16, 16, 48, 90, good));
    std::vector<uint8_t> badMarker = good;
    badMarker[3] ^= 0xFF;  // the first segment's marker type is unknown
    std::vector<uint8_t> noFrame(good.begin(), good.begin() + 22);  // cut just inside the first table
    std::vector<uint8_t> cutInData(good.begin(), good.begin() + good.size() / 2);
    const std::vector<uint8_t> soiOnly = {0xFF, 0xD8};
    const std::vector<uint8_t> notJpeg = {'B', 'M', 0, 0, 0, 0};
    // The rows refer to the vectors above without copying them, so those must outlive the table.
    struct Case {
        const char* what;
        const std::vector<uint8_t>& damaged;
    };
    const Case kCases[] = {
        {"bad marker", badMarker}, {"header cut before the frame", noFrame}, {"start marker only", soiOnly},
        {"not a JPEG", notJpeg},   {"cut inside the picture data", cutInData},
    };
    std::vector<uint8_t> buffer(48 * 16);
    for (const Case& c : kCases) {
        int32_t width = 0, height = 0;
        // These results are left unchecked on purpose: what matters is the state they leave for
        // the good picture below.
        Platform::ReadJpegSize(c.damaged, width, height);
        Platform::DecodeJpegBgr(c.damaged, buffer.data(), 16, 16, 48, buffer.size());
        width = height = 0;
        ASSERT_TRUE(Platform::ReadJpegSize(good, width, height)) << c.what;
        EXPECT_EQ(width, 16) << c.what;
        // Cleared so that the blue found below can't be left over from an earlier decode.
        std::fill(buffer.begin(), buffer.end(), 0);
        ASSERT_EQ(Platform::DecodeJpegBgr(good, buffer.data(), 16, 16, 48, buffer.size()), Platform::kJpegOk) << c.what;
        EXPECT_GT(buffer[48 * 8 + 2 * 3], 200) << c.what;  // blue on the left
    }
}

}  // namespace
