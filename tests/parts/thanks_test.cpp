// The thanks part: pose changes, variants, jitter ranges, fades and hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/random.h"
#include "parts/thanks.h"
#include "show_fixture.h"

namespace {

// Each test first resets ThanksState, then makes the part's first call at tick 99. That call sets
// the clock to 0, so every test starts from tick 0 with the part started.
struct ThanksTest : ::testing::Test {
    // Every test has the part as it starts: its state as the show begins, then its first call.
    void SetUp() override {
        testing_show::StartShowRuntime(parts::LoadThanksAssets);
        StartPart();
    }
    static void StartPart() {
        parts::Thanks = parts::ThanksState{};
        core::PartIndex = 3;
        core::TickCount = 99;
        parts::ThanksFrame();
    }
};

TEST_F(ThanksTest, FirstCallResetsTheClockAndDrawsNothing) {
    // Non-zero clocks and a marker colour on every pixel show that the first call clears both
    // clocks and draws nothing.
    parts::Thanks.poseClock = 700;
    parts::Thanks.jitterClock = 700;
    std::fill(core::Screen.pixels, core::Screen.pixels + 640 * 480, 0x00ABCDEF);
    StartPart();
    EXPECT_TRUE(parts::Thanks.started);
    EXPECT_EQ(core::TickCount.load(), 0);
    EXPECT_EQ(core::PartIndex.load(), 3);
    EXPECT_EQ(parts::Thanks.poseClock, 0);
    EXPECT_EQ(parts::Thanks.jitterClock, 0);
    EXPECT_TRUE(
        std::all_of(core::Screen.pixels, core::Screen.pixels + 640 * 480, [](Pixel p) { return p == 0x00ABCDEF; }));
}

TEST_F(ThanksTest, VariantsRunThroughAfterAPoseChange) {
    // Both clocks two ticks short of 500 make AdvanceThanksClocks(500) change the pose at 500.
    parts::Thanks.poseClock = 498;
    parts::Thanks.jitterClock = 498;
    parts::AdvanceThanksClocks(500);
    ASSERT_EQ(parts::Thanks.poseChangeTick, 500);
    parts::Thanks.poseClock = 100000;  // no further change in this test
    for (int32_t t = 501; t <= 540; ++t) {
        parts::AdvanceThanksClocks(t);
        // Renewals come at 503, 506, ...: each switch is seen at the first after it.
        int expected = t < 512 ? 0 : t < 521 ? 1 : t < 530 ? 2 : 0;
        // Variant 0 runs until 511, 1 from 512, 2 from 521, and 0 again from 530. Each of these
        // ticks lies on the 503 + 3k renewal grid.
        ASSERT_EQ(parts::Thanks.poseVariant, expected) << "t " << t;
    }
}

TEST_F(ThanksTest, JitterIsWideAfterAPoseChangeAndNarrowLater) {
    // Two hundred pose changes, 40 ticks apart, sample the random jitter widely enough to test its
    // bounds.
    for (int round = 0; round < 200; ++round) {
        int32_t t = 1000 + round * 40;
        parts::Thanks.poseClock = t - 2;
        parts::Thanks.jitterClock = t - 2;
        parts::AdvanceThanksClocks(t);
        // This pushes the next pose change out of reach, so the advance to t + 36 renews only the
        // jitter.
        parts::Thanks.poseClock = 1 << 30;
        for (int i = 0; i < 10; ++i) {
            int32_t limit = i < 8 ? 5 : 2;
            ASSERT_LE(std::abs(parts::Thanks.jitter[i]), limit);
        }
        // Thirty-six ticks after the change, all ten jitter values are back within two.
        parts::Thanks.jitterClock = t + 33;
        parts::AdvanceThanksClocks(t + 36);
        for (int i = 0; i < 10; ++i) ASSERT_LE(std::abs(parts::Thanks.jitter[i]), 2);
    }
}

TEST_F(ThanksTest, EndsInBlack) {
    // Only the low 24 bits must be zero; the top byte of a pixel is not checked.
    core::TickCount = 2800;
    parts::ThanksFrame();
    for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(core::Screen.pixels[i] & 0xFFFFFF, 0u) << i;
}

TEST_F(ThanksTest, HandsOverWithoutPresenting) {
    std::fill(core::Screen.pixels, core::Screen.pixels + 640 * 480, 0x123456);
    core::TickCount = 2913;
    parts::ThanksFrame();
    EXPECT_EQ(core::PartIndex.load(), 4);
    EXPECT_EQ(core::TickCount.load(), 3);
    // The marker colour survives, so the hand-over frame presents nothing.
    EXPECT_EQ(core::Screen.pixels[1000], 0x123456u);
}

}  // namespace
