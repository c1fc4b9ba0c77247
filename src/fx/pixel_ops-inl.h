// Per-byte pixel arithmetic on vectors of 32-bit pixels, for every Highway target.
//
// Included once per target from the kernels' sources (after hwy/highway.h, or
// through foreach_target.h). The kernels hold pixels in 32-bit lanes and see
// their bytes through a byte view of the same vector. HWY_SCALAR, the static
// level of a plain x86-64 build, holds one lane and has no byte view of a
// wider lane, so there each helper does the four bytes one by one.

// Include guard that flips once per target, as Highway's -inl headers do.
#if defined(MORVA_FX_PIXEL_OPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORVA_FX_PIXEL_OPS_INL_H_
#undef MORVA_FX_PIXEL_OPS_INL_H_
#else
#define MORVA_FX_PIXEL_OPS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace fx {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Calls op(d, i) for i = first, first + Lanes(d), ... as long as a whole
// vector fits before end; returns where it stopped. Kernels call it with
// narrower tags after the full one to finish a run.
template <class D, class Op>
HWY_INLINE size_t Sweep(D d, size_t first, size_t end, const Op& op) {
    const size_t n = hn::Lanes(d);
    size_t i = first;
    for (; i + n <= end; i += n) op(d, i);
    return i;
}

#if HWY_TARGET == HWY_SCALAR

template <class Rule>
HWY_INLINE uint32_t EachByte(uint32_t a, uint32_t b, Rule rule) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) result |= uint32_t(rule((a >> shift) & 255, (b >> shift) & 255)) << shift;
    return result;
}

// floor(byte x factor / 65536) for every byte.
template <class D>
HWY_INLINE hn::VFromD<D> ScaledBytes(D d, hn::VFromD<D> v, uint16_t factor) {
    return hn::Set(d, EachByte(hn::GetLane(v), 0, [factor](uint32_t t, uint32_t) { return t * factor >> 16; }));
}

// a + b for every byte, saturating at 255.
template <class D>
HWY_INLINE hn::VFromD<D> SaturatedAddBytes(D d, hn::VFromD<D> a, hn::VFromD<D> b) {
    return hn::Set(d, EachByte(hn::GetLane(a), hn::GetLane(b), [](uint32_t x, uint32_t y) {
                       return x + y > 255 ? 255 : x + y;
                   }));
}

// a - b for every byte, saturating at 0.
template <class D>
HWY_INLINE hn::VFromD<D> SaturatedSubBytes(D d, hn::VFromD<D> a, hn::VFromD<D> b) {
    return hn::Set(d, EachByte(hn::GetLane(a), hn::GetLane(b), [](uint32_t x, uint32_t y) {
                       return x > y ? x - y : 0;
                   }));
}

#else

// floor(byte x factor / 65536) for every byte, without shuffles: the even
// bytes alone in their 16-bit lanes give the high half of the product
// directly; the odd bytes, kept in the high byte of their lanes, give it
// shifted up by 8 bits with the low bits of the product below, which the
// last mask removes.
template <class D>
HWY_INLINE hn::VFromD<D> ScaledBytes(D d, hn::VFromD<D> v, uint16_t factor) {
    const hn::Repartition<uint16_t, D> d16;
    const auto words = hn::BitCast(d16, v);
    const auto f = hn::Set(d16, factor);
    const auto highBytes = hn::Set(d16, uint16_t(0xFF00));
    const auto even = hn::MulHigh(hn::And(words, hn::Set(d16, uint16_t(0x00FF))), f);
    const auto odd = hn::MulHigh(hn::And(words, highBytes), f);
    return hn::BitCast(d, hn::Or(hn::And(odd, highBytes), even));
}

template <class D>
HWY_INLINE hn::VFromD<D> SaturatedAddBytes(D d, hn::VFromD<D> a, hn::VFromD<D> b) {
    const hn::Repartition<uint8_t, D> d8;
    return hn::BitCast(d, hn::SaturatedAdd(hn::BitCast(d8, a), hn::BitCast(d8, b)));
}

template <class D>
HWY_INLINE hn::VFromD<D> SaturatedSubBytes(D d, hn::VFromD<D> a, hn::VFromD<D> b) {
    const hn::Repartition<uint8_t, D> d8;
    return hn::BitCast(d, hn::SaturatedSub(hn::BitCast(d8, a), hn::BitCast(d8, b)));
}

#endif

// floor(byte / 2) for every byte.
template <class D>
HWY_INLINE hn::VFromD<D> HalvedBytes(D d, hn::VFromD<D> v) {
    return hn::And(hn::ShiftRight<1>(v), hn::Set(d, 0x7F7F7F7Fu));
}

}  // namespace HWY_NAMESPACE
}  // namespace fx
HWY_AFTER_NAMESPACE();

#endif  // MORVA_FX_PIXEL_OPS_INL_H_
