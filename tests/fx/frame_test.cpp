// Whole-frame copy and clear: the fast versions (the library copy and fill) against the 8-byte rule.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/screen.h"
#include "fx/frame.h"

namespace {

std::vector<Pixel> RandomPixels(size_t count, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels) p = generator();
    return pixels;
}

class FrameTest : public ::testing::Test {
protected:
    void TearDown() override { core::SetScreenGeometry(640, 480); }
};

// Sizes with and without a tail past the last 64-byte block; the tail stays.
TEST_F(FrameTest, CopyAndClearMatchTheRuleAndLeaveTheTail) {
    struct Size {
        int32_t width, height;
    } sizes[] = {{640, 480}, {16, 1}, {17, 3}, {33, 7}, {5, 3}};
    for (const Size& s : sizes) {
        core::SetScreenGeometry(s.width, s.height);
        size_t count = size_t(s.width) * s.height + 32;
        std::vector<Pixel> source = RandomPixels(count, 1);
        std::vector<Pixel> fast = RandomPixels(count, 2), plain = fast, before = fast;
        fx::CopyFrame(source.data(), fast.data());
        fx::CopyFrameReference(source.data(), plain.data());
        EXPECT_EQ(fast, plain) << s.width << "x" << s.height;
        size_t copied = size_t(core::ScreenConfig.size / 64) * 16;
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + copied, fast.begin()));
        EXPECT_TRUE(std::equal(before.begin() + copied, before.end(), fast.begin() + copied));

        fx::ClearFrame(fast.data());
        fx::ClearFrameReference(plain.data());
        EXPECT_EQ(fast, plain);
        for (size_t i = 0; i < copied; ++i) ASSERT_EQ(fast[i], 0u) << "pixel " << i;
        EXPECT_TRUE(std::equal(before.begin() + copied, before.end(), fast.begin() + copied));
    }
}

// Overlapping buffers: the copy runs forward in 8-byte moves, so a destination
// above the source receives bytes the copy has already written.
TEST_F(FrameTest, OverlappingCopiesRunForwardInEightByteMoves) {
    core::SetScreenGeometry(64, 4);
    size_t frame = 64 * 4;
    for (ptrdiff_t shift : {0, 1, 2, 3, 16, 100, -1, -2, -17, -300}) {
        std::vector<Pixel> fast = RandomPixels(frame * 3, 7), plain = fast;
        size_t from = 400;  // room for every shift on both sides
        fx::CopyFrame(fast.data() + from, fast.data() + from + shift);
        fx::CopyFrameReference(plain.data() + from, plain.data() + from + shift);
        EXPECT_EQ(fast, plain) << "shift " << shift;
    }
    // One pixel up: each 8-byte piece reads a pixel the piece before it wrote.
    std::vector<Pixel> row(frame + 1);
    for (size_t i = 0; i < row.size(); ++i) row[i] = Pixel(i);
    fx::CopyFrame(row.data(), row.data() + 1);
    EXPECT_EQ(std::vector<Pixel>(row.begin(), row.begin() + 7), (std::vector<Pixel>{0, 0, 1, 1, 3, 3, 5}));
}

TEST_F(FrameTest, CopyOntoItselfChangesNothing) {
    core::SetScreenGeometry(640, 480);
    std::vector<Pixel> frame = RandomPixels(640 * 480, 3), before = frame;
    fx::CopyFrame(frame.data(), frame.data());
    EXPECT_EQ(frame, before);
}

}  // namespace
