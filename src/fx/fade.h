// Whole-frame fades, cross-fades, inversion and glow: the fast kernels and their scalar twins.
#pragma once
#include <cstdint>

#include "core/screen.h"
#include "core/types.h"

namespace fx {

// Group sizes of the operations, in bytes.
constexpr int32_t kFadeGroupBytes = 8;
constexpr int32_t kInvertGroupBytes = 64;
constexpr int32_t kGlowGroupBytes = 16;

// The bytes of a ScreenConfig frame covered by whole groups of the given size.
inline int32_t WholeGroupBytes(int32_t groupBytes) {
    int32_t size = core::ScreenConfig.size;
    return size > 0 ? size / groupBytes * groupBytes : 0;
}

// Every operation processes ScreenConfig size bytes, read at the call, as four
// independent unsigned byte channels per pixel (the spare byte included).
// Source and destination may be the same buffer. Bytes past the last whole
// group (8, 8, 8, 64 and 16 bytes, in the order below) are left untouched.
//
// level: only its low 16 bits count, as a signed 16-bit number; 0..32767
// stands for level / 32768, and a value with bit 15 set acts as 0.

// out = floor(s x level / 32768).
void ScaleBrightness(int32_t level, const Pixel* source, Pixel* destination);
// out = s + floor((255 - s) x level / 32768).
void FadeToWhite(int32_t level, const Pixel* source, Pixel* destination);
// out = a + floor(max(b - a, 0) x level / 32768): B shows only where it is brighter.
void LightenCrossFade(int32_t level, const Pixel* pictureA, const Pixel* pictureB, Pixel* destination);
// out = 255 - s, the complement of the whole word.
void InvertCopy(const Pixel* source, Pixel* destination);
// g = (GlowPlane value - level) clamped to 0..255, added with saturation to
// all four bytes. The plane is read kGlowPlaneOffset bytes after source.
void AddGlowPlane(int32_t level, const Pixel* source, Pixel* destination);

// The plane follows the source frame at this fixed distance, whatever ScreenConfig says.
constexpr int32_t kGlowPlaneOffset = 640 * 480 * 4;

// The same operations byte by byte, written straight from the rules (fade_reference.cpp).
void ScaleBrightnessReference(int32_t level, const Pixel* source, Pixel* destination);
void FadeToWhiteReference(int32_t level, const Pixel* source, Pixel* destination);
void LightenCrossFadeReference(int32_t level, const Pixel* pictureA, const Pixel* pictureB, Pixel* destination);
void InvertCopyReference(const Pixel* source, Pixel* destination);
void AddGlowPlaneReference(int32_t level, const Pixel* source, Pixel* destination);

}  // namespace fx
