// Light maps (radial highlight and shadow planes) and the bump map stored beside a texture.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace engine3d {

// Two planes of 256 x 256 words: lightAdd, then lightSub.
constexpr uint32_t kLightMapBytes = 524288;
constexpr uint32_t kLightPlaneWords = 65536;
// 256 x 256 texels, then 65536 16-bit slope words, then unused space.
constexpr uint32_t kBumpTextureBytes = 524288;
constexpr uint32_t kTextureWords = 65536;

void BuildLightMap(int32_t redPeak, int32_t greenPeak, int32_t bluePeak, int32_t base, int32_t radius, Pixel* map);
// The height field (low bytes of the bump words), then HeightToSlopes.
void BuildBumpMap(double periodX, double periodY, Pixel* texture);
// Heights 0..255 into the low bytes of the bump words; the high bytes are left as they are.
void BuildHeightField(double periodX, double periodY, Pixel* texture);
// Heights to slope words (dy x 256 + dx), in place and in row order.
void HeightToSlopes(Pixel* texture);

// The slope words of a BumpTexture.
inline uint16_t* BumpSlopes(Pixel* texture) { return reinterpret_cast<uint16_t*>(texture + kTextureWords); }
inline const uint16_t* BumpSlopes(const Pixel* texture) {
    return reinterpret_cast<const uint16_t*>(texture + kTextureWords);
}

}  // namespace engine3d
