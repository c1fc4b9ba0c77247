// Extended-precision results in integers: the x87 rounding at its edges, and the engine's formulas against x87.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "engine3d/extended.h"
#include "engine_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;

// kTwo64 is 2^64 as a 128-bit value. kTop is the leading bit that every normalised significand
// below carries, so a significand kTop with exponent e stands for 2^(63 + e).
constexpr Uint128 kTwo64 = Uint128(1) << 64;
constexpr uint64_t kTop = uint64_t(1) << 63;

// Each result is significand × 2^exponent, rounded to 64 significant bits. For 2^64 + 1, halving
// to fit gives 2^63 + 0.5, a tie that goes to the even 2^63 with exponent 1. For 1/3, the bits
// 0xAAAA... round their last digit up to B.
TEST(Extended, QuotientsRoundToNearestEven) {
    struct Case {
        const char* what;
        Uint128 numerator;
        uint64_t denominator;
        uint64_t significand;
        int exponent;
    } cases[] = {
        {"64 bits stay", kTwo64 - 1, 1, ~uint64_t(0), 0},
        {"65 bits, tie down to even", kTwo64 + 1, 1, kTop, 1},
        {"65 bits, tie up to even", kTwo64 + 3, 1, kTop + 2, 1},
        {"just past the tie", 2 * kTwo64 + 3, 2, kTop + 1, 1},  // 2^64 + 1.5
        {"carry into a new bit", 2 * kTwo64 - 1, 1, kTop, 2},
        {"one third", 1, 3, 0xAAAAAAAAAAAAAAABu, -65},
        {"two thirds", 2, 3, 0xAAAAAAAAAAAAAAABu, -64},
        // The remainder alone is exactly half the denominator.
        {"remainder tie, odd", (Uint128(1) << 127) + kTop - 3, ~uint64_t(1), kTop + 2, 0},
        {"remainder tie, even", (Uint128(1) << 127) + kTwo64 + kTop - 5, ~uint64_t(1), kTop + 2, 0},
    };
    for (const Case& c : cases) {
        // The first argument is false in every case, so only positive quotients are checked.
        Extended r = RoundQuotient(false, c.numerator, c.denominator);
        EXPECT_EQ(r.significand, c.significand) << c.what;
        EXPECT_EQ(r.exponent, c.exponent) << c.what;
    }
}

// The root of the 64-bit integer is rounded to 64 significant bits; 4 gives kTop × 2^-62 = 2.
TEST(Extended, SquareRootsRoundToNearest) {
    struct Case {
        uint64_t value;
        uint64_t significand;
        int exponent;
    } cases[] = {
        {4, kTop, -62},
        {2, 0xB504F333F9DE6484u, -63},                  // sqrt 2, the next bits 0x597D... round down
        {~uint64_t(0), ~uint64_t(0), -32},              // 2^32 - 2^-33 - a little: just below the carry
        {uint64_t(3) << 62, 0xDDB3D742C265539Eu, -32},  // the largest sum of three squares
    };
    for (const Case& c : cases) {
        Extended r = SquareRoot(c.value);
        EXPECT_EQ(r.significand, c.significand) << c.value;
        EXPECT_EQ(r.exponent, c.exponent) << c.value;
    }
}

// The integer is added and the sum rounded to 64 significant bits before TruncateToInt32 cuts
// toward zero. A first field of true makes a negative, so {true, kTop, -133} is -2^-70. Likewise
// -3 + 2.5 = -0.5 becomes kTop × 2^-64 and truncates to 0.
TEST(Extended, SumsRoundBeforeTheTruncation) {
    struct Case {
        const char* what;
        Extended a;
        int32_t n;
        uint64_t significand;
        int exponent;
        int32_t truncated;
    } cases[] = {
        {"1 + 2^-70 is 1", {false, kTop, -133}, 1, kTop, -63, 1},
        {"1 - 2^-70 is 1, not 0.99...", {true, kTop, -133}, 1, kTop, -63, 1},
        {"1 - 2^-100 is 1 (sticky bits only)", {true, kTop, -163}, 1, kTop, -63, 1},
        {"1 - 1.5 x 2^-64: tie to even", {true, 0xC000000000000000u, -127}, 1, ~uint64_t(1), -64, 0},
        {"1 - (1.5 x 2^-64 - 2^-100): above the tie",
         {true, ((uint64_t(3) << 35) - 1) << 27, -127},
         1,
         ~uint64_t(0),
         -64,
         0},
        {"-3 + 2.5", {false, 0xA000000000000000u, -62}, -3, kTop, -64, 0},
        {"0 + -7", {false, 0, 0}, -7, 0xE000000000000000u, -61, -7},
    };
    for (const Case& c : cases) {
        Extended r = AddRounded(c.a, c.n);
        EXPECT_EQ(r.significand, c.significand) << c.what;
        EXPECT_EQ(r.exponent, c.exponent) << c.what;
        // The sign is not compared directly; the truncated value shows it, as -7 does for 0 + -7.
        EXPECT_EQ(TruncateToInt32(r), c.truncated) << c.what;
    }
}

TEST(Extended, StoresOutOfRangeAsTheIntegerIndefinite) {
    // Both {true, kTop, -32} and {false, kTop, -32} are 2^31 in size and both give INT32_MIN, so
    // that result alone cannot tell an in-range -2^31 from an overflow.
    EXPECT_EQ(TruncateToInt32({true, kTop, -32}), INT32_MIN);           // -2^31 fits
    EXPECT_EQ(TruncateToInt32({false, kTop, -32}), INT32_MIN);          // 2^31 does not
    EXPECT_EQ(TruncateToInt32({false, ~uint64_t(0), -33}), INT32_MAX);  // 2^31 - 2^-33
    EXPECT_EQ(TruncateToInt32({true, kTop, 5}), INT32_MIN);
    EXPECT_EQ(TruncateToInt32({false, kTop, -64}), 0);
}

// x86-64 computes long double in the x87 format: there the engine's formulas,
// written plainly in long double, are the reference for the integer versions.
constexpr bool kLongDoubleIsX87 = LDBL_MANT_DIG == 64;

// A product of two int32 values needs at most 62 bits, so it is exact in the x87 64-bit
// significand. Only the division and rint round, and rint goes to nearest even in the default
// mode. A zero depth gives an infinity or a NaN, which fails the range test and yields INT32_MIN.
int32_t ProjectX87(Fixed16 q, Fixed16 z, Fixed16 scale) {
    long double nearest = std::rint(static_cast<long double>(q) * scale / z);
    if (nearest >= -2147483648.0L && nearest <= 2147483647.0L) return static_cast<int32_t>(nearest);
    return INT32_MIN;
}

// A sum of three squares is at most 3 × 2^62 < 2^64 and is therefore exact, so the square root
// rounds once. Each share is then rounded by its division and truncated toward zero by the cast. A
// zero direction keeps sines of 0 and cosines of kFixedOne.
ViewOrientation OrientX87(const Vec3& d) {
    ViewOrientation view{d, 0, kFixedOne, 0, kFixedOne};
    long double x = d.x, y = d.y, z = d.z;
    long double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) return view;
    view.headingSine = static_cast<Fixed16>(-x * kFixedOne / length);
    view.headingCosine = static_cast<Fixed16>(z * kFixedOne / length);
    Vec3 turned = d;
    // The pitch uses the direction as turned by the engine's own RotateArrayY, so only the
    // divisions are compared; the length stays that of the unturned direction.
    RotateArrayY(-view.headingSine, view.headingCosine, &turned, 1);
    view.pitchSine = static_cast<Fixed16>(-static_cast<long double>(turned.y) * kFixedOne / length);
    view.pitchCosine = static_cast<Fixed16>(static_cast<long double>(turned.z) * kFixedOne / length);
    return view;
}

// Both differences are exact in long double. The product rounds, then the quotient, then the sum
// with q0, and the cast truncates toward zero. For nearZ 8, az 4, bz 20 and q from -64 to 64, this
// gives -64 + 4 × 128 / 16 = -32.
int32_t InterpolateX87(Fixed16 nearZ, Fixed16 az, Fixed16 bz, int32_t q0, int32_t q1) {
    long double t = static_cast<long double>(nearZ) - az, span = static_cast<long double>(bz) - az;
    return static_cast<int32_t>(t * (static_cast<long double>(q1) - q0) / span + q0);
}

// A value of random magnitude: large and small numbers both get their share.
int32_t AnySize(std::mt19937_64& random) { return int32_t(random()) >> (random() % 32); }

// The largest solutions of z^2 - D x^2 = 1 below 2^31: a direction (x, 0, z)
// whose shares lie within 2^-45 below a whole number (a double gets them wrong).
const Vec3 kNearlyWholeShares[] = {
    {408855776, 0, 708158977},   // D = 3: 32767.99...
    {118118440, 0, 457470751},   // D = 15
    {262184896, 0, 2081028097},  // D = 63
    {33423456, 0, 533729791},    // D = 255
    {2096896, 0, 134184961},     // D = 4095
};

TEST(Extended, ProjectionMatchesX87) {
    if (!kLongDoubleIsX87) GTEST_SKIP() << "long double here is not the x87 format";
    std::mt19937_64 random(3);
    for (int n = 0; n < 200000; ++n) {
        // One case in three uses kWideScale, one kNarrowScale, and the rest a random scale.
        const Fixed16 scale = n % 3 == 0 ? kWideScale : (n % 3 == 1 ? kNarrowScale : AnySize(random));
        const Fixed16 q = AnySize(random);
        // Depths next to 2 x scale put the quotient on or next to a half (wrapping at 2^32).
        const Fixed16 z =
            n % 2 == 0 ? AnySize(random) : Fixed16(2u * uint32_t(scale & 0x3FFFFFFF) + uint32_t(random() % 5) - 2u);
        // ASSERT stops at the first mismatch and prints the three inputs.
        ASSERT_EQ(ProjectCoordinate(q, z, scale, 0), ProjectX87(q, z, scale)) << q << " " << z << " " << scale;
    }
}

TEST(Extended, OrientationMatchesX87) {
    if (!kLongDoubleIsX87) GTEST_SKIP() << "long double here is not the x87 format";
    std::vector<Vec3> directions;
    for (const Vec3& d : kNearlyWholeShares) {
        // Each nearly-whole direction is also tried mirrored in x and with its components
        // permuted, so the near-whole share also reaches the pitch and the other axes.
        directions.insert(directions.end(), {d, {-d.x, d.y, d.z}, {d.y, d.x, d.z}, {d.z, d.y, d.x}, {d.y, d.z, d.x}});
    }
    std::mt19937_64 random(5);
    for (int n = 0; n < 200000; ++n) directions.push_back({AnySize(random), AnySize(random), AnySize(random)});
    for (const Vec3& d : directions) {
        // Every field starts at 1, so a field that OrientTowards leaves unwritten fails against
        // the reference, which always fills all four.
        ViewOrientation view{d, 1, 1, 1, 1};
        OrientTowards(view);
        const ViewOrientation x87 = OrientX87(d);
        ASSERT_TRUE(view.headingSine == x87.headingSine && view.headingCosine == x87.headingCosine &&
                    view.pitchSine == x87.pitchSine && view.pitchCosine == x87.pitchCosine)
            << d.x << " " << d.y << " " << d.z;
    }
}

// The fixture resets the Scene afterwards, including the Scene.nearZ that this loop writes for
// IntersectNear.
TEST_F(EngineTest, IntersectionMatchesX87) {
    if (!kLongDoubleIsX87) GTEST_SKIP() << "long double here is not the x87 format";
    std::mt19937_64 random(7);
    for (int n = 0; n < 200000; ++n) {
        Fixed16 az = AnySize(random), bz = AnySize(random);
        // Equal depths would give a zero span, so they are skipped; after the swap, a is the
        // nearer corner.
        if (az == bz) continue;
        if (az > bz) std::swap(az, bz);
        // Mostly a plane between the corners, as the clipper has it; sometimes beyond.
        Scene.nearZ = n % 4 == 0 ? AnySize(random) : Fixed16(az + 1 + int64_t(random() % (int64_t(bz) - az)));
        // Only position x and y, normal x and u are random, and each of these four is checked as
        // its own interpolation.
        const ClipCorner a{{AnySize(random), AnySize(random), az}, {AnySize(random), 0, 0}, AnySize(random), 0};
        const ClipCorner b{{AnySize(random), AnySize(random), bz}, {AnySize(random), 0, 0}, AnySize(random), 0};
        const ClipCorner cut = IntersectNear(a, b);
        const int32_t expected[4] = {
            InterpolateX87(Scene.nearZ, az, bz, a.position.x, b.position.x),
            InterpolateX87(Scene.nearZ, az, bz, a.position.y, b.position.y),
            InterpolateX87(Scene.nearZ, az, bz, a.normal.x, b.normal.x),
            InterpolateX87(Scene.nearZ, az, bz, a.u, b.u),
        };
        ASSERT_EQ(cut.position.x, expected[0]) << n;
        ASSERT_EQ(cut.position.y, expected[1]) << n;
        ASSERT_EQ(cut.normal.x, expected[2]) << n;
        ASSERT_EQ(cut.u, expected[3]) << n;
    }
}

// For D = 3, z^2 = 3x^2 + 1 makes the length sqrt(4x^2 + 1), just above 2x. The share x / length
// therefore lies just below one half, truncates to 32767, and is negated for the heading sine.
TEST(Extended, NearlyWholeSharesTruncateBelowTheWhole) {
    // The x87 results (and the ones of every platform): the share stays below the whole number.
    const Fixed16 headingSines[] = {-32767, -16383, -8191, -4095, -1023};
    for (size_t i = 0; i < std::size(kNearlyWholeShares); ++i) {
        ViewOrientation view{kNearlyWholeShares[i], 1, 1, 1, 1};
        OrientTowards(view);
        EXPECT_EQ(view.headingSine, headingSines[i]) << i;
        // Moving x into y leaves no heading to turn, so the same share now appears as the pitch
        // sine.
        view.direction = {0, kNearlyWholeShares[i].x, kNearlyWholeShares[i].z};
        OrientTowards(view);
        EXPECT_EQ(view.pitchSine, headingSines[i]) << i;
    }
}

}  // namespace
