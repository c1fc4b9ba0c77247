// Fixed16 sine and cosine tables, the same on every platform.
#include "engine3d/trig.h"

#include <cmath>

#include "core/system.h"

namespace engine3d {

TrigTableRecord TrigTables;

namespace {
constexpr double kFullTurn = 6.283185307179586;  // 2 pi as a double
constexpr double kPerUnit = 0.00006103515625;    // 1 / 16384
constexpr double kFixedScale = 65536.0;
constexpr int32_t kQuarterTurn = 4096;

// sin and cos x 65536 at the quarter turns 0..4: there the angle is a double
// a hair short of the true quarter turn, and the sine of pi/2 as a double is
// 1 - 2e-33. In x87 extended precision that rounds to exactly 1 (the table's
// defining result: 65536); in a wider long double or a libm that is 1 ulp
// low it would truncate to 65535.
constexpr Fixed16 kQuarterSine[] = {0, 65536, 0, -65536, 0};
constexpr Fixed16 kQuarterCosine[] = {65536, 0, -65536, 0, 65536};

// Truncated toward zero, not rounded: sine[1] is 25 (25.13), cosine[1] 65535 (65535.995).
Fixed16 TruncatedFixed(double value) { return static_cast<Fixed16>(value * kFixedScale); }
}  // namespace

void BuildTrigTables() {
    TrigTables.sine = static_cast<Fixed16*>(core::AllocChecked(sizeof(Fixed16) * kTrigEntries));
    TrigTables.cosine = static_cast<Fixed16*>(core::AllocChecked(sizeof(Fixed16) * kTrigEntries));
    for (int32_t i = 0; i < kTrigEntries; ++i) {
        if (i % kQuarterTurn == 0) {
            TrigTables.sine[i] = kQuarterSine[i / kQuarterTurn];
            TrigTables.cosine[i] = kQuarterCosine[i / kQuarterTurn];
            continue;
        }
        // Everywhere else sin x 65536 lies at least 6e-5 from a whole number,
        // a million times the error of any double sin, so plain doubles give
        // the extended-precision table exactly, whatever the maths library.
        double angle = static_cast<double>(i) * kFullTurn * kPerUnit;
        TrigTables.sine[i] = TruncatedFixed(std::sin(angle));
        TrigTables.cosine[i] = TruncatedFixed(std::cos(angle));
    }
}

}  // namespace engine3d
