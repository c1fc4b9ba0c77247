// Trig tables, the Fixed16 product and the Scene's element-wise operations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine_fixture.h"
#include "raster/fixed16_ops.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::Fx;

TEST_F(EngineTest, TrigTableRowsAreTruncatedSinesAndCosines) {
    struct Row {
        int32_t index;
        Fixed16 sine, cosine;
    } rows[] = {
        {0, 0, 65536},      {1, 25, 65535},      {4096, 65536, 0},  {8192, 0, -65536},
        {12288, -65536, 0}, {16383, -25, 65535}, {16384, 0, 65536}, {2048, 46340, 46340},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TrigTables.sine[r.index], r.sine) << "sine[" << r.index << "]";
        EXPECT_EQ(TrigTables.cosine[r.index], r.cosine) << "cosine[" << r.index << "]";
    }
    // An angle of -1 wraps to the last row of the turn.
    EXPECT_EQ(SineOf(-1), -25);
    EXPECT_EQ(CosineOf(-1), 65535);
}

// FNV-1a (64 bits) over sine[0..16384] then cosine[0..16384], each entry as
// four little-endian bytes.
uint64_t TrigTablesDigest() {
    uint64_t hash = 14695981039346656037ull;
    for (const Fixed16* table : {TrigTables.sine, TrigTables.cosine}) {
        for (int32_t i = 0; i < kTrigEntries; ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (uint32_t(table[i]) >> shift) & 0xFF;
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

// The tables are the same on every platform (x86-64, ARM64, WebAssembly) and
// equal to the ones built in x87 extended precision, whose digest this is.
TEST_F(EngineTest, TrigTablesMatchTheExtendedPrecisionTablesEverywhere) {
    EXPECT_EQ(TrigTablesDigest(), 0x583579bb02d93ad4ull);
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
    // Where long double is the x87 format, entry by entry as well.
    for (int32_t i = 0; i < kTrigEntries; ++i) {
        long double angle = static_cast<long double>(i) * 6.283185307179586 * 0.00006103515625;
        ASSERT_EQ(TrigTables.sine[i], Fixed16(std::sin(angle) * 65536.0L)) << "sine[" << i << "]";
        ASSERT_EQ(TrigTables.cosine[i], Fixed16(std::cos(angle) * 65536.0L)) << "cosine[" << i << "]";
    }
#endif
}

TEST(FixedMul, RoundsTowardMinusInfinityAndWraps) {
    struct Case {
        Fixed16 a, b, product;
    } cases[] = {
        {-1, 1, -1},  // floor, not 0
        {1, 1, 0},
        {65536, 65536, 65536},
        {Fx(1.5), Fx(-2.0), Fx(-3.0)},
        {-65537, 65535, -65536},                       // -1.0000153 x 0.9999847 = -65535.99.. -> floor
        {INT32_MIN, 131072, 0},                        // -32768.0 x 2.0 = -65536.0 wraps to 0
        {INT32_MAX, INT32_MAX, int32_t(0xFFFF0000u)},  // low 32 bits of (2^31-1)^2 >> 16
    };
    for (const Case& c : cases) EXPECT_EQ(raster::FixedMul(c.a, c.b), c.product) << c.a << " x " << c.b;
}

TEST(VectorArrays, DivideTruncatesTowardZero) {
    Vec3 v[] = {{-49, -50, -7}, {49, 100, INT32_MIN}};
    DivideVectors(v, 50, 2);
    EXPECT_EQ(v[0].x, 0);
    EXPECT_EQ(v[0].y, -1);
    EXPECT_EQ(v[0].z, 0);
    EXPECT_EQ(v[1].x, 0);
    EXPECT_EQ(v[1].y, 2);
    EXPECT_EQ(v[1].z, -42949672);
    Vec3 w = {INT32_MIN, 7, -7};
    DivideVectors(&w, -1, 1);  // the one quotient that does not fit wraps
    EXPECT_EQ(w.x, INT32_MIN);
    EXPECT_EQ(w.y, -7);
    DivideVectors(&w, 2, 0);  // count 0 does nothing
    EXPECT_EQ(w.y, -7);
}

TEST(VectorArrays, AddAndSubtractWrapAndStopAtCount) {
    Vec3 dst[] = {{INT32_MAX, 5, -5}, {1, 2, 3}};
    const Vec3 src[] = {{1, 10, 10}, {100, 100, 100}};
    AddVectors(dst, src, 1);
    EXPECT_EQ(dst[0].x, INT32_MIN);
    EXPECT_EQ(dst[0].y, 15);
    EXPECT_EQ(dst[0].z, 5);
    EXPECT_EQ(dst[1].x, 1);  // beyond count
    SubtractVectors(dst, src, 2);
    EXPECT_EQ(dst[0].x, INT32_MAX);
    EXPECT_EQ(dst[1].z, -97);
    AddVectors(dst, src, -3);
    EXPECT_EQ(dst[1].z, -97);
}

TEST_F(EngineTest, TranslateMovesVerticesInUseOnly) {
    Scene.vertices[0] = {1, 2, 3};
    Scene.vertices[1] = {4, 5, 6};
    Scene.normals[0] = {7, 8, 9};
    TranslateScene(10, 20, 30);  // empty Scene: nothing changes
    EXPECT_EQ(Scene.vertices[0].x, 1);
    Scene.vertexCount = 1;
    TranslateScene(10, 20, 30);
    EXPECT_EQ(Scene.vertices[0].x, 11);
    EXPECT_EQ(Scene.vertices[0].y, 22);
    EXPECT_EQ(Scene.vertices[0].z, 33);
    EXPECT_EQ(Scene.vertices[1].x, 4);
    EXPECT_EQ(Scene.normals[0].x, 7);
}

}  // namespace
