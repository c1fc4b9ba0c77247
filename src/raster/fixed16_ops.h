// Fixed16 arithmetic of the fillers and the 3D engine: additions wrap modulo 2 to the 32, products round down.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace raster {

inline Fixed16 WrapAdd(Fixed16 a, Fixed16 b) { return Fixed16(uint32_t(a) + uint32_t(b)); }
inline Fixed16 WrapSub(Fixed16 a, Fixed16 b) { return Fixed16(uint32_t(a) - uint32_t(b)); }
inline Fixed16 WrapMul(Fixed16 a, int32_t b) { return Fixed16(uint32_t(a) * uint32_t(b)); }

// The Fixed16 product: the 64-bit product shifted right by 16 (toward minus infinity), low 32 bits.
inline Fixed16 FixedMul(Fixed16 a, Fixed16 b) { return Fixed16(uint32_t(uint64_t((int64_t(a) * b) >> 16))); }

// (difference x 65536) / divisor, truncated toward zero, low 32 bits. Callers divide only by
// magnitudes of 1.0 and more, so the quotient fits but for -2^31 / -1.0 which wraps.
inline Fixed16 FixedDiv(Fixed16 difference, Fixed16 divisor) {
    return Fixed16(uint32_t(uint64_t(int64_t(difference) * 65536 / divisor)));
}

inline int32_t FixedFloor(Fixed16 a) { return a >> 16; }
// The low 16 bits read as 0..65535.
inline Fixed16 Frac16(Fixed16 a) { return Fixed16(uint32_t(a) & 0xFFFF); }

}  // namespace raster
