// Whole-frame copy (SSE2) and clear (library fill) over ScreenConfig size bytes.
#include "fx/frame.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "core/screen.h"

namespace fx {

void CopyFrame(const Pixel* source, Pixel* destination) {
    int32_t size = core::ScreenConfig.size;
    auto from = reinterpret_cast<uintptr_t>(source);
    auto to = reinterpret_cast<uintptr_t>(destination);
    // A destination inside the source at a higher address sees bytes the copy
    // has already written; only the 8-byte order gives those exactly.
    if (size > 0 && to > from && to < from + uintptr_t(size)) {
        CopyFrameReference(source, destination);
        return;
    }
    // Each 64-byte block is read whole before it is written, which is what
    // 8-byte moves give whenever the destination does not lie above the source.
    const auto* in = reinterpret_cast<const __m128i*>(source);
    auto* out = reinterpret_cast<__m128i*>(destination);
    for (int32_t blocks = size / 64; blocks > 0; --blocks, in += 4, out += 4) {
        __m128i a = _mm_loadu_si128(in + 0);
        __m128i b = _mm_loadu_si128(in + 1);
        __m128i c = _mm_loadu_si128(in + 2);
        __m128i d = _mm_loadu_si128(in + 3);
        _mm_storeu_si128(out + 0, a);
        _mm_storeu_si128(out + 1, b);
        _mm_storeu_si128(out + 2, c);
        _mm_storeu_si128(out + 3, d);
    }
}

void ClearFrame(Pixel* buffer) {
    // Whole 64-byte blocks of zero bytes; the library fill is the widest store there is.
    int32_t size = core::ScreenConfig.size;
    if (size >= 64) std::memset(buffer, 0, size_t(size / 64) * 64);
}

}  // namespace fx
