// Picture blits and the half-step sprite span, clipped to their targets,
// written once with Highway and run at the best level the CPU has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fx/blit.cpp"
#include "fx/blit.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>

#include "core/pixel_ops-inl.h"
#include "core/screen.h"

HWY_BEFORE_NAMESPACE();
namespace fx {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace core::HWY_NAMESPACE;  // the per-byte pixel helpers

// ---------------------------------------------------------------- BlitAdd, BlitDarken

// factor is 2 x BlitLevel, so that ScaledBytes gives floor(byte x L / 32768).
template <bool kDarken>
HWY_INLINE void BlitRows(int32_t x, int32_t y, const Image& image, Pixel* target, uint16_t factor) {
    const core::ScreenConfigRecord& screen = core::ScreenConfig;
    // The part of the picture that lies inside the target.
    int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t(x) + image.width, screen.width);
    int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t(y) + image.height, screen.height);
    if (left >= right || top >= bottom) return;
    const size_t width = size_t(right - left);

    const Pixel* from = image.pixels + (top - y) * image.width + (left - x);
    uint8_t* rowStart = reinterpret_cast<uint8_t*>(target) + ptrdiff_t(top) * screen.pitch + ptrdiff_t(left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        Pixel* to = reinterpret_cast<Pixel*>(rowStart);
        auto step = [&](auto d, size_t i) HWY_ATTR {
            const auto picture = hn::LoadU(d, from + i);
            const auto out = hn::LoadU(d, to + i);
            if constexpr (kDarken) {
                hn::StoreU(SaturatedSubBytes(d, out, ScaledBytes(d, hn::Not(picture), factor)), d, to + i);
            } else {
                hn::StoreU(SaturatedAddBytes(d, out, ScaledBytes(d, picture, factor)), d, to + i);
            }
        };
        size_t i = Sweep(hn::ScalableTag<uint32_t>(), 0, width, step);
        i = Sweep(hn::CappedTag<uint32_t, 4>(), i, width, step);
        Sweep(hn::CappedTag<uint32_t, 1>(), i, width, step);
        from += image.width;
        rowStart += screen.pitch;
    }
}

void BlitAddKernel(int32_t x, int32_t y, const Image& image, Pixel* target, uint16_t factor) {
    BlitRows<false>(x, y, image, target, factor);
}

void BlitDarkenKernel(int32_t x, int32_t y, const Image& image, Pixel* target, uint16_t factor) {
    BlitRows<true>(x, y, image, target, factor);
}

// ---------------------------------------------------------------- AddHalfStepSpan

// out + floor(a x L / 131072) + floor(b x L / 131072) for every byte, the sum
// saturating. Each sample adds at most 63, so a pair's sum fits a byte and one
// saturating add of it gives what two give.
template <class D>
HWY_INLINE hn::VFromD<D> AddSamplePair(D d, hn::VFromD<D> out, hn::VFromD<D> a, hn::VFromD<D> b, uint16_t level) {
    const auto pair = hn::Add(HalvedBytes(d, ScaledBytes(d, a, level)), HalvedBytes(d, ScaledBytes(d, b, level)));
    return SaturatedAddBytes(d, out, pair);
}

// pairs target pixels from out, each taking samples p, p + du (then p + 2 du
// and so on), and the position after the last sample.
uint32_t AddSamplePairsKernel(Pixel* out, size_t pairs, const Pixel* source, uint32_t p, uint32_t du, uint16_t level) {
    auto step = [&](auto d, size_t i) HWY_ATTR {
        const hn::RebindToSigned<decltype(d)> di;
        // Positions of the first samples of the pixels, then of the second ones.
        const auto first = hn::Add(hn::Set(d, p), hn::Mul(hn::Iota(d, 0), hn::Set(d, 2 * du)));
        const auto second = hn::Add(first, hn::Set(d, du));
        const auto a = hn::GatherIndex(d, source, hn::BitCast(di, hn::ShiftRight<16>(first)));
        const auto b = hn::GatherIndex(d, source, hn::BitCast(di, hn::ShiftRight<16>(second)));
        hn::StoreU(AddSamplePair(d, hn::LoadU(d, out + i), a, b, level), d, out + i);
        p += uint32_t(2 * hn::Lanes(d)) * du;
    };
    size_t i = Sweep(hn::ScalableTag<uint32_t>(), 0, pairs, step);
    Sweep(hn::CappedTag<uint32_t, 1>(), i, pairs, step);
    return p;
}

// One sample alone in its pixel.
void AddSampleKernel(Pixel* out, Pixel texel, uint16_t level) {
    const hn::CappedTag<uint32_t, 1> d;
    hn::StoreU(AddSamplePair(d, hn::LoadU(d, out), hn::Set(d, texel), hn::Zero(d), level), d, out);
}

}  // namespace HWY_NAMESPACE
}  // namespace fx
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fx {

int32_t BlitLevel = 0;
SpanSetupRecord SpanSetup;

namespace {

// Only the low 16 bits of the level count, as a signed number; below 0 acts as 0.
uint16_t LevelOf(int32_t level) { return uint16_t(std::max<int32_t>(0, int16_t(uint16_t(level)))); }

}  // namespace

HWY_EXPORT(BlitAddKernel);
HWY_EXPORT(BlitDarkenKernel);
HWY_EXPORT(AddSamplePairsKernel);
HWY_EXPORT(AddSampleKernel);

void BlitAdd(int32_t x, int32_t y, const Image& image, Pixel* target) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(BlitAddKernel)(x, y, image, target, uint16_t(2 * LevelOf(BlitLevel)));
}

void BlitDarken(int32_t x, int32_t y, const Image& image, Pixel* target) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(BlitDarkenKernel)(x, y, image, target, uint16_t(2 * LevelOf(BlitLevel)));
}

void AddHalfStepSpan(int32_t phase) {
    if (core::DrawingSkipped) return;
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

    const uint16_t level = LevelOf(BlitLevel);
    const Pixel* source = span.source;
    const uint32_t du = span.du;
    uint32_t p = span.u + uint32_t(first) * du;
    Pixel* out = span.rowFirst + (offset + ((first + odd) >> 1));
    int64_t left = last - first;
    if (((first + odd) & 1) != 0) {  // the first sample has its pixel to itself
        HWY_DYNAMIC_DISPATCH(AddSampleKernel)(out++, source[p >> 16], level);
        p += du;
        --left;
    }
    p = HWY_DYNAMIC_DISPATCH(AddSamplePairsKernel)(out, size_t(left / 2), source, p, du, level);
    if (left % 2 == 1) HWY_DYNAMIC_DISPATCH(AddSampleKernel)(out + left / 2, source[p >> 16], level);
}

}  // namespace fx
#endif  // HWY_ONCE
