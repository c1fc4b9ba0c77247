// Height stamps and the displacement warp: telling fields, every way of reading texels against plain,
// clipped stamps, and the choice among the ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/screen.h"
#include "fx/warp.h"
#include "support/scoped_state.h"
#include "support/simd_levels.h"

namespace {

// Each test runs once per SIMD level this machine has.
class StampHeight : public testsupport::AtSimdLevel {};
class DisplacementLookup : public testsupport::AtSimdLevel {};

using fx::kStampSize;
using fx::kWarpHeight;
using fx::kWarpTextureHeight;
using fx::kWarpTextureWidth;
using fx::kWarpWidth;
using testsupport::ScopedScreenGeometry;

using StampOperation = void (*)(int32_t, int32_t, const int32_t*, int32_t*);
const StampOperation kStamps[] = {fx::StampHeight, fx::StampHeightReference};
using LookupOperation = void (*)(const int32_t*, const Pixel*, Pixel*);

// Calls body(lookup) with the fast lookup once per way of reading the texels
// (failures name the way) and then with the plain one; the way in use before
// is given back afterwards.
template <typename Body>
void ForEachLookup(Body body) {
    const std::string before = fx::ActiveWarpWay();
    const std::vector<std::string> ways = fx::WarpWays();
    for (size_t way = 0; way < ways.size() && !::testing::Test::HasFatalFailure(); ++way) {
        fx::UseWarpWay(way);
        SCOPED_TRACE("way " + ways[way]);
        body(fx::DisplacementLookup);
    }
    std::string problem;
    fx::UseWarpWayNamed(before, problem);
    if (!::testing::Test::HasFatalFailure()) body(fx::DisplacementLookupReference);
}

// Every way at this level gives the plain lookup's bytes for the field.
void ExpectEveryWayMatchesReference(const std::vector<int32_t>& field, const std::vector<Pixel>& texture) {
    std::vector<Pixel> plain(kWarpWidth * kWarpHeight, 1);
    fx::DisplacementLookupReference(field.data(), texture.data(), plain.data());
    ForEachLookup([&](LookupOperation lookup) {
        std::vector<Pixel> fast(kWarpWidth * kWarpHeight, 1);
        lookup(field.data(), texture.data(), fast.data());
        ASSERT_EQ(fast, plain);
    });
}

std::vector<Pixel> RandomTexture(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Pixel> texture(kWarpTextureWidth * kWarpTextureHeight);
    for (Pixel& p : texture) p = Pixel(random());
    return texture;
}

// Texel (column, row) holds its own index, so a pixel tells which texel it took.
std::vector<Pixel> IndexTexture() {
    std::vector<Pixel> texture(kWarpTextureWidth * kWarpTextureHeight);
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = Pixel(i);
    return texture;
}

TEST_P(StampHeight, AddsTheBlockAtItsPlaceWrapping) {
    ScopedScreenGeometry geometry(640, 480);
    std::vector<int32_t> ones(kStampSize * kStampSize, 1);
    for (StampOperation stamp : kStamps) {
        std::vector<int32_t> field(640 * 480, 0);
        field[5 * 640 + 7] = INT32_MAX;
        stamp(0, 0, ones.data(), field.data());
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                int32_t expected = (x < 256 && y < 256) ? 1 : 0;
                if (x == 7 && y == 5) expected = INT32_MIN;
                ASSERT_EQ(field[y * 640 + x], expected) << x << "," << y;
            }
    }
}

TEST_P(StampHeight, FastMatchesReferenceInsideAndAcrossTheEdges) {
    std::mt19937 random(13);
    constexpr int32_t kWidth = 301, kHeight = 270;
    ScopedScreenGeometry geometry(kWidth, kHeight);
    std::vector<int32_t> block(kStampSize * kStampSize);
    for (int32_t& v : block) v = int32_t(random());
    const int32_t positions[][2] = {{0, 0},    {45, 14}, {17, 3},        {-100, 5},     {200, 2},
                                    {3, -250}, {9, 100}, {-255, -255},   {300, 269},    {-256, 0},
                                    {301, 0},  {0, 270}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const auto& position : positions) {
        std::vector<int32_t> fast(kWidth * kHeight);
        for (int32_t& v : fast) v = int32_t(random());
        std::vector<int32_t> plain = fast;
        fx::StampHeight(position[0], position[1], block.data(), fast.data());
        fx::StampHeightReference(position[0], position[1], block.data(), plain.data());
        ASSERT_EQ(fast, plain) << position[0] << "," << position[1];
    }
}

TEST_P(StampHeight, ClipsTheBlockToTheField) {
    constexpr int32_t kWidth = 300, kHeight = 270, kGuard = 300;
    ScopedScreenGeometry geometry(kWidth, kHeight);
    std::vector<int32_t> ones(kStampSize * kStampSize, 1);
    struct Case {
        int32_t x, y;
        int32_t left, top, right, bottom;  // the raised part of the field
    } cases[] = {
        {-10, 250, 0, 250, 246, 270},
        {100, -200, 100, 0, 300, 56},
        {-300, 0, 0, 0, 0, 0},
        {0, 270, 0, 0, 0, 0},
    };
    for (StampOperation stamp : kStamps) {
        for (const Case& c : cases) {
            std::vector<int32_t> guarded(kWidth * kHeight + 2 * kGuard, 0);
            stamp(c.x, c.y, ones.data(), guarded.data() + kGuard);
            for (int32_t i = 0; i < kGuard; ++i) {
                ASSERT_EQ(guarded[i], 0);
                ASSERT_EQ(guarded[kGuard + kWidth * kHeight + i], 0);
            }
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    bool raised = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                    ASSERT_EQ(guarded[kGuard + y * kWidth + x], raised ? 1 : 0)
                        << "stamp at " << c.x << "," << c.y << ", element " << x << "," << y;
                }
        }
    }
}

TEST_P(DisplacementLookup, SmoothFieldShowsTheNextTexelDiagonally) {
    std::vector<Pixel> texture = IndexTexture();
    std::vector<int32_t> field(kWarpWidth * kWarpHeight);
    for (int32_t m = 0; m < kWarpHeight; ++m)
        for (int32_t k = 0; k < kWarpWidth; ++k) field[m * kWarpWidth + k] = 128 * k * (k + 1) + 128 * m * (m + 1);
    ForEachLookup([&](LookupOperation lookup) {
        std::vector<Pixel> target(kWarpWidth * kWarpHeight, 0xDEADBEEF);
        lookup(field.data(), texture.data(), target.data());
        for (int32_t m = 0; m < kWarpHeight - 1; ++m)
            for (int32_t k = 0; k < kWarpWidth - 1; ++k)
                ASSERT_EQ(target[m * kWarpWidth + k], Pixel((m + 1) * kWarpTextureWidth + k + 1)) << k << "," << m;
        for (int32_t k = 0; k < kWarpWidth; ++k) ASSERT_EQ(target[479 * kWarpWidth + k], 0xDEADBEEF) << k;
    });
}

TEST_P(DisplacementLookup, DifferencesAddressTheTexture) {
    struct Case {
        int32_t here, right, below;
        int32_t column, row;
    } cases[] = {
        {0, 256, 256, 1, 1},
        {0, -256, 0, 1023, 0},
        {0, 0, -256, 0, 511},
        {0, -256, -256, 1023, 511},               // the texture's last texel
        {1000, 1000 + 255, 1000 + 511, 0, 1},     // fractions of 256 drop
        {0, 1026 * 256 + 17, 514 * 256, 2, 2},    // beyond the texture: wraps
        {INT32_MIN, INT32_MAX, 0, 1023, 0},       // dx wraps to -1, dy to INT32_MIN
        {INT32_MAX, INT32_MIN, INT32_MIN, 0, 0},  // both wrap to 1
    };
    std::vector<Pixel> texture = IndexTexture();
    const int32_t i = 100 * kWarpWidth + 200;
    ForEachLookup([&](LookupOperation lookup) {
        for (const Case& c : cases) {
            std::vector<int32_t> field(kWarpWidth * kWarpHeight, 0);
            field[i] = c.here;
            field[i + 1] = c.right;
            field[i + kWarpWidth] = c.below;
            std::vector<Pixel> target(kWarpWidth * kWarpHeight);
            lookup(field.data(), texture.data(), target.data());
            EXPECT_EQ(target[i], Pixel(c.row * kWarpTextureWidth + c.column))
                << c.here << " " << c.right << " " << c.below;
        }
    });
}

TEST_P(DisplacementLookup, EveryWayMatchesReferenceOnRandomFields) {
    std::mt19937 random(17);
    const std::vector<Pixel> texture = RandomTexture(5);
    for (uint32_t spread : {0xFFFFFFFFu, 0xFFFFu}) {
        std::vector<int32_t> field(kWarpWidth * kWarpHeight);
        for (int32_t& v : field) v = int32_t(random() & spread);
        ExpectEveryWayMatchesReference(field, texture);
    }
    // Every pixel on the texture's last texel.
    std::vector<int32_t> corner(kWarpWidth * kWarpHeight);
    for (int32_t y = 0; y < kWarpHeight; ++y)
        for (int32_t x = 0; x < kWarpWidth; ++x) corner[y * kWarpWidth + x] = -256 * (x + y);
    SCOPED_TRACE("every pixel on the last texel");
    ExpectEveryWayMatchesReference(corner, texture);
}

// Whichever way the timing picks is one of the ways, and the lookup runs by it.
TEST_P(DisplacementLookup, TheTimedChoiceIsAWayAndIsUsed) {
    const std::string before = fx::ActiveWarpWay();
    const std::vector<std::string> ways = fx::WarpWays();
    const std::string chosen = fx::ChooseWarpWay();
    EXPECT_NE(std::find(ways.begin(), ways.end(), chosen), ways.end()) << chosen;
    EXPECT_EQ(fx::ActiveWarpWay(), chosen);
    std::string problem;
    fx::UseWarpWayNamed(before, problem);
}

// The opening's kind of field: runs of consecutive texels broken by ripples, few and many.
TEST_P(DisplacementLookup, EveryWayMatchesReferenceOnRippledFields) {
    for (int32_t strength : {fx::kRipplesBegin, fx::kRipplesPiledUp}) {
        std::vector<int32_t> field(kWarpWidth * kWarpHeight);
        fx::BuildRippledWarpField(field.data(), strength);
        SCOPED_TRACE("ripples of strength " + std::to_string(strength));
        ExpectEveryWayMatchesReference(field, RandomTexture(7));
    }
}

// Smooth fields whose texels run in a row from (column, row) at each row's
// first pixel: runs that cross the texture's right edge (and wrap to the
// same row's start, not the next row's) or end at its last texel; and a
// field whose pixels all take the last texel.
TEST_P(DisplacementLookup, EveryWayMatchesReferenceWhereRunsMeetTheTexturesEdges) {
    struct Case {
        int32_t column, row;  // the texel of pixel (0, 0)
    } cases[] = {{1020, 3}, {1016, 511}, {1019, 511}, {1023, 511}, {1021, 0}, {5, 200}};
    const std::vector<Pixel> texture = RandomTexture(9);
    for (const Case& c : cases) {
        std::vector<int32_t> field(kWarpWidth * kWarpHeight);
        // Differences of 256 (x + c.column) to the right and 256 (y + c.row) below.
        for (int32_t y = 0; y < kWarpHeight; ++y)
            for (int32_t x = 0; x < kWarpWidth; ++x)
                field[y * kWarpWidth + x] = int32_t(128u * uint32_t((x + c.column - 1) * (x + c.column)) +
                                                    128u * uint32_t((y + c.row - 1) * (y + c.row)));
        SCOPED_TRACE("from column " + std::to_string(c.column) + ", row " + std::to_string(c.row));
        std::vector<Pixel> plain(kWarpWidth * kWarpHeight);
        fx::DisplacementLookupReference(field.data(), texture.data(), plain.data());
        ASSERT_EQ(plain[0], texture[c.row * kWarpTextureWidth + c.column]) << "the field addresses that texel";
        ExpectEveryWayMatchesReference(field, texture);
    }
}

MORVA_AT_EACH_SIMD_LEVEL(StampHeight);
MORVA_AT_EACH_SIMD_LEVEL(DisplacementLookup);

}  // namespace

namespace {

TEST(WarpWays, NamedWaysAreUsedAndUnknownNamesRefusedWithTheList) {
    const std::string before = fx::ActiveWarpWay();
    const std::vector<std::string> ways = fx::WarpWays();
    ASSERT_GE(ways.size(), 2u);
    std::string problem;
    for (const std::string& way : ways) {
        EXPECT_TRUE(fx::UseWarpWayNamed(way, problem)) << way;
        EXPECT_EQ(fx::ActiveWarpWay(), way);
    }
    for (const char* name : {"", "Gather", "gather ", "fastest"}) {
        fx::UseWarpWayNamed(ways.front(), problem);
        problem.clear();
        EXPECT_FALSE(fx::UseWarpWayNamed(name, problem)) << name;
        EXPECT_EQ(fx::ActiveWarpWay(), ways.front()) << "a refused name changes nothing";
        EXPECT_EQ(
            problem.rfind(
                std::string("MORVA_WARP=") + name + " is not a way of reading the warp's texels; the ways are ", 0),
            0u)
            << problem;
        for (const std::string& way : ways) EXPECT_NE(problem.find(way), std::string::npos) << problem;
    }
    fx::UseWarpWayNamed(before, problem);
}

}  // namespace
