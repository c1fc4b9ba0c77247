// Fixed16 sine and cosine tables indexed by AngleUnit & 0x3FFF.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace engine3d {

constexpr int32_t kTrigEntries = 16385;  // 0..16384; the last equals the first
constexpr AngleUnit kAngleMask = 0x3FFF;

struct TrigTableRecord {
    Fixed16* sine = nullptr;
    Fixed16* cosine = nullptr;
};

extern TrigTableRecord TrigTables;

// Allocates and fills both tables: sin and cos x 65536, truncated toward zero.
void BuildTrigTables();

inline Fixed16 SineOf(AngleUnit angle) { return TrigTables.sine[angle & kAngleMask]; }
inline Fixed16 CosineOf(AngleUnit angle) { return TrigTables.cosine[angle & kAngleMask]; }

}  // namespace engine3d
