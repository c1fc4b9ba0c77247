// Credit groups: drift toward random targets, caption zoom sizes, half-pixel sprites.
#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "core/screen.h"
#include "core/timeline.h"
#include "fx/blit.h"
#include "parts/credits.h"

namespace {

// Fixture resets the globals these tests share before each test: a 640 x 480 screen, drift off,
// every group's target, drift and offset zeroed, and the random state seeded to 1 so that the
// draws in the retarget test come out the same on every run.
struct CreditsTest : ::testing::Test {
    void SetUp() override {
        core::SetScreenGeometry(640, 480);
        parts::DriftEnabled = false;
        for (parts::CreditGroup& g : parts::CreditGroups) {
            g.targetX = g.targetY = g.driftX = g.driftY = g.offsetX = g.offsetY = 0;
        }
        core::RandomState = 1;
    }
};

// Tick 3744 is a multiple of 8, so a retarget would be due. With DriftEnabled false, neither the
// drift nor the random state may move.
TEST_F(CreditsTest, TickDoesNothingUntilDriftIsEnabled) {
    parts::CreditGroups[0].targetX = -229369;
    core::TickCount = 3744;
    parts::OpeningTick();
    EXPECT_EQ(parts::CreditGroups[0].driftX.load(), 0);
    EXPECT_EQ(core::RandomState.load(), 1u);
}

// Worked numbers: -229369 / 8 = -28671.125, which truncates to -28671. The gap left is -200698,
// and -200698 / 8 truncates to -25087, giving -53758. The offset reads 0 after the first tick and
// -1 after the second.
TEST_F(CreditsTest, DriftClosesAnEighthPerTick) {
    parts::DriftEnabled = true;
    core::TickCount = 3741;  // not a multiple of 8: no new target
    parts::CreditGroups[0].targetX = -229369;
    parts::OpeningTick();
    EXPECT_EQ(parts::CreditGroups[0].driftX.load(), -28671);
    EXPECT_EQ(parts::CreditGroups[0].offsetX.load(), 0);
    core::TickCount = 3742;
    parts::OpeningTick();
    EXPECT_EQ(parts::CreditGroups[0].driftX.load(), -53758);
    EXPECT_EQ(parts::CreditGroups[0].offsetX.load(), -1);
}

// 3740 is not a multiple of 8, so no value is drawn. 3744 is, so each group draws a side k and
// then one coordinate.
TEST_F(CreditsTest, RetargetsOnlyOnMultiplesOfEight) {
    parts::DriftEnabled = true;
    core::TickCount = 3740;
    parts::OpeningTick();
    EXPECT_EQ(core::RandomState.load(), 1u);
    // From state 1 the generator gives 16838, 5758, 10113, 17515, 31051, 5627:
    // group 1 draws k = 2 and a y, group 2 k = 1 and an x, group 3 k = 3 and a y.
    core::TickCount = 3744;
    parts::OpeningTick();
    struct Target {
        int32_t x, y;
    } expected[] = {{-229369, 7 * 5758}, {7 * 17515, 229369}, {229369, 7 * 5627}};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(parts::CreditGroups[g].targetX.load(), expected[g].x) << "group " << g + 1;
        EXPECT_EQ(parts::CreditGroups[g].targetY.load(), expected[g].y) << "group " << g + 1;
    }
}

// A first draw of 32767 must leave a group's target as it was.
TEST_F(CreditsTest, LargestRandomValueKeepsTheTarget) {
    parts::DriftEnabled = true;
    parts::CreditGroups[0].targetX = 1234;
    parts::CreditGroups[0].targetY = 5678;
    // Find a state whose next value is 32767.
    uint32_t state = 0;
    // Scans seeds until NextRandom returns 32767, then rewinds RandomState to that seed so
    // OpeningTick's first draw is exactly that value.
    for (;; ++state) {
        core::RandomState = state;
        if (core::NextRandom() == 32767) break;
    }
    core::RandomState = state;
    core::TickCount = 3744;
    parts::OpeningTick();
    EXPECT_EQ(parts::CreditGroups[0].targetX.load(), 1234);
    EXPECT_EQ(parts::CreditGroups[0].targetY.load(), 5678);
}

TEST(ZoomCaption, SizesFollowTheLevel) {
    struct Case {
        int32_t level, width, height;
    } cases[] = {{0, 238, 94}, {32767, 200, 80}, {16384, 218, 86}};
    for (const Case& c : cases) {
        int32_t w, h;
        parts::ZoomCaptionSize(100, 40, c.level, &w, &h);
        EXPECT_EQ(w, c.width) << "level " << c.level;
        EXPECT_EQ(h, c.height) << "level " << c.level;
    }
}

// A 4 x 1 picture of distinct texels drawn at natural size (8 x 2 half-pixels).
struct SpriteTest : ::testing::Test {
    // The frame starts all zero, so any pixel the sprite misses must still read 0.
    std::vector<Pixel> frame = std::vector<Pixel>(640 * 480, 0);
    std::vector<Pixel> texels = {0x000004, 0x000008, 0x000010, 0x000020};
    Image picture{texels.data(), 4, 1};
    void SetUp() override {
        core::SetScreenGeometry(640, 480);
        // Matches the 32767 used in Sample, so the expected sums line up with what the blit adds.
        fx::BlitLevel = 32768 - 1;
    }
    // What one sample of a blue texel value adds at BlitLevel 32767.
    static uint32_t Sample(uint32_t blue) { return blue * 32767 / 131072; }
};

// The sprite spans half-pixel columns 11 to 14. Screen column 5 gets only half 11, column 6 gets
// halves 12 and 13, and column 7 gets half 14. Both half rows 20 and 21 fall in screen row 10,
// which doubles every count. Columns 4 and 8 stay untouched.
TEST_F(SpriteTest, OddXPutsTheFirstSampleAlone) {
    // Texels are scaled by 4/4 across 4 samples (width 4 half-pixels).
    texels = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
    picture.pixels = texels.data();
    parts::DrawHalfPixelSprite(11, 20, 4, 2, picture, frame.data());
    Pixel* row = &frame[10 * 640];
    EXPECT_EQ(row[5] & 0xFF, 2 * Sample(255));  // one sample from each of two rows
    EXPECT_EQ(row[6] & 0xFF, 4 * Sample(255));
    EXPECT_EQ(row[7] & 0xFF, 2 * Sample(255));
    EXPECT_EQ(row[4], 0u);
    EXPECT_EQ(row[8], 0u);
}

// Half rows 21 to 23 put one half row in screen row 10 and two in row 11. With both half columns
// of column 5 covered, that gives 2 and 4 samples, and row 12 gets none.
TEST_F(SpriteTest, OddYPutsTheFirstSampleRowAlone) {
    texels = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
    picture.pixels = texels.data();
    parts::DrawHalfPixelSprite(10, 21, 4, 3, picture, frame.data());
    EXPECT_EQ(frame[10 * 640 + 5] & 0xFF, 2 * Sample(255));
    EXPECT_EQ(frame[11 * 640 + 5] & 0xFF, 4 * Sample(255));
    EXPECT_EQ(frame[12 * 640 + 5], 0u);
}

// A zero width and a negative height must each leave the frame untouched.
TEST_F(SpriteTest, NonPositiveSizeDrawsNothing) {
    parts::DrawHalfPixelSprite(10, 10, 0, 4, picture, frame.data());
    parts::DrawHalfPixelSprite(10, 10, 4, -2, picture, frame.data());
    for (Pixel p : frame) ASSERT_EQ(p, 0u);
}

}  // namespace
