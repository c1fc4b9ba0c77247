// Fixed16 sine and cosine tables, built once in extended precision.
#include "engine3d/trig.h"

#include <cmath>

#include "core/system.h"

namespace engine3d {

TrigTableRecord TrigTables;

namespace {
constexpr double kFullTurn = 6.283185307179586;     // 2 pi as a double
constexpr double kPerUnit = 0.00006103515625;        // 1 / 16384
constexpr long double kFixedScale = 65536.0L;
}  // namespace

void BuildTrigTables() {
    TrigTables.sine = static_cast<Fixed16*>(core::AllocChecked(sizeof(Fixed16) * kTrigEntries));
    TrigTables.cosine = static_cast<Fixed16*>(core::AllocChecked(sizeof(Fixed16) * kTrigEntries));
    for (int32_t i = 0; i < kTrigEntries; ++i) {
        // (i x 2pi) x 1/16384, both steps in extended precision.
        long double angle = static_cast<long double>(i) * kFullTurn * kPerUnit;
        // Truncated toward zero, not rounded: sine[1] is 25 (25.13), cosine[1] 65535 (65535.995).
        TrigTables.sine[i] = static_cast<Fixed16>(std::sin(angle) * kFixedScale);
        TrigTables.cosine[i] = static_cast<Fixed16>(std::cos(angle) * kFixedScale);
    }
}

}  // namespace engine3d
