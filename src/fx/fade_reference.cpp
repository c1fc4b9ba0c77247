// Whole-frame fades, cross-fades, inversion and glow, byte by byte: the plain rules the fast kernels must match.
#include <cstring>

#include "core/screen.h"
#include "fx/fade.h"

namespace fx {

namespace {

// Clamps a signed value into 0..255: -3 gives 0, 300 gives 255, 128 stays 128.
uint8_t SaturateToByte(int32_t value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

// Widen to 16 bits, double, multiply by the level as signed 16-bit, keep the
// high 16 bits of the 32-bit product, pack back with unsigned saturation.
uint8_t Scaled(uint8_t t, int32_t level) {
    // At most 510, so the doubled byte always fits in 16 bits.
    int16_t doubled = int16_t(t * 2);
    // Only the low 16 bits of level count, read as signed. Any level from 32768 to 65535 becomes a
    // negative factor, so the product is at most zero and saturates to 0.
    int16_t factor = int16_t(uint16_t(uint32_t(level)));
    int32_t product = int32_t(doubled) * int32_t(factor);
    // Taking the top half of 2t x factor gives floor(t x factor / 32768). For t = 200 and level
    // 16384: 400 x 16384 = 6553600, shifted right by 16 gives 100, so 16384 halves a byte.
    int16_t high = int16_t(product >> 16);
    return SaturateToByte(high);
}

uint8_t AddSaturated(uint8_t x, uint8_t y) { return SaturateToByte(int32_t(x) + int32_t(y)); }
uint8_t SubtractSaturated(uint8_t x, uint8_t y) { return SaturateToByte(int32_t(x) - int32_t(y)); }

const uint8_t* Bytes(const Pixel* pixels) { return reinterpret_cast<const uint8_t*>(pixels); }
uint8_t* Bytes(Pixel* pixels) { return reinterpret_cast<uint8_t*>(pixels); }

}  // namespace

void ScaleBrightnessReference(int32_t level, const Pixel* source, Pixel* destination) {
    const uint8_t* in = Bytes(source);
    uint8_t* out = Bytes(destination);
    // Only the bytes that WholeGroupBytes counts for the fade's group size are written; any bytes
    // past them stay as they were.
    int32_t bytes = WholeGroupBytes(kFadeGroupBytes);
    for (int32_t i = 0; i < bytes; ++i) out[i] = Scaled(in[i], level);
}

void FadeToWhiteReference(int32_t level, const Pixel* source, Pixel* destination) {
    const uint8_t* in = Bytes(source);
    uint8_t* out = Bytes(destination);
    int32_t bytes = WholeGroupBytes(kFadeGroupBytes);
    for (int32_t i = 0; i < bytes; ++i) {
        uint8_t s = in[i];
        // Each byte moves toward 255 by a scaled share of its gap to white. For s = 100 and level
        // 16384, the gap is 155 and scales to 77, so the result is 177.
        out[i] = AddSaturated(s, Scaled(uint8_t(255 - s), level));
    }
}

void LightenCrossFadeReference(int32_t level, const Pixel* pictureA, const Pixel* pictureB, Pixel* destination) {
    const uint8_t* a = Bytes(pictureA);
    const uint8_t* b = Bytes(pictureB);
    uint8_t* out = Bytes(destination);
    int32_t bytes = WholeGroupBytes(kFadeGroupBytes);
    for (int32_t i = 0; i < bytes; ++i) {
        // The gap is zero wherever b is not brighter than a, so those bytes keep a. For a = 50, b
        // = 150 and level 16384, the gap is 100, it scales to 50, and the result is 100.
        uint8_t d = SubtractSaturated(b[i], a[i]);
        out[i] = AddSaturated(a[i], Scaled(d, level));
    }
}

void InvertCopyReference(const Pixel* source, Pixel* destination) {
    const uint8_t* in = Bytes(source);
    uint8_t* out = Bytes(destination);
    int32_t bytes = WholeGroupBytes(kInvertGroupBytes);
    for (int32_t i = 0; i < bytes; ++i) out[i] = uint8_t(255 - in[i]);
}

void AddGlowPlaneReference(int32_t level, const Pixel* source, Pixel* destination) {
    const uint8_t* in = Bytes(source);
    uint8_t* out = Bytes(destination);
    // The glow amounts are 32-bit values read from the source, starting kGlowPlaneOffset bytes in,
    // one for each pixel.
    const uint8_t* plane = in + kGlowPlaneOffset;
    int32_t pixels = WholeGroupBytes(kGlowGroupBytes) / 4;
    for (int32_t p = 0; p < pixels; ++p) {
        int32_t q;
        // Reading through memcpy lets the plane sit at any byte offset.
        std::memcpy(&q, plane + size_t(p) * 4, sizeof q);
        // 32-bit difference, wrapping as the machine's subtraction does.
        int32_t difference = int32_t(uint32_t(q) - uint32_t(level));
        // For q = 300 and level 100 the glow is 200. Any q below level gives a negative difference
        // and so no glow.
        uint8_t g = SaturateToByte(difference);
        // The same glow is added, with saturation, to all four bytes of pixel p.
        for (int k = 0; k < 4; ++k) {
            size_t i = size_t(p) * 4 + k;
            out[i] = AddSaturated(in[i], g);
        }
    }
}

}  // namespace fx
