// Light maps (radial highlight and shadow planes) and the bump map stored beside a texture,
// laid out as raster/texture_layout.h has them.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "raster/texture_layout.h"

namespace engine3d {

void BuildLightMap(int32_t redPeak, int32_t greenPeak, int32_t bluePeak, int32_t base, int32_t radius, Pixel* map);
// The height field (low bytes of the bump words), then HeightToSlopes.
void BuildBumpMap(double periodX, double periodY, Pixel* texture);
// Heights 0..255 into the low bytes of the bump words; the high bytes are left as they are.
void BuildHeightField(double periodX, double periodY, Pixel* texture);
// Heights to slope words (dy x 256 + dx), in place and in row order.
void HeightToSlopes(Pixel* texture);

}  // namespace engine3d
