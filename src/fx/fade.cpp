// Whole-frame fades, cross-fades, inversion and glow, SSE2.
#include "fx/fade.h"

#include <emmintrin.h>

#include "core/screen.h"

namespace fx {

namespace {

// The rule doubles the byte and keeps the high half of its signed product
// with the level; for a level of 0..32767 that is the unsigned high half of
// the byte times 2 x level, and a level whose low 16 bits read as negative
// gives 0 (or below, packed to 0) for every byte. So: one factor per call.
__m128i FactorOf(int32_t level) {
    int16_t low = int16_t(uint16_t(uint32_t(level)));
    return _mm_set1_epi16(int16_t(low < 0 ? 0 : low * 2));
}

// floor(t x level / 32768) for every byte t: each byte alone in a 16-bit
// lane, the high half of its product with 2 x level, packed back to bytes.
inline __m128i Scaled(__m128i t, __m128i factor) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(t, zero), factor);
    __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(t, zero), factor);
    return _mm_packus_epi16(low, high);
}

// floor((255 - t) x level / 32768) for every byte t, without shuffles (they
// are the scarce unit here, and the complement folds into the masks): the
// even bytes alone in their 16-bit lanes give the product's high half
// directly; the odd bytes, left in the high byte of their lanes, give it
// shifted up by 8 bits with junk below, which the last mask removes.
inline __m128i ScaledComplement(__m128i t, __m128i factor) {
    const __m128i highBytes = _mm_set1_epi16(int16_t(0xFF00));
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    __m128i odd = _mm_mulhi_epu16(_mm_andnot_si128(t, highBytes), factor);
    __m128i even = _mm_mulhi_epu16(_mm_andnot_si128(t, lowBytes), factor);
    return _mm_or_si128(_mm_and_si128(odd, highBytes), even);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i LoadAligned(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i LoadHalf(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void StoreHalf(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

const uint8_t* Bytes(const Pixel* pixels) { return reinterpret_cast<const uint8_t*>(pixels); }
uint8_t* Bytes(Pixel* pixels) { return reinterpret_cast<uint8_t*>(pixels); }

// Runs a per-16-byte rule over the 8-byte groups of one or two sources:
// 64 bytes per pass, then 16 at a time, then a last 8 when the count is odd.
template <bool kAligned, typename Rule>
inline void RunFadeGroups(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t bytes, Rule rule) {
    auto load = [](const uint8_t* p) { return kAligned ? LoadAligned(p) : Load(p); };
    int32_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        Store(out + i, rule(load(a + i), load(b + i)));
        Store(out + i + 16, rule(load(a + i + 16), load(b + i + 16)));
        Store(out + i + 32, rule(load(a + i + 32), load(b + i + 32)));
        Store(out + i + 48, rule(load(a + i + 48), load(b + i + 48)));
    }
    for (; i + 16 <= bytes; i += 16) Store(out + i, rule(load(a + i), load(b + i)));
    if (i < bytes) StoreHalf(out + i, rule(LoadHalf(a + i), LoadHalf(b + i)));
}

// Sources on 16-byte boundaries (every buffer the show allocates) let the
// compiler fold loads into the arithmetic, which is what bounds these loops.
template <typename Rule>
inline void ForEachFadeGroup(const uint8_t* a, const uint8_t* b, uint8_t* out, Rule rule) {
    int32_t bytes = WholeGroupBytes(kFadeGroupBytes);
    if (((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 15) == 0) {
        RunFadeGroups<true>(a, b, out, bytes, rule);
    } else {
        RunFadeGroups<false>(a, b, out, bytes, rule);
    }
}

}  // namespace

// ---------------------------------------------------------------- ScaleBrightness
void ScaleBrightness(int32_t level, const Pixel* source, Pixel* destination) {
    const __m128i factor = FactorOf(level);
    ForEachFadeGroup(Bytes(source), Bytes(source), Bytes(destination),
                     [factor](__m128i s, __m128i) { return Scaled(s, factor); });
}

// ---------------------------------------------------------------- FadeToWhite
void FadeToWhite(int32_t level, const Pixel* source, Pixel* destination) {
    const __m128i factor = FactorOf(level);
    ForEachFadeGroup(Bytes(source), Bytes(source), Bytes(destination), [factor](__m128i s, __m128i) {
        return _mm_adds_epu8(s, ScaledComplement(s, factor));
    });
}

// ---------------------------------------------------------------- LightenCrossFade
void LightenCrossFade(int32_t level, const Pixel* pictureA, const Pixel* pictureB, Pixel* destination) {
    const __m128i factor = FactorOf(level);
    ForEachFadeGroup(Bytes(pictureA), Bytes(pictureB), Bytes(destination), [factor](__m128i a, __m128i b) {
        return _mm_adds_epu8(a, Scaled(_mm_subs_epu8(b, a), factor));
    });
}

// ---------------------------------------------------------------- InvertCopy
void InvertCopy(const Pixel* source, Pixel* destination) {
    const uint8_t* in = Bytes(source);
    uint8_t* out = Bytes(destination);
    const __m128i ones = _mm_set1_epi8(-1);
    int32_t bytes = WholeGroupBytes(kInvertGroupBytes);
    for (int32_t i = 0; i < bytes; i += kInvertGroupBytes) {
        __m128i v0 = Load(in + i);
        __m128i v1 = Load(in + i + 16);
        __m128i v2 = Load(in + i + 32);
        __m128i v3 = Load(in + i + 48);
        Store(out + i, _mm_xor_si128(v0, ones));
        Store(out + i + 16, _mm_xor_si128(v1, ones));
        Store(out + i + 32, _mm_xor_si128(v2, ones));
        Store(out + i + 48, _mm_xor_si128(v3, ones));
    }
}

// ---------------------------------------------------------------- AddGlowPlane
namespace {
// Four pixels: g = plane - level clamped to 0..255 (signed 16-bit saturation,
// then unsigned byte saturation), spread over the four bytes of each pixel.
inline __m128i Glow(__m128i s, __m128i plane, __m128i level) {
    __m128i difference = _mm_sub_epi32(plane, level);
    __m128i words = _mm_packs_epi32(difference, difference);
    __m128i g = _mm_packus_epi16(words, words);
    g = _mm_unpacklo_epi8(g, g);
    g = _mm_unpacklo_epi16(g, g);
    return _mm_adds_epu8(s, g);
}
}  // namespace

void AddGlowPlane(int32_t level, const Pixel* source, Pixel* destination) {
    const uint8_t* in = Bytes(source);
    const uint8_t* plane = in + kGlowPlaneOffset;
    uint8_t* out = Bytes(destination);
    const __m128i levels = _mm_set1_epi32(level);
    int32_t bytes = WholeGroupBytes(kGlowGroupBytes);
    int32_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m128i r0 = Glow(Load(in + i), Load(plane + i), levels);
        __m128i r1 = Glow(Load(in + i + 16), Load(plane + i + 16), levels);
        Store(out + i, r0);
        Store(out + i + 16, r1);
    }
    if (i < bytes) Store(out + i, Glow(Load(in + i), Load(plane + i), levels));
}

}  // namespace fx
