// Height stamps and the displacement warp written plainly, element by element, from their rules.
#include <cstddef>

#include "core/screen.h"
#include "fx/warp.h"

namespace fx {

// Adds stamp element (m, k) to the field element at column x + k, row y + m, and skips every
// element outside the ScreenConfig width and height. The addition goes through uint32_t, so sums
// wrap modulo 2^32 instead of overflowing.
void StampHeightReference(int32_t x, int32_t y, const int32_t* stamp, int32_t* field) {
    const core::ScreenConfigRecord& screen = core::ScreenConfig;
    for (int32_t m = 0; m < kStampSize; ++m) {
        for (int32_t k = 0; k < kStampSize; ++k) {
            // These are 64-bit so that x + k or y + m cannot overflow near the int32_t limits
            // before the clip test.
            int64_t column = int64_t(x) + k, row = int64_t(y) + m;
            if (column < 0 || row < 0 || column >= screen.width || row >= screen.height) continue;
            // Rows are pitch bytes apart, so the row offset is added to a byte pointer before the
            // column indexes int32_t elements.
            int32_t* value =
                reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(field) + ptrdiff_t(row) * screen.pitch) + column;
            *value = int32_t(uint32_t(*value) + uint32_t(stamp[m * kStampSize + k]));
        }
    }
}

void DisplacementLookupReference(const int32_t* field, const Pixel* texture, Pixel* target) {
    for (int32_t i = 0; i < kWarpWidth * (kWarpHeight - 1); ++i) {
        int32_t dx = int32_t(uint32_t(field[i + 1]) - uint32_t(field[i]));
        int32_t dy = int32_t(uint32_t(field[i + kWarpWidth]) - uint32_t(field[i]));
        // The arithmetic shift keeps the sign and the mask wraps it: dx = -256 gives -1, then
        // column 1023.
        int32_t column = (dx >> 8) & (kWarpTextureWidth - 1);
        int32_t row = (dy >> 8) & (kWarpTextureHeight - 1);
        target[i] = texture[row * kWarpTextureWidth + column];
    }
}

}  // namespace fx
