// Picture blits and the half-step span written plainly, byte by byte, from their rules.
#include <algorithm>
#include <cstddef>

#include "core/screen.h"
#include "fx/blit.h"

namespace fx {

namespace {

// Only the low 16 bits of the level count, as a signed number; below 0 acts as 0.
int32_t LevelOf(int32_t level) { return std::max<int32_t>(0, int16_t(uint16_t(level))); }

// The byte address of element (x, y) of a ScreenConfig-shaped target, or null
// when the element lies outside it.
uint8_t* TargetElement(Pixel* target, int64_t x, int64_t y) {
    const core::ScreenConfigRecord& screen = core::ScreenConfig;
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return nullptr;
    return reinterpret_cast<uint8_t*>(target) + ptrdiff_t(y) * screen.pitch + ptrdiff_t(x) * 4;
}

template <typename ByteRule>
void BlitEachByte(int32_t x, int32_t y, const Image& image, Pixel* target, ByteRule rule) {
    for (int32_t row = 0; row < image.height; ++row) {
        for (int32_t column = 0; column < image.width; ++column) {
            uint8_t* out = TargetElement(target, int64_t(x) + column, int64_t(y) + row);
            if (out == nullptr) continue;
            Pixel picture = image.pixels[ptrdiff_t(row) * image.width + column];
            for (int b = 0; b < 4; ++b) out[b] = rule(out[b], (picture >> (8 * b)) & 255);
        }
    }
}

}  // namespace

void BlitAddReference(int32_t x, int32_t y, const Image& image, Pixel* target) {
    int32_t level = LevelOf(BlitLevel);
    BlitEachByte(x, y, image, target,
                 [level](int32_t t, int32_t p) { return uint8_t(std::min(255, t + p * level / 32768)); });
}

void BlitDarkenReference(int32_t x, int32_t y, const Image& image, Pixel* target) {
    int32_t level = LevelOf(BlitLevel);
    BlitEachByte(x, y, image, target,
                 [level](int32_t t, int32_t p) { return uint8_t(std::max(0, t - (255 - p) * level / 32768)); });
}

void AddHalfStepSpanReference(int32_t phase) {
    const SpanSetupRecord& span = SpanSetup;
    int32_t level = LevelOf(BlitLevel);
    // The sample's pixel as a count of pixels from the window's first one.
    intptr_t windowPixels = span.rowLimit - span.rowFirst;
    intptr_t q = (intptr_t(span.target) - intptr_t(span.rowFirst)) / intptr_t(sizeof(Pixel));
    uint32_t p = span.u;
    int32_t o = phase != 0 ? 4 : 0;
    for (int32_t i = 0; i < span.count; ++i) {
        if (q >= 0 && q < windowPixels) {
            Pixel texel = span.source[p >> 16];
            uint8_t* out = reinterpret_cast<uint8_t*>(span.rowFirst + q);
            for (int b = 0; b < 4; ++b) {
                int32_t byte = (texel >> (8 * b)) & 255;
                out[b] = uint8_t(std::min(255, out[b] + byte * level / 65536 / 2));
            }
        }
        p += span.du;
        q += o / 4;
        o = 4 - o;
    }
}

}  // namespace fx
