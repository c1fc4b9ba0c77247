// Height stamps and the displacement warp: telling fields, fast against plain, clipped stamps.
#include <gtest/gtest.h>

#include <climits>
#include <random>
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
const LookupOperation kLookups[] = {fx::DisplacementLookup, fx::DisplacementLookupReference};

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
    for (LookupOperation lookup : kLookups) {
        std::vector<Pixel> target(kWarpWidth * kWarpHeight, 0xDEADBEEF);
        lookup(field.data(), texture.data(), target.data());
        for (int32_t m = 0; m < kWarpHeight - 1; ++m)
            for (int32_t k = 0; k < kWarpWidth - 1; ++k)
                ASSERT_EQ(target[m * kWarpWidth + k], Pixel((m + 1) * kWarpTextureWidth + k + 1)) << k << "," << m;
        for (int32_t k = 0; k < kWarpWidth; ++k) ASSERT_EQ(target[479 * kWarpWidth + k], 0xDEADBEEF) << k;
    }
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
    for (LookupOperation lookup : kLookups) {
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
    }
}

TEST_P(DisplacementLookup, FastMatchesReferenceOnRandomFields) {
    std::mt19937 random(17);
    std::vector<Pixel> texture(kWarpTextureWidth * kWarpTextureHeight);
    for (Pixel& p : texture) p = Pixel(random());
    for (uint32_t spread : {0xFFFFFFFFu, 0xFFFFu}) {
        std::vector<int32_t> field(kWarpWidth * kWarpHeight);
        for (int32_t& v : field) v = int32_t(random() & spread);
        std::vector<Pixel> fast(kWarpWidth * kWarpHeight, 1), plain = fast;
        fx::DisplacementLookup(field.data(), texture.data(), fast.data());
        fx::DisplacementLookupReference(field.data(), texture.data(), plain.data());
        ASSERT_EQ(fast, plain);
    }
}

MORVA_AT_EACH_SIMD_LEVEL(StampHeight);
MORVA_AT_EACH_SIMD_LEVEL(DisplacementLookup);

}  // namespace
