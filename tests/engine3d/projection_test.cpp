// Perspective projection, back-face culling, depth keys and the depth sort.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::Fx;

// The result is q * scale / z in raw units, rounded half to even, plus centre. kWideScale works as
// 512.0 here: Fx(10) at depth Fx(128) gives 40 pixels, and 320 + 40 = 360. A zero depth gives
// INT32_MIN before the centre is added. A quotient that needs more than 32 bits also gives
// INT32_MIN: 1431655765 * 3 / 2 = 2^31 - 0.5 rounds to 2^31, which does not fit.
TEST(ProjectCoordinate, RoundsToNearestEvenAndSurvivesZeroDepth) {
    struct Case {
        const char* what;
        Fixed16 q, z, scale, centre, expected;
    } cases[] = {
        {"10 px at depth 128, wide", Fx(10.0), Fx(128.0), kWideScale, Fx(320.0), Fx(360.0)},
        {"10 px at depth 128, narrow", Fx(10.0), Fx(128.0), kNarrowScale, Fx(240.0), Fx(260.0)},
        {"0.5 to even 0", 1, 1 << 26, kWideScale, 0, 0},
        {"1.5 to even 2", 3, 1 << 26, kWideScale, 0, 2},
        {"2.5 to even 2", 5, 1 << 26, kWideScale, 0, 2},
        {"-1.5 to even -2", -3, 1 << 26, kWideScale, 0, -2},
        {"2.25 to 2", 9, 1 << 27, kWideScale, 0, 2},
        {"z = 0", Fx(1.0), 0, kWideScale, Fx(320.0), INT32_MIN + Fx(320.0)},
        {"0 / 0", 0, 0, kWideScale, 0, INT32_MIN},
        {"beyond 32 bits", INT32_MAX, 1, kWideScale, 0, INT32_MIN},
        {"2^31 - 0.5 to even 2^31: beyond 32 bits", 1431655765, 2, 3, 0, INT32_MIN},
        {"2^30 - 0.5 to even 2^30", INT32_MAX, 1 << 26, kWideScale, 0, 1 << 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectCoordinate(c.q, c.z, c.scale, c.centre), c.expected) << c.what;
    }
}

// Camera-space corners at depth 512.0 project (wide, 640 x 480) to the pixel
// given plus the screen centre's offset, so corners are written in pixels.
Vec3 AtPixel(double x, double y) { return {Fx(x - 320.0), Fx(y - 240.0), Fx(512.0)}; }

// A face is kept when culling is off, or when its projected corners run clockwise with a nonzero
// area. Corners that all fall within one pixel are dropped just as collinear ones are.
TEST_F(EngineTest, FacesAreKeptOnlyWhenClockwiseOnScreen) {
    struct Case {
        const char* what;
        Vec3 a, b, c;
        bool cull;
        bool kept;
    } cases[] = {
        {"clockwise", AtPixel(10, 10), AtPixel(20, 10), AtPixel(10, 20), true, true},
        {"counter-clockwise", AtPixel(10, 10), AtPixel(10, 20), AtPixel(20, 10), true, false},
        {"collinear", AtPixel(10, 10), AtPixel(20, 20), AtPixel(30, 30), true, false},
        {"inside one pixel", AtPixel(10.1, 10.1), AtPixel(10.9, 10.1), AtPixel(10.1, 10.9), true, false},
        {"counter-clockwise, culling off", AtPixel(10, 10), AtPixel(10, 20), AtPixel(20, 10), false, true},
    };
    for (const Case& c : cases) {
        // ResetScene runs before every case, so each case starts from an empty Scene.
        ResetScene();
        Scene.cullBackFaces = c.cull;
        Scene.vertices[0] = c.a;
        Scene.vertices[1] = c.b;
        Scene.vertices[2] = c.c;
        Scene.vertexCount = 3;
        Scene.faces[0] = {0, 1, 2};
        Scene.faceCount = 1;
        // Projects the vertices in place and appends the kept faces to drawList, whose entries
        // start at index 1.
        ProjectAndCollectWide();
        EXPECT_EQ(Scene.drawCount, c.kept ? 1 : 0) << c.what;
        if (c.kept) {
            EXPECT_EQ(Scene.drawList[1].face, 0) << c.what;
            // All three depths are Fx(512.0); their sum is even, so DepthKey doubles it to
            // Fx(512.0) * 6.
            EXPECT_EQ(Scene.drawList[1].key, Fx(512.0) * 6) << c.what;
        }
    }
    // These checks read the last case's vertices, which were left projected: (10, 20) in pixels,
    // with the depth kept.
    EXPECT_EQ(Scene.vertices[1].x, Fx(10.0));  // projected in place, z kept
    EXPECT_EQ(Scene.vertices[1].y, Fx(20.0));
    EXPECT_EQ(Scene.vertices[1].z, Fx(512.0));
}

// The key is the sum of the three z values with bit 0 cleared, then doubled. For example, 1 + 2 +
// 2 = 5 becomes 4 and then 8, and -1 becomes -2 and then -4. 2^30 + 2^30 wraps to INT32_MIN, and
// doubling that wraps to 0.
TEST(DepthKey, ClearsTheLowestBitThenDoubles) {
    struct Case {
        int32_t za, zb, zc, key;
    } cases[] = {
        {1, 2, 2, 8}, {1, 1, 2, 8}, {2, 2, 2, 12}, {-1, 0, 0, -4}, {0x40000000, 0x40000000, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DepthKey({0, 0, c.za}, {0, 0, c.zb}, {0, 0, c.zc}), c.key) << c.za << " " << c.zb << " " << c.zc;
    }
}

// Loads the (key, face) pairs into drawList starting at index 1, sorts them, and reads them back
// in the same order.
std::vector<std::pair<int32_t, int32_t>> Sorted(const std::vector<std::pair<int32_t, int32_t>>& entries) {
    Scene.drawCount = int32_t(entries.size());
    for (size_t n = 0; n < entries.size(); ++n) Scene.drawList[n + 1] = {entries[n].first, entries[n].second};
    // The sort puts larger keys first. Among equal keys, the order comes from the partition steps,
    // not from the input order.
    SortDrawList();
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t n = 1; n <= Scene.drawCount; ++n) out.emplace_back(Scene.drawList[n].key, Scene.drawList[n].face);
    return out;
}

TEST_F(EngineTest, SortOrdersEqualKeysByThePartition) {
    using List = std::vector<std::pair<int32_t, int32_t>>;
    // The equal keys are neither kept in order nor reversed: faces 0, 2 and 4 with key 10 come out
    // as 4, 0, 2.
    EXPECT_EQ(Sorted({{10, 0}, {20, 1}, {10, 2}, {20, 3}, {10, 4}}),
              (List{{20, 3}, {20, 1}, {10, 4}, {10, 0}, {10, 2}}));
    EXPECT_EQ(Sorted({{5, 0}, {5, 1}, {5, 2}}), (List{{5, 2}, {5, 1}, {5, 0}}));
    EXPECT_EQ(Sorted({{1, 7}}), (List{{1, 7}}));
    // A drawCount of 0 must leave the list empty.
    EXPECT_EQ(Sorted({}), List{});
}

// The quicksort exactly as the rule reads: recursion on the left part, the
// loop on the right.
void RuleSort(std::vector<DrawEntry>& list, int32_t lo, int32_t hi) {
    // A Hoare partition around the middle entry's key puts larger keys on the left. The left part
    // is sorted by a recursive call, and the loop continues on the right part.
    for (;;) {
        int32_t pivot = list[(lo + hi) / 2].key, i = lo, j = hi;
        do {
            while (list[i].key > pivot) ++i;
            while (pivot > list[j].key) --j;
            // When i equals j, the entry is swapped with itself and both indices still move, which
            // ends the do-while loop.
            if (i <= j) std::swap(list[i++], list[j--]);
        } while (i <= j);
        if (lo < j) RuleSort(list, lo, j);
        if (i < hi)
            lo = i;
        else
            return;
    }
}

// Keys take only 40 even values from 0 to 78, so ties are common. Because face n is unique,
// matching the face order proves that SortDrawList partitions exactly as RuleSort does.
TEST_F(EngineTest, SortMatchesTheRuleOnManyEqualKeys) {
    std::mt19937 random(7);
    for (int32_t count : {2, 3, 17, 1000, 29999}) {
        // Slot 0 is padding, so indices match the 1-based drawList.
        std::vector<DrawEntry> expected(size_t(count) + 1, DrawEntry{0, 0});
        Scene.drawCount = count;
        for (int32_t n = 1; n <= count; ++n) {
            expected[n] = {int32_t(random() % 40) << 1, n};
            Scene.drawList[n] = expected[n];
        }
        // RuleSort sorts entries 1 through count inclusive.
        RuleSort(expected, 1, count);
        SortDrawList();
        for (int32_t n = 1; n <= count; ++n) {
            ASSERT_EQ(Scene.drawList[n].face, expected[n].face) << "count " << count << " entry " << n;
        }
    }
}

}  // namespace
