// Height stamps and the displacement warp, written once with Highway and run
// at the best level the CPU has; stamps are clipped to the field.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fx/warp.cpp"
#include "fx/warp.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "core/pixel_ops-inl.h"
#include "core/screen.h"

HWY_BEFORE_NAMESPACE();
namespace fx {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace core::HWY_NAMESPACE;  // the per-byte pixel helpers

void StampHeightKernel(int32_t x, int32_t y, const int32_t* stamp, int32_t* field) {
    const core::ScreenConfigRecord& screen = core::ScreenConfig;
    // The part of the block that lies inside the field.
    int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t(x) + kStampSize, screen.width);
    int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t(y) + kStampSize, screen.height);
    if (left >= right || top >= bottom) return;
    const size_t width = size_t(right - left);

    const int32_t* from = stamp + (top - y) * kStampSize + (left - x);
    uint8_t* rowStart = reinterpret_cast<uint8_t*>(field) + ptrdiff_t(top) * screen.pitch + ptrdiff_t(left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        int32_t* to = reinterpret_cast<int32_t*>(rowStart);
        // Wrapping 32-bit additions.
        auto step = [&](auto d, size_t i)
                        HWY_ATTR { hn::StoreU(hn::Add(hn::LoadU(d, to + i), hn::LoadU(d, from + i)), d, to + i); };
        size_t i = Sweep(hn::ScalableTag<int32_t>(), 0, width, step);
        Sweep(hn::CappedTag<int32_t, 1>(), i, width, step);
        from += kStampSize;
        rowStart += screen.pitch;
    }
}

// Texel index of each pixel: bits 8..17 of dx are the column, bits 8..16 of
// dy the row, so the index is (dx >> 8) & 1023 ORed with (dy << 2) & (511 << 10).
// No bit of dx or dy above bit 17 reaches the index, so unsigned differences
// and shifts give the same indices as signed ones.
template <class D>
HWY_INLINE hn::VFromD<D> TexelIndices(D d, const uint32_t* here) {
    const auto base = hn::LoadU(d, here);
    const auto dx = hn::Sub(hn::LoadU(d, here + 1), base);
    const auto dy = hn::Sub(hn::LoadU(d, here + kWarpWidth), base);
    const auto column = hn::And(hn::ShiftRight<8>(dx), hn::Set(d, kWarpTextureWidth - 1));
    const auto row = hn::And(hn::ShiftLeft<2>(dy), hn::Set(d, (kWarpTextureHeight - 1) * kWarpTextureWidth));
    return hn::Or(column, row);
}

// x86 with a gather: one eight-lane gather per vector (sixteen lanes were slower). Elsewhere: four
// indices per vector, texels read singly and stored two per 64-bit word. Measured slower: building
// vectors from texels (shuffles), and whole-vector loads for runs of consecutive indices (run checks).
void DisplacementLookupKernel(const int32_t* field, const Pixel* texture, Pixel* target) {
    constexpr size_t kCount = size_t(kWarpWidth) * (kWarpHeight - 1);
    const uint32_t* heights = reinterpret_cast<const uint32_t*>(field);
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    const hn::CappedTag<uint32_t, 8> d;
    static_assert(kCount % 8 == 0, "whole vectors cover the rows");
    for (size_t i = 0; i < kCount; i += hn::Lanes(d)) {
        const auto index = hn::BitCast(hn::RebindToSigned<decltype(d)>(), TexelIndices(d, heights + i));
        hn::StoreU(hn::GatherIndex(d, texture, index), d, target + i);
    }
#else
    static_assert(kCount % 4 == 0, "whole vectors cover the rows");
    static_assert(std::endian::native == std::endian::little, "two texels are stored as one little-endian word");
    const hn::CappedTag<uint32_t, 4> d;
    for (size_t i = 0; i < kCount; i += 4) {
        alignas(16) uint32_t index[4];
        for (size_t j = 0; j < 4; j += hn::Lanes(d)) hn::Store(TexelIndices(d, heights + i + j), d, index + j);
        for (size_t j = 0; j < 4; j += 2) {
            const uint64_t pair = uint64_t(texture[index[j]]) | uint64_t(texture[index[j + 1]]) << 32;
            std::memcpy(target + i + j, &pair, sizeof pair);
        }
    }
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace fx
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fx {

HWY_EXPORT(StampHeightKernel);
HWY_EXPORT(DisplacementLookupKernel);

void StampHeight(int32_t x, int32_t y, const int32_t* stamp, int32_t* field) {
    HWY_DYNAMIC_DISPATCH(StampHeightKernel)(x, y, stamp, field);
}

void DisplacementLookup(const int32_t* field, const Pixel* texture, Pixel* target) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(DisplacementLookupKernel)(field, texture, target);
}

}  // namespace fx
#endif  // HWY_ONCE
