// Height stamps and the displacement warp, SSE2; stamps are clipped to the field.
#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "core/screen.h"
#include "fx/warp.h"

namespace fx {

void StampHeight(int32_t x, int32_t y, const int32_t* stamp, int32_t* field) {
    const core::ScreenConfigRecord& screen = core::ScreenConfig;
    // The part of the block that lies inside the field.
    int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t(x) + kStampSize, screen.width);
    int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t(y) + kStampSize, screen.height);
    if (left >= right || top >= bottom) return;
    const int32_t width = int32_t(right - left);

    const int32_t* from = stamp + (top - y) * kStampSize + (left - x);
    uint8_t* rowStart = reinterpret_cast<uint8_t*>(field) + ptrdiff_t(top) * screen.pitch + ptrdiff_t(left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        int32_t* to = reinterpret_cast<int32_t*>(rowStart);
        int32_t i = 0;
        for (; i + 4 <= width; i += 4) {
            __m128i* out = reinterpret_cast<__m128i*>(to + i);
            __m128i add = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), add));
        }
        for (; i < width; ++i) to[i] = int32_t(uint32_t(to[i]) + uint32_t(from[i]));
        from += kStampSize;
        rowStart += screen.pitch;
    }
}

namespace {

// Texel indices of the four pixels starting at h: bits 8..17 of dx are the
// column, bits 8..16 of dy the row, so the index is (dx >> 8) & 1023 ORed with
// (dy << 2) & (511 << 10).
inline __m128i TexelIndices(const int32_t* h) {
    const __m128i columnMask = _mm_set1_epi32(kWarpTextureWidth - 1);
    const __m128i rowMask = _mm_set1_epi32((kWarpTextureHeight - 1) * kWarpTextureWidth);
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    __m128i dx = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 1)), here);
    __m128i dy = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + kWarpWidth)), here);
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(dx, 8), columnMask), _mm_and_si128(_mm_slli_epi32(dy, 2), rowMask));
}

// The four texels named by the indices, as one register of four pixels.
inline __m128i FetchTexels(const Pixel* texture, __m128i indices) {
    uint64_t low = uint64_t(_mm_cvtsi128_si64(indices));
    uint64_t high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(indices, indices)));
    __m128i t0 = _mm_cvtsi32_si128(int32_t(texture[uint32_t(low)]));
    __m128i t1 = _mm_cvtsi32_si128(int32_t(texture[low >> 32]));
    __m128i t2 = _mm_cvtsi32_si128(int32_t(texture[uint32_t(high)]));
    __m128i t3 = _mm_cvtsi32_si128(int32_t(texture[high >> 32]));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
}

}  // namespace

void DisplacementLookup(const int32_t* field, const Pixel* texture, Pixel* target) {
    const int32_t count = kWarpWidth * (kWarpHeight - 1);  // a multiple of 8
    for (int32_t i = 0; i < count; i += 8) {
        __m128i first = TexelIndices(field + i);
        __m128i second = TexelIndices(field + i + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), FetchTexels(texture, first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 4), FetchTexels(texture, second));
    }
}

}  // namespace fx
