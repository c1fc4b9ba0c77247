// The opening part over the built show data: first call, levels, ripples, warp and hand-over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <vector>

#include "fx/blit.h"
#include "image/png.h"
#include "parts/credits.h"
#include "parts/opening.h"
#include "show_fixture.h"

namespace {

using testing_show::Channel;
using testing_show::Scaled;

// Each test runs on one started opening part: the runtime and opening assets load once per
// process, and the part's first call happens only when no earlier test has made it. The warp
// height field is built afresh every time, because the ripple tests compare it before and after
// stamping.
struct OpeningTest : ::testing::Test {
    void SetUp() override {
        testing_show::StartShowRuntime(parts::LoadOpeningAssets);
        core::PartIndex = 1;
        if (!parts::Opening.started) {
            // Any tick will do here: the first call sets the clock back to 0 and draws nothing, as
            // the first test checks.
            core::TickCount = 1234;
            parts::OpeningFrame();
        }
        parts::BuildWarpHeight(parts::WarpHeight);
    }
    // Runs one later call of the frame function at tick t.
    void FrameAt(int32_t t) {
        core::TickCount = t;
        // Putting the ripple clock at t also means StampRipples has nothing to catch up, so the
        // height field stays as SetUp built it and each frame's pixels depend only on t.
        parts::Opening.rippleClock = t;  // no ripples due
        parts::OpeningFrame();
    }
    static Image Picture(const char* name) {
        Image picture;
        image::LoadImage(name, &picture);
        return picture;
    }
    Pixel* screen() { return core::Screen.pixels; }
};

TEST_F(OpeningTest, FirstCallResetsTheClockAndDrawsNothing) {
    // A copy of the whole screen, kept to prove afterwards that the first call writes no pixel.
    std::vector<Pixel> before(screen(), screen() + 640 * 480);
    parts::Opening.started = false;
    core::TickCount = 500;
    parts::OpeningFrame();
    EXPECT_EQ(core::TickCount.load(), 0);
    EXPECT_EQ(core::PartIndex.load(), 1);
    EXPECT_TRUE(parts::Opening.started);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), screen()));
}

// The first picture rises by 128 per tick (100 x 128 = 12800) and is capped at 32767 from 256 to
// 399. The second picture's level is 63 x 512 = 32256 at 463. The level starts again at 1 on tick
// 464 and is full by 528.
TEST_F(OpeningTest, LevelsOfTheFirstPictures) {
    struct Case {
        int32_t t, level;
    } cases[] = {{0, 0}, {100, 12800}, {256, 32767}, {399, 32767}, {463, 32256}, {464, 1}, {528, 32767}};
    for (const Case& c : cases) {
        FrameAt(c.t);
        EXPECT_EQ(parts::Opening.openingLevel, c.level) << "t " << c.t;
    }
}

TEST_F(OpeningTest, FirstPictureFadesInFromBlack) {
    Image flat1 = Picture("flat1.png");
    FrameAt(100);
    // A stride of 997 samples about 308 pixels, spread across rows and columns, rather than all
    // 307200.
    for (int i = 0; i < 640 * 480; i += 997) {
        for (int c = 0; c < 3; ++c) {
            // Scaled floors byte x level / 32768, so a channel of 255 at level 12800 gives 3264000
            // / 32768 = 99.
            ASSERT_EQ(Channel(screen()[i], c), Scaled(Channel(flat1.pixels[i], c), 12800)) << i;
        }
    }
}

TEST_F(OpeningTest, SecondPictureShowsOnlyWhereBrighter) {
    Image flat1 = Picture("flat1.png"), flat2 = Picture("flat2.png");
    FrameAt(432);  // level 16384
    for (int i = 0; i < 640 * 480; i += 997) {
        for (int c = 0; c < 3; ++c) {
            int a = Channel(flat1.pixels[i], c), b = Channel(flat2.pixels[i], c);
            // Only the part by which flat2 is brighter is added. For example, a = 100 and b = 200
            // at level 16384 give 100 + 50 = 150, and b below a leaves a unchanged.
            int expected = a + (b > a ? Scaled(b - a, 16384) : 0);
            ASSERT_EQ(Channel(screen()[i], c), expected) << i;
        }
    }
}

TEST_F(OpeningTest, BackgroundIsUnwarpedBeforeTheRipples) {
    Image background = Picture("tlo1.png");
    FrameAt(950);
    for (int y = 0; y < 479; y += 7) {
        for (int x = 0; x < 639; x += 5) {
            // The back buffer is the picture moved one pixel up and left. The loops stop at 479
            // and 639 so that the picture index (y + 1, x + 1) stays inside 640 x 480.
            ASSERT_EQ(core::BackBuffer[y * 640 + x], background.pixels[(y + 1) * 640 + x + 1]) << x << "," << y;
        }
    }
}

TEST_F(OpeningTest, RipplesCatchUpInStepsOfFourTicks) {
    // A zero stamp would make the change check below pass without any stamping at all.
    int64_t stampSum = std::accumulate(parts::RippleStamp, parts::RippleStamp + 256 * 256, int64_t(0));
    ASSERT_NE(stampSum, 0);
    std::vector<int32_t> before(parts::WarpHeight, parts::WarpHeight + 640 * 480);
    parts::Opening.rippleClock = 2960;
    parts::StampRipples(3000);
    // Nine steps of four ticks take the clock from 2960 to 2996.
    EXPECT_EQ(parts::Opening.rippleClock, 2996);
    int64_t change = 0;
    // The total comes to whole stamp sums only if every stamp lands entirely inside the height
    // field.
    for (int i = 0; i < 640 * 480; ++i) change += int64_t(parts::WarpHeight[i]) - before[i];
    EXPECT_EQ(change, 9 * 3 * stampSum);  // nine sets of three stamps
    // A second call at the same tick finds no step due: the clock stays put.
    parts::StampRipples(3000);
    EXPECT_EQ(parts::Opening.rippleClock, 2996);
}

TEST_F(OpeningTest, NoRipplesUpToTick950) {
    std::vector<int32_t> before(parts::WarpHeight, parts::WarpHeight + 640 * 480);
    parts::Opening.rippleClock = 0;
    parts::StampRipples(950);
    // The clock still moves forward to 948 (237 steps of four), but no stamp is laid before tick
    // 950.
    EXPECT_EQ(parts::Opening.rippleClock, 948);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), parts::WarpHeight));
}

// A 256 x 256 stamp placed at x up to 384 and y up to 224 ends at column 639 and row 479, inside
// the 640 x 480 height field.
TEST(RipplePositions, StayInsideTheField) {
    testing_show::StartShowRuntime();
    for (int32_t t = 951; t < parts::kOpeningLength; t += 13) {
        for (int stamp = 0; stamp < 3; ++stamp) {
            int32_t x, y;
            parts::RipplePosition(t, stamp, &x, &y);
            ASSERT_GE(x, 0);
            ASSERT_LE(x, 384);
            ASSERT_GE(y, 0);
            ASSERT_LE(y, 224);
        }
    }
}

TEST(RippleStamp, RaisedRingOutsideTroughInside) {
    std::vector<int32_t> stamp(256 * 256);
    parts::BuildRippleStamp(stamp.data());
    EXPECT_EQ(stamp[128 * 256 + 128], 0);  // centre
    EXPECT_EQ(stamp[0], 0);                // corner beyond radius 128
    // r = 96, d = 32: 32 x 32 x sin(pi / 2) = 1024.
    EXPECT_EQ(stamp[128 * 256 + 128 + 96], 1024);
    // r = 32, d = 96: 32 x 96 x sin(3 pi / 2) = -3072.
    EXPECT_EQ(stamp[128 * 256 + 128 - 32], -3072);
}

TEST_F(OpeningTest, TitleDarkensTheBackgroundByItsLevel) {
    FrameAt(3000);
    // The blitter's global level is set to the title's level, which is how the background under
    // the title is darkened.
    EXPECT_EQ(parts::Opening.openingLevel, 17088);
    EXPECT_EQ(fx::BlitLevel, 17088);
    FrameAt(3400);
    // That is 32767 - 17152 = 15615.
    EXPECT_EQ(parts::Opening.openingLevel, 32767 - 256 * 67);
}

// Each credit screen fades in, holds at 32767, fades out to 0 and is followed by the next.
// Reaching tick 6900 also leaves drifting switched on.
TEST_F(OpeningTest, CreditScreenLevels) {
    struct Case {
        int32_t t, level;
    } cases[] = {{3733, 0}, {3861, 32767}, {4200, 32767}, {4400, 32767 - 256 * 67}, {4461, 0}, {4800, 17152},
                 {6500, 0}, {6842, 0},     {6900, 17100}};
    for (const Case& c : cases) {
        FrameAt(c.t);
        EXPECT_EQ(parts::Opening.openingLevel, c.level) << "t " << c.t;
    }
    EXPECT_TRUE(parts::DriftEnabled.load());
}

TEST_F(OpeningTest, HandsOverAfterItsLength) {
    // At exactly kOpeningLength the opening still owns the show.
    FrameAt(parts::kOpeningLength);
    EXPECT_EQ(core::PartIndex.load(), 1);
    FrameAt(7150);
    EXPECT_EQ(core::PartIndex.load(), 2);
    // The clock is not zeroed at hand-over: part 2 begins at tick 7.
    EXPECT_EQ(core::TickCount.load(), 7);
}

}  // namespace
