// Height stamps and the displacement warp: their sizes and their operations.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace fx {

// The stamp block and the warp's own buffers.
constexpr int32_t kStampSize = 256;  // stamp blocks are 256 x 256 values
constexpr int32_t kWarpWidth = 640;  // height field and target of DisplacementLookup
constexpr int32_t kWarpHeight = 480;
constexpr int32_t kWarpTextureWidth = 1024;  // lookup texture, 2 MiB
constexpr int32_t kWarpTextureHeight = 512;

// The field of StampHeight has ScreenConfig geometry (width x height
// elements, rows pitch bytes apart); whatever part of the block lies outside
// is clipped away.

// Adds a 256 x 256 block into the field with its first element at (x, y), wrapping.
void StampHeight(int32_t x, int32_t y, const int32_t* stamp, int32_t* field);
// Pixel i of rows 0..478 takes the texel addressed by the field's differences
// to the right and lower neighbours, shifted right by 8; row 479 is not written.
void DisplacementLookup(const int32_t* field, const Pixel* texture, Pixel* target);

// The same two, written plainly from the rules; the tests hold the fast ones to them.
void StampHeightReference(int32_t x, int32_t y, const int32_t* stamp, int32_t* field);
void DisplacementLookupReference(const int32_t* field, const Pixel* texture, Pixel* target);

}  // namespace fx
