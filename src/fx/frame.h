// Whole-frame copy and clear (the library block move and fill) over ScreenConfig size bytes.
#pragma once
#include "core/types.h"

namespace fx {

// ScreenConfig size / 64 blocks of 64 bytes, from the lowest address up; bytes
// past the last whole block are left alone. A destination that overlaps the
// source at a higher address gets what 8-byte moves in that order give.
void CopyFrame(const Pixel* source, Pixel* destination);
// ScreenConfig size / 64 blocks of 64 zero bytes.
void ClearFrame(Pixel* buffer);

// The plain twins, 8-byte moves straight from the rule.
void CopyFrameReference(const Pixel* source, Pixel* destination);
void ClearFrameReference(Pixel* buffer);

}  // namespace fx
