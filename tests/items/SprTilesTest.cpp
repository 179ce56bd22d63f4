// How hardware drawing cuts a zone into scratch-texture pieces: thresholds of
// the texture sides, 128-pixel tiles of sprites, 127-pixel tiles of
// sprite-world pieces.
#include <gtest/gtest.h>

#include <vector>

#include "items/SprTiles.h"

namespace {

// One planned piece written flat: its rectangle and the side of the texture that carries it.
struct Expected {
    int32_t x, y, width, height, side;
};

// The order of the pieces matters, as they are compared index by index. The size is asserted first
// so that expected[i] stays in range; a failure there leaves this helper, and the caller goes on
// with its next case.
void ExpectPieces(const std::vector<SprTexturePiece>& pieces, const std::vector<Expected>& expected, const char* what)
{
    ASSERT_EQ(pieces.size(), expected.size()) << what;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SprTexturePiece& p = pieces[i];
        EXPECT_EQ((std::vector<int32_t>{p.rect.x, p.rect.y, p.rect.width, p.rect.height, p.side}),
                  (std::vector<int32_t>{expected[i].x, expected[i].y, expected[i].width, expected[i].height,
                                        expected[i].side}))
            << what << " piece " << i;
    }
}

TEST(SprTilesTest, SpriteZonesTakeTheSmallestTextureAboveTheirLargerSide)
{
    // The last four values are top, bottom, left and right, so this clip is 768 rows by 1024
    // columns and cuts none of the zones below.
    const SprTarget clip{nullptr, 0, 0, 768, 0, 1024};
    struct Case {
        const char* what;
        SprZone zone;
        std::vector<Expected> pieces;
    };
    // A side of 15 fits a 16-pixel texture, but 16 already takes 32. At 128 the rule stops, and
    // exactly 128 still fits one piece. Larger zones are cut row by row from the left: 300 columns
    // give 128, 128 and 44 at x = 10, 138 and 266. Leftovers keep the 128-pixel texture, even the
    // 2 x 2 corner of the last case.
    const Case cases[] = {
        {"15 wide", {5, 6, 15, 3}, {{5, 6, 15, 3, 16}}},
        {"16 wide", {5, 6, 16, 3}, {{5, 6, 16, 3, 32}}},
        {"31 high", {0, 0, 2, 31}, {{0, 0, 2, 31, 32}}},
        {"32 high", {0, 0, 2, 32}, {{0, 0, 2, 32, 64}}},
        {"127", {0, 0, 127, 127}, {{0, 0, 127, 127, 128}}},
        {"128 wide", {10, 20, 128, 5}, {{10, 20, 128, 5, 128}}},
        {"300 x 100", {10, 20, 300, 100}, {{10, 20, 128, 100, 128}, {138, 20, 128, 100, 128}, {266, 20, 44, 100, 128}}},
        {"130 x 130", {0, 0, 130, 130}, {{0, 0, 128, 128, 128}, {128, 0, 2, 128, 128}, {0, 128, 128, 2, 128},
                                         {128, 128, 2, 2, 128}}},
    };
    for (const Case& c : cases)
        ExpectPieces(PlanSpriteTiles(c.zone, clip), c.pieces, c.what);
}

TEST(SprTilesTest, SpriteTileClipsStayInsideTheWholeClipAnd128Pixels)
{
    const SprTarget clip{nullptr, 0, 30, 700, 50, 1000};
    // The columns start at 40, 168 and 296 and the rows at 10 and 138, which makes six pieces.
    const auto pieces = PlanSpriteTiles({40, 10, 300, 140}, clip);
    ASSERT_EQ(pieces.size(), 6u);
    // The first tile begins at (40, 10), outside the clip, so its own clip begins at (50, 30).
    // Right and bottom are counted from there, 50 + 128 = 178 and 30 + 128 = 158, and not from the
    // corner of the tile.
    EXPECT_EQ(pieces[0].clip.left, 50);
    EXPECT_EQ(pieces[0].clip.top, 30);
    EXPECT_EQ(pieces[0].clip.right, 178);
    EXPECT_EQ(pieces[0].clip.bottom, 158);
    EXPECT_EQ(pieces[5].clip.left, 296);
    EXPECT_EQ(pieces[5].clip.top, 138);
    for (const SprTexturePiece& piece : pieces) {
        EXPECT_LE(piece.clip.right - piece.clip.left, 128);
        EXPECT_LE(piece.clip.bottom - piece.clip.top, 128);
    }
}

TEST(SprTilesTest, WorldZonesAreCutInto127PixelTilesWithAWidenedClip)
{
    const SprTarget clip{nullptr, 0, 0, 512, 0, 512};
    struct Case {
        const char* what;
        SprZone zone;
        std::vector<Expected> pieces;
    };
    // World pieces hold at most 127 pixels a side in a 128-pixel texture, so 128 columns already
    // split into 127 and 1. The last case gives columns of 127, 127 and 1 over rows of 127 and 1.
    const Case cases[] = {
        {"15", {0, 0, 15, 15}, {{0, 0, 15, 15, 16}}},
        {"63", {0, 0, 63, 1}, {{0, 0, 63, 1, 64}}},
        {"127", {3, 4, 127, 127}, {{3, 4, 127, 127, 128}}},
        {"128", {3, 4, 128, 10}, {{3, 4, 127, 10, 128}, {130, 4, 1, 10, 128}}},
        {"255 x 128", {0, 0, 255, 128},
         {{0, 0, 127, 127, 128}, {127, 0, 127, 127, 128}, {254, 0, 1, 127, 128}, {0, 127, 127, 1, 128},
          {127, 127, 127, 1, 128}, {254, 127, 1, 1, 128}}},
    };
    for (const Case& c : cases)
        ExpectPieces(PlanWorldTiles(c.zone, clip), c.pieces, c.what);
    // The second piece is 1 x 10 at (130, 4), yet its clip reaches 128 pixels from that corner
    // both ways, to 258 and 132.
    const auto pieces = PlanWorldTiles({3, 4, 128, 10}, clip);
    EXPECT_EQ((std::vector<int32_t>{pieces[1].clip.top, pieces[1].clip.bottom, pieces[1].clip.left, pieces[1].clip.right}),
              (std::vector<int32_t>{4, 132, 130, 258}));
}

}  // namespace
