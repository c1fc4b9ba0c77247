// Whole-frame fades, cross-fades, inversion and glow, written once with Highway
// and run at the best instruction-set level the CPU has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fx/fade.cpp"
#include "fx/fade.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "core/pixel_ops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace fx {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace core::HWY_NAMESPACE;  // the per-byte pixel helpers

// Runs rule(d, a, b) over the pixels of one or two sources: whole vectors,
// then pairs of pixels (the group of the three fades).
template <class Rule>
HWY_INLINE void ForEachFadeGroup(const Pixel* a, const Pixel* b, Pixel* out, Rule rule) {
    const size_t pixels = size_t(WholeGroupBytes(kFadeGroupBytes)) / 4;
    auto step = [&](auto d, size_t i)
                    HWY_ATTR { hn::StoreU(rule(d, hn::LoadU(d, a + i), hn::LoadU(d, b + i)), d, out + i); };
    size_t i = Sweep(hn::ScalableTag<uint32_t>(), 0, pixels, step);
    Sweep(hn::CappedTag<uint32_t, 2>(), i, pixels, step);
}

// The level arrives as the factor of ScaledBytes: 2 x level, or 0.
void ScaleBrightnessKernel(uint16_t factor, const Pixel* source, Pixel* destination) {
    ForEachFadeGroup(source, source, destination,
                     [factor](auto d, auto s, auto) HWY_ATTR { return ScaledBytes(d, s, factor); });
}

void FadeToWhiteKernel(uint16_t factor, const Pixel* source, Pixel* destination) {
    ForEachFadeGroup(source, source, destination, [factor](auto d, auto s, auto) HWY_ATTR {
        return SaturatedAddBytes(d, s, ScaledBytes(d, hn::Not(s), factor));
    });
}

void LightenCrossFadeKernel(uint16_t factor, const Pixel* pictureA, const Pixel* pictureB, Pixel* destination) {
    ForEachFadeGroup(pictureA, pictureB, destination, [factor](auto d, auto a, auto b) HWY_ATTR {
        return SaturatedAddBytes(d, a, ScaledBytes(d, SaturatedSubBytes(d, b, a), factor));
    });
}

// Vectors of at most 64 bytes divide the 64-byte group.
void InvertCopyKernel(const Pixel* source, Pixel* destination) {
    const size_t pixels = size_t(WholeGroupBytes(kInvertGroupBytes)) / 4;
    Sweep(hn::ScalableTag<uint32_t>(), 0, pixels,
          [&](auto d, size_t i) HWY_ATTR { hn::StoreU(hn::Not(hn::LoadU(d, source + i)), d, destination + i); });
}

// g = plane - level as a wrapping 32-bit difference, clamped to 0..255, times
// 0x01010101 to reach all four bytes of its pixel.
void AddGlowPlaneKernel(int32_t level, const Pixel* source, Pixel* destination) {
    const size_t pixels = size_t(WholeGroupBytes(kGlowGroupBytes)) / 4;
    const auto* plane = reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(source) + kGlowPlaneOffset);
    auto step = [&](auto d, size_t i) HWY_ATTR {
        const hn::RebindToSigned<decltype(d)> di;
        const auto difference = hn::Sub(hn::LoadU(di, plane + i), hn::Set(di, level));
        const auto g = hn::Min(hn::Max(difference, hn::Zero(di)), hn::Set(di, 255));
        const auto glow = hn::Mul(hn::BitCast(d, g), hn::Set(d, 0x01010101u));
        hn::StoreU(SaturatedAddBytes(d, hn::LoadU(d, source + i), glow), d, destination + i);
    };
    size_t i = Sweep(hn::ScalableTag<uint32_t>(), 0, pixels, step);
    Sweep(hn::CappedTag<uint32_t, 4>(), i, pixels, step);
}

}  // namespace HWY_NAMESPACE
}  // namespace fx
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fx {

namespace {

// The rule doubles the byte and keeps the high half of its signed product
// with the level; for a level of 0..32767 that is the unsigned high half of
// the byte times 2 x level, and a level whose low 16 bits read as negative
// gives 0 (or below, packed to 0) for every byte. So: one factor per call.
uint16_t FactorOf(int32_t level) {
    int16_t low = int16_t(uint16_t(uint32_t(level)));
    return uint16_t(low < 0 ? 0 : low * 2);
}

}  // namespace

HWY_EXPORT(ScaleBrightnessKernel);
HWY_EXPORT(FadeToWhiteKernel);
HWY_EXPORT(LightenCrossFadeKernel);
HWY_EXPORT(InvertCopyKernel);
HWY_EXPORT(AddGlowPlaneKernel);

void ScaleBrightness(int32_t level, const Pixel* source, Pixel* destination) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(ScaleBrightnessKernel)(FactorOf(level), source, destination);
}

void FadeToWhite(int32_t level, const Pixel* source, Pixel* destination) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(FadeToWhiteKernel)(FactorOf(level), source, destination);
}

void LightenCrossFade(int32_t level, const Pixel* pictureA, const Pixel* pictureB, Pixel* destination) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(LightenCrossFadeKernel)(FactorOf(level), pictureA, pictureB, destination);
}

void InvertCopy(const Pixel* source, Pixel* destination) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(InvertCopyKernel)(source, destination);
}

void AddGlowPlane(int32_t level, const Pixel* source, Pixel* destination) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(AddGlowPlaneKernel)(level, source, destination);
}

}  // namespace fx
#endif  // HWY_ONCE
