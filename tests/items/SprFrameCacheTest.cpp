// The decoded-frame cache keeps the most recently used frames within its
// byte budget and never drops the frame it has just been given.
#include <gtest/gtest.h>

#include "items/spr/SprFrameCache.h"

namespace {

SprDecodedFrame FrameOf(size_t bytes)
{
    SprDecodedFrame frame;
    frame.bytes = bytes;
    return frame;
}

TEST(SprFrameCacheTest, TheLeastRecentlyUsedFramesGoFirst)
{
    CSprFrameCache cache(100);
    cache.Insert(1, 0, FrameOf(40));
    cache.Insert(1, 1, FrameOf(40));
    ASSERT_NE(cache.Find(1, 0), nullptr);  // frame 0 is now the most recent
    cache.Insert(2, 0, FrameOf(40));
    EXPECT_NE(cache.Find(1, 0), nullptr);
    EXPECT_EQ(cache.Find(1, 1), nullptr);
    EXPECT_NE(cache.Find(2, 0), nullptr);
    EXPECT_EQ(cache.Bytes(), 80u);
    cache.Insert(3, 0, FrameOf(500));
    EXPECT_EQ(cache.Count(), 1u) << "a frame over the budget stays alone";
    EXPECT_NE(cache.Find(3, 0), nullptr);
    EXPECT_EQ(cache.Find(1, 0), nullptr) << "older frames made room";
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
}

}  // namespace
