// Picture blits and the half-step sprite span, SSE2, clipped to their targets.
#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "fx/blit.h"
#include "core/screen.h"

namespace fx {

int32_t BlitLevel = 0;
SpanSetupRecord SpanSetup;

namespace {

// Only the low 16 bits of the level count, as a signed number; below 0 acts as 0.
int32_t LevelOf(int32_t level) { return std::max<int32_t>(0, int16_t(uint16_t(level))); }

// ---------------------------------------------------------------- BlitAdd, BlitDarken

// floor(byte x L / 32768) for the 16 bytes of v: each byte widened and doubled,
// times L keeping the high half of the 32-bit product (2 x 255 x 32767 < 2^31).
inline __m128i ScaledBytes(__m128i v, __m128i level) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(v, zero), 1), level);
    __m128i high = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(v, zero), 1), level);
    return _mm_packus_epi16(low, high);
}

template <bool kDarken>
inline __m128i BlendBytes(__m128i target, __m128i picture, __m128i level) {
    if constexpr (kDarken) {
        __m128i complement = _mm_xor_si128(picture, _mm_set1_epi32(-1));
        return _mm_subs_epu8(target, ScaledBytes(complement, level));
    } else {
        return _mm_adds_epu8(target, ScaledBytes(picture, level));
    }
}

template <bool kDarken>
void BlitRows(int32_t x, int32_t y, const Image& image, Pixel* target) {
    const core::ScreenConfigRecord& screen = core::ScreenConfig;
    // The part of the picture that lies inside the target.
    int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t(x) + image.width, screen.width);
    int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t(y) + image.height, screen.height);
    if (left >= right || top >= bottom) return;
    const int32_t width = int32_t(right - left);
    const __m128i level = _mm_set1_epi16(int16_t(LevelOf(BlitLevel)));

    const Pixel* from = image.pixels + (top - y) * image.width + (left - x);
    uint8_t* rowStart = reinterpret_cast<uint8_t*>(target) + ptrdiff_t(top) * screen.pitch + ptrdiff_t(left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        Pixel* to = reinterpret_cast<Pixel*>(rowStart);
        int32_t i = 0;
        for (; i + 4 <= width; i += 4) {
            __m128i* out = reinterpret_cast<__m128i*>(to + i);
            __m128i picture = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(out, BlendBytes<kDarken>(_mm_loadu_si128(out), picture, level));
        }
        if (i + 2 <= width) {
            __m128i* out = reinterpret_cast<__m128i*>(to + i);
            __m128i picture = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i));
            _mm_storel_epi64(out, BlendBytes<kDarken>(_mm_loadl_epi64(out), picture, level));
            i += 2;
        }
        if (i < width) {
            __m128i picture = _mm_cvtsi32_si128(int32_t(from[i]));
            to[i] = Pixel(_mm_cvtsi128_si32(BlendBytes<kDarken>(_mm_cvtsi32_si128(int32_t(to[i])), picture, level)));
        }
        from += image.width;
        rowStart += screen.pitch;
    }
}

// ---------------------------------------------------------------- AddHalfStepSpan

// floor(floor(byte x L / 65536) / 2) for eight 16-bit lanes holding bytes.
inline __m128i HalfStepScaled(__m128i lanes, __m128i level) {
    return _mm_srli_epi16(_mm_mulhi_epu16(lanes, level), 1);
}

// Adds the samples in a and b (one pixel's pair per 32-bit lane) into out.
inline __m128i AddSamplePairs(__m128i out, __m128i a, __m128i b, __m128i level) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_add_epi16(HalfStepScaled(_mm_unpacklo_epi8(a, zero), level),
                                HalfStepScaled(_mm_unpacklo_epi8(b, zero), level));
    __m128i high = _mm_add_epi16(HalfStepScaled(_mm_unpackhi_epi8(a, zero), level),
                                 HalfStepScaled(_mm_unpackhi_epi8(b, zero), level));
    // Each sample adds at most 63, so a pair's sum fits a byte: one saturating
    // add of the sum gives what two saturating adds give.
    return _mm_adds_epu8(out, _mm_packus_epi16(low, high));
}

// Four single texels as the four pixels of one register.
inline __m128i Gather(const __m128i (&texels)[4]) {
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(texels[0], texels[1]), _mm_unpacklo_epi32(texels[2], texels[3]));
}

inline void AddPair(Pixel* out, Pixel a, Pixel b, __m128i level) {
    __m128i sum = AddSamplePairs(_mm_cvtsi32_si128(int32_t(*out)), _mm_cvtsi32_si128(int32_t(a)),
                                 _mm_cvtsi32_si128(int32_t(b)), level);
    *out = Pixel(_mm_cvtsi128_si32(sum));
}

}  // namespace

void BlitAdd(int32_t x, int32_t y, const Image& image, Pixel* target) { BlitRows<false>(x, y, image, target); }

void BlitDarken(int32_t x, int32_t y, const Image& image, Pixel* target) { BlitRows<true>(x, y, image, target); }

void AddHalfStepSpan(int32_t phase) {
    const SpanSetupRecord& span = SpanSetup;
    const int64_t windowPixels = span.rowLimit - span.rowFirst;
    if (span.count <= 0 || span.rowFirst == nullptr || windowPixels <= 0) return;
    // Sample i falls on window pixel offset + (i + odd) / 2; keep the samples
    // from first up to (not including) last, whose pixels lie in the window.
    const int64_t offset = (intptr_t(span.target) - intptr_t(span.rowFirst)) / intptr_t(sizeof(Pixel));
    const int64_t odd = phase != 0 ? 1 : 0;
    const int64_t first = std::max<int64_t>(0, -2 * offset - odd);
    const int64_t last = std::min<int64_t>(span.count, 2 * (windowPixels - offset) - odd);
    if (first >= last) return;

    const __m128i level = _mm_set1_epi16(int16_t(LevelOf(BlitLevel)));
    const Pixel* source = span.source;
    const uint32_t du = span.du;
    uint32_t p = span.u + uint32_t(first) * du;
    Pixel* out = span.rowFirst + (offset + ((first + odd) >> 1));
    int64_t left = last - first;
    if (((first + odd) & 1) != 0) {  // the first sample has its pixel to itself
        AddPair(out++, source[p >> 16], 0, level);
        p += du;
        --left;
    }
    for (; left >= 8; left -= 8, out += 4) {
        __m128i a[4], b[4];
        for (int k = 0; k < 4; ++k) {
            a[k] = _mm_cvtsi32_si128(int32_t(source[p >> 16]));
            p += du;
            b[k] = _mm_cvtsi32_si128(int32_t(source[p >> 16]));
            p += du;
        }
        __m128i* to = reinterpret_cast<__m128i*>(out);
        __m128i sum = AddSamplePairs(_mm_loadu_si128(to), Gather(a), Gather(b), level);
        _mm_storeu_si128(to, sum);
    }
    for (; left >= 2; left -= 2) {
        Pixel a = source[p >> 16];
        p += du;
        AddPair(out++, a, source[p >> 16], level);
        p += du;
    }
    if (left == 1) AddPair(out, source[p >> 16], 0, level);
}

}  // namespace fx
