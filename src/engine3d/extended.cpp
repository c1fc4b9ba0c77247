// Extended-precision results (the x87 80-bit format: a 64-bit significand), computed in integers.
#include "engine3d/extended.h"

#include <bit>

namespace engine3d {

namespace {

int BitLength(Uint128 v) {
    const uint64_t high = uint64_t(v >> 64);
    return high != 0 ? 64 + std::bit_width(high) : std::bit_width(uint64_t(v));
}

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - uint64_t(v) : uint64_t(v); }

}  // namespace

Extended RoundQuotient(bool negative, Uint128 numerator, uint64_t denominator, int exponent) {
    if (numerator == 0) return {negative, 0, 0};
    // With the numerator moved up to bit 127 the whole quotient has 64 to 128
    // bits: its top 64 are the significand, the rest and the remainder decide
    // the rounding.
    const int up = 128 - BitLength(numerator);
    const Uint128 scaled = numerator << up;
    const Uint128 quotient = scaled / denominator;
    const Uint128 remainder = scaled % denominator;
    const int drop = BitLength(quotient) - 64;
    uint64_t significand = uint64_t(quotient >> drop);
    bool roundUp;
    if (drop == 0) {
        // Only the remainder lies below the last bit: compare it with half the denominator.
        const Uint128 twice = remainder * 2;
        roundUp = twice > denominator || (twice == denominator && (significand & 1) != 0);
    } else {
        const Uint128 rest = quotient & ((Uint128(1) << drop) - 1);
        const Uint128 half = Uint128(1) << (drop - 1);
        roundUp = rest > half || (rest == half && (remainder != 0 || (significand & 1) != 0));
    }
    exponent += drop - up;
    if (roundUp && ++significand == 0) {
        significand = uint64_t(1) << 63;
        ++exponent;
    }
    return {negative, significand, exponent};
}

Extended Divide(int64_t numerator, const Extended& divisor) {
    return RoundQuotient((numerator < 0) != divisor.negative, Magnitude(numerator), divisor.significand,
                         -divisor.exponent);
}

Extended SquareRoot(uint64_t value) {
    if (value == 0) return {false, 0, 0};
    // value x 4^k in [2^126, 2^128): its whole square root has exactly 64 bits.
    const int up = (128 - std::bit_width(value)) & ~1;
    const Uint128 scaled = Uint128(value) << up;
    uint64_t root = 0;
    for (uint64_t bit = uint64_t(1) << 63; bit != 0; bit >>= 1) {
        const uint64_t trial = root | bit;
        if (Uint128(trial) * trial <= scaled) root = trial;
    }
    // Up when the root passes root + 1/2, that is scaled > root^2 + root (+ 1/4,
    // which never ties with a whole number).
    int exponent = -up / 2;
    if (scaled - Uint128(root) * root > root && ++root == 0) {
        root = uint64_t(1) << 63;
        ++exponent;
    }
    return {false, root, exponent};
}

Extended AddRounded(const Extended& a, int32_t n) {
    if (n == 0) return a;
    if (a.significand == 0) return RoundQuotient(n < 0, Magnitude(n), 1);
    // Both terms as whole multiples of 2^-shift (|a| < 2^64, so shift >= 0).
    int shift = -a.exponent;
    Uint128 part = a.significand;
    constexpr int kFinestShift = 96;
    if (shift > kFinestShift) {
        // |a| < 2^-33, so the sum is above 1/2 and its rounding looks no finer
        // than 2^-65: the bits of a below 2^-96 only count as a sticky bit.
        const int drop = shift - kFinestShift;
        const bool lost = drop >= 64 || (part & ((Uint128(1) << drop) - 1)) != 0;
        part = (drop >= 64 ? 0 : part >> drop) | (lost ? 1 : 0);
        shift = kFinestShift;
    }
    const Uint128 whole = Uint128(Magnitude(n)) << shift;  // at most 2^127
    const bool wholeNegative = n < 0;
    if (a.negative == wholeNegative) return RoundQuotient(a.negative, whole + part, 1, -shift);
    if (whole >= part) return RoundQuotient(wholeNegative, whole - part, 1, -shift);
    return RoundQuotient(a.negative, part - whole, 1, -shift);
}

int32_t StoreInt32(Int128 whole) { return whole < INT32_MIN || whole > INT32_MAX ? INT32_MIN : int32_t(whole); }

int32_t TruncateToInt32(const Extended& a) {
    // A significand with its top bit set and no negative exponent is at least 2^63.
    if (a.exponent >= 0) return a.significand == 0 ? 0 : INT32_MIN;
    const uint64_t whole = a.exponent <= -64 ? 0 : a.significand >> -a.exponent;
    return StoreInt32(a.negative ? -Int128(whole) : Int128(whole));
}

}  // namespace engine3d
