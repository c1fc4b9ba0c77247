// Picture blits and the half-step span: telling values, fast against plain, clipping.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "core/screen.h"
#include "fx/blit.h"
#include "support/scoped_state.h"
#include "support/simd_levels.h"

namespace {

// Each test runs once per SIMD level this machine has.
class Blit : public testsupport::AtSimdLevel {};
// A fixture of its own, so the span tests are instantiated separately from the blit tests.
class HalfStepSpan : public testsupport::AtSimdLevel {};

using testsupport::ScopedScreenGeometry;

// Each pixel takes a full 32-bit draw, so the spare byte is random too. The caller's generator
// advances with each call, so the order of calls fixes every value a test sees.
std::vector<Pixel> RandomPixels(size_t count, std::mt19937& random) {
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels) p = Pixel(random());
    return pixels;
}

using BlitOperation = void (*)(int32_t, int32_t, const Image&, Pixel*);

// Pairs each fast blit with its reference, so the comparison tests loop over both operations. The
// name is used only in failure messages.
struct BlitPair {
    const char* name;
    BlitOperation fast;
    BlitOperation reference;
};
// In these tests the target has no size of its own: each buffer is sized to the
// ScopedScreenGeometry in force around the call.
const BlitPair kBlits[] = {
    {"BlitAdd", fx::BlitAdd, fx::BlitAddReference},
    {"BlitDarken", fx::BlitDarken, fx::BlitDarkenReference},
};

// One byte value in all four bytes of a pixel, spare byte included.
Pixel Splat(uint32_t byte) { return byte * 0x01010101u; }

// The expected values fit (byte * level) >> 15 in the low 16 bits of the level. For example, 255 *
// 16384 >> 15 = 127, and 3 * 16384 >> 15 = 1, which lifts 10 to 11. Darken takes the same product
// of the picture's complement from the target: 255 - 128 = 127, scaled at 32767 to 126, gives 200
// - 126 = 74.
TEST_P(Blit, TellingValuesOnEveryByte) {
    struct Case {
        BlitOperation operation;
        int32_t level;
        uint32_t picture;
        uint32_t target;
        uint32_t expected;
    } cases[] = {
        {fx::BlitAdd, 32767, 255, 0, 254},
        {fx::BlitAdd, 0, 255, 77, 77},
        {fx::BlitAdd, 16384, 255, 0, 127},
        {fx::BlitAdd, 16384, 3, 10, 11},
        {fx::BlitAdd, 32767, 200, 100, 255},  // saturates
        {fx::BlitAdd, 0x18000, 255, 9, 9},    // low 16 bits negative: acts as 0
        {fx::BlitAdd, -1, 255, 9, 9},
        {fx::BlitAdd, 0x10000 + 16384, 255, 0, 127},  // only the low 16 bits count
        {fx::BlitDarken, 32767, 0, 200, 0},           // 200 - 254, saturated
        {fx::BlitDarken, 32767, 128, 200, 74},        // 200 - 126
        {fx::BlitDarken, 32767, 255, 200, 200},       // white leaves the target
        {fx::BlitDarken, 0, 0, 200, 200},
        {fx::BlitDarken, 0x8000, 0, 200, 200},
        {fx::BlitDarken, 16384, 0, 200, 73},  // 200 - 127
    };
    // In a 3x2 target, the 1x1 picture at (1,1) lands on index 1 * 3 + 1 = 4. The other five
    // pixels must keep the target value.
    ScopedScreenGeometry geometry(3, 2);
    for (const Case& c : cases) {
        Pixel picture = Splat(c.picture);
        Image image{&picture, 1, 1};
        // A fresh target for each case, so no result carries over into the next case.
        std::vector<Pixel> target(6, Splat(c.target));
        fx::BlitLevel = c.level;
        c.operation(1, 1, image, target.data());
        EXPECT_EQ(target[4], Splat(c.expected)) << "level " << c.level << " picture " << c.picture;
        for (int i : {0, 1, 2, 3, 5}) EXPECT_EQ(target[i], Splat(c.target)) << "pixel " << i;
    }
}

// The fixed seed makes a failure repeat. Widths 1 to 7 plus 9, 13, 33 and 37 give every small
// remainder. The levels include values past 32767, negative ones, and ones with bits above the low
// 16.
TEST_P(Blit, FastMatchesReferenceOnOddWidthsAndLevelEdges) {
    std::mt19937 random(7);
    ScopedScreenGeometry geometry(37, 11);
    const int32_t levels[] = {0, 1, 2, 16384, 32766, 32767, 32768, 65535, -1, 0x12345, INT32_MIN};
    for (const BlitPair& blit : kBlits) {
        for (int32_t width : {1, 2, 3, 4, 5, 6, 7, 9, 13, 33, 37}) {
            for (int32_t height : {1, 3, 11}) {
                for (int32_t level : levels) {
                    std::vector<Pixel> pixels = RandomPixels(size_t(width) * height, random);
                    Image image{pixels.data(), width, height};
                    // x falls in 0..37-width and y in 0..11-height, so the picture always fits the
                    // 37x11 target. Width 33, for example, allows x from 0 to 4.
                    int32_t x = int32_t(random() % (37 - width + 1)), y = int32_t(random() % (11 - height + 1));
                    // Both targets start from the same random content, so pixels the blit must not
                    // touch are compared as well.
                    std::vector<Pixel> fast = RandomPixels(37 * 11, random), plain = fast;
                    fx::BlitLevel = level;
                    blit.fast(x, y, image, fast.data());
                    blit.reference(x, y, image, plain.data());
                    ASSERT_EQ(fast, plain) << blit.name << " " << width << "x" << height << " level " << level;
                }
            }
        }
    }
}

// A picture partly or wholly outside the target changes exactly the target
// pixels it covers, as drawing it into a larger frame would, and nothing beyond.
TEST_P(Blit, PicturesAreClippedToTheTarget) {
    // The reference draws into a canvas with an 8-pixel margin on every side, and the inner 16x12
    // window of that canvas is the expected clipped result. Even at x = -7 the picture starts
    // inside the canvas (-7 + 8 = 1). Any part that reaches past the canvas's right edge lies
    // outside the inner window. kGuard pattern pixels sit on each side of the real target.
    constexpr int32_t kWidth = 16, kHeight = 12, kMargin = 8, kGuard = 64;
    constexpr int32_t kCanvasWidth = kWidth + 2 * kMargin, kCanvasHeight = kHeight + 2 * kMargin;
    struct Case {
        const char* name;
        int32_t x, y;
    } cases[] = {
        {"partly left", -3, 4},           {"partly right", 13, 4},   {"partly above", 5, -2},
        {"partly below", 5, 10},          {"over a corner", -2, -3}, {"over the far corner", 12, 9},
        {"wider than the target", -1, 3}, {"fully left", -7, 2},     {"fully right", 16, 2},
        {"fully above", 3, -5},           {"fully below", 3, 12},
    };
    std::mt19937 random(11);
    // A single 18x5 block serves both widths; width 7 reads only its first 35 pixels.
    std::vector<Pixel> pixels = RandomPixels(18 * 5, random);
    for (const BlitPair& blit : kBlits) {
        for (int32_t width : {7, 18}) {
            Image image{pixels.data(), width, 5};
            for (const Case& c : cases) {
                std::vector<Pixel> canvas = RandomPixels(kCanvasWidth * kCanvasHeight, random);
                // Saves the inner window before drawing, row by row, because canvas rows are 32
                // pixels long.
                std::vector<Pixel> before(kWidth * kHeight);
                for (int32_t row = 0; row < kHeight; ++row)
                    std::memcpy(&before[row * kWidth], &canvas[(row + kMargin) * kCanvasWidth + kMargin],
                                kWidth * sizeof(Pixel));
                // A level below full, so a wrong scaling also changes the result.
                fx::BlitLevel = 30000;
                {
                    // Scoped so the canvas geometry ends before the 16x12 geometry below takes
                    // effect.
                    ScopedScreenGeometry geometry(kCanvasWidth, kCanvasHeight);
                    blit.reference(c.x + kMargin, c.y + kMargin, image, canvas.data());
                }
                // The reference is checked against the canvas as well, so its own clipping is
                // tested alongside the fast path.
                for (BlitOperation operation : {blit.fast, blit.reference}) {
                    ScopedScreenGeometry geometry(kWidth, kHeight);
                    // Any write before or after the 16x12 target changes one of these 0xA5A5A5A5
                    // guard pixels.
                    std::vector<Pixel> guarded(kWidth * kHeight + 2 * kGuard, 0xA5A5A5A5u);
                    std::copy(before.begin(), before.end(), guarded.begin() + kGuard);
                    operation(c.x, c.y, image, guarded.data() + kGuard);
                    for (int32_t i = 0; i < kGuard; ++i) {
                        ASSERT_EQ(guarded[i], 0xA5A5A5A5u) << c.name;
                        ASSERT_EQ(guarded[kGuard + kWidth * kHeight + i], 0xA5A5A5A5u) << c.name;
                    }
                    for (int32_t row = 0; row < kHeight; ++row)
                        for (int32_t column = 0; column < kWidth; ++column)
                            ASSERT_EQ(guarded[kGuard + row * kWidth + column],
                                      canvas[(row + kMargin) * kCanvasWidth + column + kMargin])
                                << blit.name << " " << c.name << " at " << column << "," << row;
                }
            }
        }
    }
}

// The same value is used for x and y. At INT32_MAX - 2 and INT32_MAX, x + 4 overflows int32_t. At
// -5 the 4x4 picture covers columns -5 to -2, wholly left of the screen.
TEST_P(Blit, FarAwayPositionsDrawNothing) {
    ScopedScreenGeometry geometry(8, 8);
    // A white picture at full level, so any pixel drawn would change the 0x80 bytes.
    std::vector<Pixel> pixels(4 * 4, 0x00FFFFFF);
    Image image{pixels.data(), 4, 4};
    fx::BlitLevel = 32767;
    for (int32_t x : {INT32_MIN, -5, INT32_MAX - 2, INT32_MAX}) {
        for (const BlitPair& blit : kBlits) {
            for (BlitOperation operation : {blit.fast, blit.reference}) {
                std::vector<Pixel> target(64, 0x80808080u);
                operation(x, x, image, target.data());
                EXPECT_EQ(target, std::vector<Pixel>(64, 0x80808080u)) << blit.name << " at " << x;
            }
        }
    }
}

// ---------------------------------------------------------------- AddHalfStepSpan

using SpanOperation = void (*)(int32_t);
// Both span functions take only a phase; everything else comes from the global fx::SpanSetup.
const SpanOperation kSpans[] = {fx::AddHalfStepSpan, fx::AddHalfStepSpanReference};

// Fills the record in this order: count, target, u, source, du, then the window [rowFirst,
// rowLimit).
void SetSpan(int32_t count, Pixel* target, uint32_t u, const Pixel* source, uint32_t du, Pixel* rowFirst,
             Pixel* rowLimit) {
    fx::SpanSetup = fx::SpanSetupRecord{count, target, u, source, du, rowFirst, rowLimit};
}

// With du 65536 (1.0 in 16.16), the samples read texels 0, 1, 2, 3, and each pixel takes two of
// them. A 255 sample at full level adds 63 (0x3F). Phase 0 pairs texels 0+1 and 2+3. Phase 4 puts
// texel 0 alone in pixel 0, then pairs 1+2, leaving 3 alone. With du 0x18000, positions 0, 1.5, 3
// and 4.5 read texels 0, 1, 3 and 4.
TEST_P(HalfStepSpan, SamplesFallTwoToAPixel) {
    // Each texel lights one byte, so a pixel shows which samples it received.
    const Pixel texels[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x00000080};
    struct Case {
        int32_t phase;
        int32_t count;
        int32_t level;
        uint32_t u, du;
        Pixel expected[4];
    } cases[] = {
        {0, 4, 32767, 0, 65536, {0x00003F3F, 0x3F3F0000, 0, 0}},
        {4, 4, 32767, 0, 65536, {0x0000003F, 0x003F3F00, 0x3F000000, 0}},
        {0, 5, 32767, 0, 65536, {0x00003F3F, 0x3F3F0000, 0x0000001F, 0}},  // 128 adds 31
        {4, 5, 32767, 0, 65536, {0x0000003F, 0x003F3F00, 0x3F00001F, 0}},
        {0, 4, 16384, 0, 65536, {0x00001F1F, 0x1F1F0000, 0, 0}},    // 255 at half adds 31
        {0, 4, 32767, 0, 0x18000, {0x00003F3F, 0x3F00001F, 0, 0}},  // steps of 1.5: texels 0, 1, 3, 4
        {0, 2, 32767, 0, 0, {0x0000007E, 0, 0, 0}},                 // texel 0 twice
        {0, 0, 32767, 0, 65536, {0, 0, 0, 0}},
        {4, -3, 32767, 0, 65536, {0, 0, 0, 0}},
        {0, 4, 0, 0, 65536, {0, 0, 0, 0}},
        {0, 4, 0x8000, 0, 65536, {0, 0, 0, 0}},                    // negative level acts as 0
        {0, 2, 0x10000 + 32767, 0, 65536, {0x00003F3F, 0, 0, 0}},  // only the low 16 bits count
    };
    for (SpanOperation span : kSpans) {
        for (const Case& c : cases) {
            // The window is the whole four-pixel row, so these cases never clip.
            Pixel row[4] = {};
            SetSpan(c.count, row, c.u, texels, c.du, row, row + 4);
            fx::BlitLevel = c.level;
            span(c.phase);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(row[i], c.expected[i]) << "phase " << c.phase << " count " << c.count << " pixel " << i;
        }
    }
}

// Two 255 samples add 63 each to 200, which would be 326, so every byte saturates at 255. The span
// must also leave fx::SpanSetup byte for byte as it found it.
TEST_P(HalfStepSpan, AddsSaturateAndKeepTheRecord) {
    Pixel texels[] = {Splat(255), Splat(255)};
    for (SpanOperation span : kSpans) {
        Pixel row[1] = {Splat(200)};
        SetSpan(2, row, 0, texels, 65536, row, row + 1);
        fx::SpanSetupRecord before = fx::SpanSetup;
        fx::BlitLevel = 32767;
        span(0);
        EXPECT_EQ(row[0], Splat(255));
        EXPECT_EQ(std::memcmp(&before, &fx::SpanSetup, sizeof before), 0);
    }
}

TEST_P(HalfStepSpan, FastMatchesReference) {
    std::mt19937 random(5);
    // 65536 texels: every 16.16 position, wrapped or not, names a texel.
    std::vector<Pixel> source = RandomPixels(65536, random);
    const int32_t levels[] = {0, 1, 16384, 32767, 32768, -7, 0x7FFF7FFF};
    for (int trial = 0; trial < 3000; ++trial) {
        // count runs from -3 to 66, so empty and negative spans occur. Every third trial takes any
        // 32-bit du; the others take one below 3.0.
        int32_t count = int32_t(random() % 70) - 3;
        int32_t phase = (random() & 1) ? 4 : 0;
        uint32_t u = random();
        uint32_t du = (trial % 3 == 0) ? uint32_t(random()) : uint32_t(random() % 0x30000);
        // A row of 48 pixels; the window and the start move about, often past its ends.
        int32_t windowFirst = int32_t(random() % 48), windowLimit = int32_t(random() % 49);
        int32_t start = int32_t(random() % 100) - 50;
        std::vector<Pixel> fast = RandomPixels(48 + 100, random), plain = fast;
        // The seven levels are taken in turn, including a negative one and one with bits above the
        // low 16.
        fx::BlitLevel = levels[trial % 7];
        int32_t guard = 50;
        // Each path gets its own buffer and its own record set up the same way. The whole buffers
        // are then compared, guard pixels included.
        SetSpan(count, fast.data() + guard + start, u, source.data(), du, fast.data() + guard + windowFirst,
                fast.data() + guard + windowLimit);
        fx::AddHalfStepSpan(phase);
        SetSpan(count, plain.data() + guard + start, u, source.data(), du, plain.data() + guard + windowFirst,
                plain.data() + guard + windowLimit);
        fx::AddHalfStepSpanReference(phase);
        ASSERT_EQ(fast, plain) << "trial " << trial << " count " << count << " phase " << phase << " start " << start
                               << " window " << windowFirst << ".." << windowLimit;
    }
}

// A span reaching past its row's ends writes the window's pixels exactly as
// the unclipped span would, and nothing outside the window.
TEST_P(HalfStepSpan, SpansAreClippedToTheirRow) {
    std::mt19937 random(3);
    std::vector<Pixel> source = RandomPixels(256, random);
    struct Case {
        const char* name;
        int32_t start, count, phase;
    } cases[] = {
        {"from the left", 6, 20, 0},  {"from the left, odd", 7, 21, 4}, {"to the right", 26, 20, 4},
        {"past both ends", 3, 60, 4}, {"all left", 0, 18, 0},           {"all right", 30, 9, 0},
    };
    // Each case runs once with the window covering all 40 pixels, and once with the window 10..30.
    // Inside 10..30 the clipped run must equal the open run; outside, the clipped buffer must be
    // unchanged. u 0x4000 and du 0x14000 keep samples off whole texels. "from the left" covers
    // pixels 6 to 15, so it crosses the edge at 10.
    for (SpanOperation span : kSpans) {
        for (const Case& c : cases) {
            std::vector<Pixel> open = RandomPixels(40, random), clipped = open;
            fx::BlitLevel = 32767;
            SetSpan(c.count, open.data() + c.start, 0x4000, source.data(), 0x14000, open.data(), open.data() + 40);
            span(c.phase);
            SetSpan(c.count, clipped.data() + c.start, 0x4000, source.data(), 0x14000, clipped.data() + 10,
                    clipped.data() + 30);
            std::vector<Pixel> before = clipped;
            span(c.phase);
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(clipped[i], (i >= 10 && i < 30) ? open[i] : before[i]) << c.name << " pixel " << i;
        }
    }
}

// Two kinds of empty window: null pointers at phase 0, and first equal to limit at row + 1 at
// phase 4. Even a full-level 255 texel must change neither pixel.
TEST_P(HalfStepSpan, EmptyWindowDrawsNothing) {
    Pixel texel = Splat(255);
    for (SpanOperation span : kSpans) {
        Pixel row[2] = {};
        fx::BlitLevel = 32767;
        SetSpan(4, row, 0, &texel, 0, nullptr, nullptr);
        span(0);
        SetSpan(4, row, 0, &texel, 0, row + 1, row + 1);
        span(4);
        EXPECT_EQ(row[0], 0u);
        EXPECT_EQ(row[1], 0u);
    }
}

// Without these macros, the TEST_P bodies would be registered but never run.
MORVA_AT_EACH_SIMD_LEVEL(Blit);
MORVA_AT_EACH_SIMD_LEVEL(HalfStepSpan);

}  // namespace
