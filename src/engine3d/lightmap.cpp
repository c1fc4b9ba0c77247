// Light maps (radial highlight and shadow planes) and the bump map stored beside a texture.
#include "engine3d/lightmap.h"

#include <cmath>
#include <numbers>

namespace engine3d {

namespace {

constexpr int32_t kMapSide = 256;
constexpr int32_t kMapCentre = 128;
// The light value that leaves a texel unchanged: above it brightens, below it darkens.
constexpr int64_t kNeutralLight = 255;

// The light value of one channel at squared distance r2 from the centre, truncated toward zero:
// peak / sqrt(r2 / radius2 + 1) + base. The centre is peak + base for every radius (0 included,
// where the quotient would be 0 / 0); elsewhere a radius of 0 leaves base.
int64_t LightValue(int32_t peak, int32_t base, int64_t r2, int64_t radius2) {
    const double q = r2 == 0 ? 1.0 : std::sqrt(double(r2) / double(radius2) + 1.0);
    return int64_t(std::trunc(double(peak) / q + base));
}

}  // namespace

void BuildLightMap(int32_t redPeak, int32_t greenPeak, int32_t bluePeak, int32_t base, int32_t radius, Pixel* map) {
    Pixel* lightAdd = map;
    Pixel* lightSub = map + raster::kLightPlaneWords;
    const int32_t peaks[3] = {bluePeak, greenPeak, redPeak};  // byte 0, 1, 2
    const int64_t radius2 = int64_t(radius) * radius;
    for (int32_t y = 0; y < kMapSide; ++y) {
        for (int32_t x = 0; x < kMapSide; ++x) {
            const int64_t r2 = int64_t(x - kMapCentre) * (x - kMapCentre) + int64_t(y - kMapCentre) * (y - kMapCentre);
            Pixel add = 0, sub = 0;  // byte 3 stays 0
            for (int channel = 0; channel < 3; ++channel) {
                const int64_t v = LightValue(peaks[channel], base, r2, radius2);
                const uint32_t addByte = v >= kNeutralLight ? uint8_t(v - kNeutralLight) : 0;
                const uint32_t subByte = v < kNeutralLight ? uint8_t(kNeutralLight - v) : 0;
                add |= addByte << (8 * channel);
                sub |= subByte << (8 * channel);
            }
            lightAdd[y * kMapSide + x] = add;
            lightSub[y * kMapSide + x] = sub;
        }
    }
}

void BuildBumpMap(double periodX, double periodY, Pixel* texture) {
    BuildHeightField(periodX, periodY, texture);
    HeightToSlopes(texture);
}

void BuildHeightField(double periodX, double periodY, Pixel* texture) {
    uint16_t* bump = raster::BumpSlopes(texture);
    for (int32_t y = 0; y < kMapSide; ++y) {
        for (int32_t x = 0; x < kMapSide; ++x) {
            const double height = 128.0 * std::sin(2.0 * x * std::numbers::pi / periodX) *
                                      std::sin(2.0 * y * std::numbers::pi / periodY) +
                                  128.0;
            // A period of 0 has no wave: the field stays flat there instead of reading NaN.
            const uint8_t h = std::isfinite(height) ? uint8_t(int32_t(std::trunc(height))) : 128;
            uint16_t& word = bump[y * kMapSide + x];
            word = uint16_t((word & 0xFF00) | h);
        }
    }
}

// In place and in row order: the last column reads the already converted first word of its
// row, and the last row reads the already converted row 0.
void HeightToSlopes(Pixel* texture) {
    uint16_t* bump = raster::BumpSlopes(texture);
    for (int32_t y = 0; y < kMapSide; ++y) {
        for (int32_t x = 0; x < kMapSide; ++x) {
            const int32_t c = bump[y * kMapSide + x] & 0xFF;
            const int32_t r = bump[y * kMapSide + (x + 1) % kMapSide] & 0xFF;
            const int32_t d = bump[(y + 1) % kMapSide * kMapSide + x] & 0xFF;
            bump[y * kMapSide + x] = uint16_t((d - c) * 256 + (r - c));
        }
    }
}

}  // namespace engine3d
