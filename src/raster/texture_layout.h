// The layout of the light maps and bump textures that the fillers read and the 3D engine builds.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace raster {

// Two planes of 256 x 256 words: lightAdd, then lightSub.
constexpr uint32_t kLightMapBytes = 524288;
constexpr uint32_t kLightPlaneWords = 65536;
// 256 x 256 texels, then 65536 16-bit slope words, then unused space.
constexpr uint32_t kBumpTextureBytes = 524288;
constexpr uint32_t kTextureWords = 65536;

// The slope words of a BumpTexture.
inline uint16_t* BumpSlopes(Pixel* texture) { return reinterpret_cast<uint16_t*>(texture + kTextureWords); }
inline const uint16_t* BumpSlopes(const Pixel* texture) {
    return reinterpret_cast<const uint16_t*>(texture + kTextureWords);
}

}  // namespace raster
