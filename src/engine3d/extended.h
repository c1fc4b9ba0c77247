// Extended-precision results (the x87 80-bit format: a 64-bit significand), computed in integers.
//
// The engine's camera and clipping formulas are defined in extended precision:
// each quotient, square root and sum rounded to a 64-bit significand, to
// nearest with ties to even, then stored truncated. x86-64 does that in its
// x87 unit; ARM64 and WebAssembly have no such format (their long double is a
// 113-bit quad or a plain double). The operations here give the x87 result
// bit for bit on every platform from exact integer arithmetic.
#pragma once
#include <cstdint>

namespace engine3d {

using Uint128 = unsigned __int128;
using Int128 = __int128;

// The value (negative ? -1 : 1) x significand x 2^exponent. The significand's
// top bit is set, except in zero (significand 0).
struct Extended {
    bool negative;
    uint64_t significand;
    int exponent;
};

// +-numerator / denominator x 2^exponent, rounded to a 64-bit significand.
// Needs 0 < denominator.
Extended RoundQuotient(bool negative, Uint128 numerator, uint64_t denominator, int exponent = 0);

// numerator / divisor, rounded to a 64-bit significand. Needs |numerator| < 2^63
// and a divisor other than zero.
Extended Divide(int64_t numerator, const Extended& divisor);

// sqrt(value), rounded to a 64-bit significand.
Extended SquareRoot(uint64_t value);

// a + n, rounded to a 64-bit significand. Needs |a| < 2^64.
Extended AddRounded(const Extended& a, int32_t n);

// A whole number as an x87 store to a 32-bit integer keeps it: INT32_MIN (the
// "integer indefinite") when it is outside the 32-bit range.
int32_t StoreInt32(Int128 whole);

// a truncated toward zero, then stored as a 32-bit integer (see StoreInt32).
int32_t TruncateToInt32(const Extended& a);

}  // namespace engine3d
