// The show's triangle fillers: one setup and edge walk in plain Fixed16 (span values as packed
// 8.24 numbers), and the two pixel rules (light-mapped and bump-mapped) drawing whole spans,
// written once with Highway and run at the best level the CPU has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "raster/triangle.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <utility>

#include "engine3d/lightmap.h"
#include "fx/pixel_ops-inl.h"
#include "raster/fixed16_ops.h"
#include "raster/triangle.h"
#include "video/screen.h"

#ifndef MORVA_RASTER_SPAN_SOURCE_
#define MORVA_RASTER_SPAN_SOURCE_
namespace raster {
namespace {

// Span values travel as 8.24 numbers, lanes [u, v, nx, ny]: the Fixed16 value shifted left by 8.
// Only the low 24 bits of a Fixed16 value reach a pixel and every step is an addition modulo
// 2 to the 32, so the integer byte of each lane is exactly the one the Fixed16 value would give.
struct SpanValues {
    uint32_t lane[4] = {0, 0, 0, 0};
};

// What a span reads: the texture, its slope words (null for the light-mapped rule) and the light map.
struct SpanSource {
    const Pixel* texture;
    const uint16_t* slopes;
    const Pixel* lightAdd;
    const Pixel* lightSub;
};

}  // namespace
}  // namespace raster
#endif  // MORVA_RASTER_SPAN_SOURCE_

HWY_BEFORE_NAMESPACE();
namespace raster {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Fills count pixels from out; pixel j takes the values stepped j + 1 times by the gradient.
// Texel index (v:u) and light index (ny:nx) come from the integer bytes of the values; the
// colour is texel + lightAdd, then - lightSub, each byte saturating. The bump rule adds the
// texel's slope word to the light index, modulo 65536.
template <bool kBump>
HWY_INLINE void DrawSpan(const SpanSource& source, Pixel* out, size_t count, const SpanValues& values,
                         const SpanValues& gradient) {
    auto step = [&](auto d, size_t i) HWY_ATTR {
        const hn::RebindToSigned<decltype(d)> di;
        const auto steps = hn::Add(hn::Iota(d, 1), hn::Set(d, uint32_t(i)));
        auto integerByte = [&](int k) HWY_ATTR {
            const auto lane = hn::Add(hn::Set(d, values.lane[k]), hn::Mul(steps, hn::Set(d, gradient.lane[k])));
            return hn::ShiftRight<24>(lane);
        };
        const auto texel = hn::Or(hn::ShiftLeft<8>(integerByte(1)), integerByte(0));
        auto light = hn::Or(hn::ShiftLeft<8>(integerByte(3)), integerByte(2));
        if constexpr (kBump) {
            // Slope words two to a 32-bit word, the even one in the low half.
            const auto pair = hn::GatherIndex(d, reinterpret_cast<const uint32_t*>(source.slopes),
                                              hn::BitCast(di, hn::ShiftRight<1>(texel)));
            const auto oddTexel = hn::Eq(hn::And(texel, hn::Set(d, 1u)), hn::Set(d, 1u));
            const auto slope = hn::IfThenElse(oddTexel, hn::ShiftRight<16>(pair), pair);
            light = hn::And(hn::Add(light, slope), hn::Set(d, 0xFFFFu));
        }
        const auto colour = fx::HWY_NAMESPACE::SaturatedAddBytes(
            d, hn::GatherIndex(d, source.texture, hn::BitCast(di, texel)),
            hn::GatherIndex(d, source.lightAdd, hn::BitCast(di, light)));
        hn::StoreU(fx::HWY_NAMESPACE::SaturatedSubBytes(d, colour,
                                                        hn::GatherIndex(d, source.lightSub, hn::BitCast(di, light))),
                   d, out + i);
    };
    size_t i = fx::HWY_NAMESPACE::Sweep(hn::ScalableTag<uint32_t>(), 0, count, step);
    fx::HWY_NAMESPACE::Sweep(hn::CappedTag<uint32_t, 1>(), i, count, step);
}

void DrawLitSpan(const SpanSource& source, Pixel* out, size_t count, const SpanValues& values,
                 const SpanValues& gradient) {
    DrawSpan<false>(source, out, count, values, gradient);
}

void DrawBumpSpan(const SpanSource& source, Pixel* out, size_t count, const SpanValues& values,
                  const SpanValues& gradient) {
    DrawSpan<true>(source, out, count, values, gradient);
}

}  // namespace HWY_NAMESPACE
}  // namespace raster
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace raster {

namespace {

HWY_EXPORT(DrawLitSpan);
HWY_EXPORT(DrawBumpSpan);

SpanValues Packed(const Fixed16 (&a)[4]) {
    SpanValues values;
    for (int i = 0; i < 4; ++i) values.lane[i] = uint32_t(a[i]) << 8;
    return values;
}

// a + factor x step, lane by lane, modulo 2 to the 32.
SpanValues AddMultiple(SpanValues a, const SpanValues& step, uint32_t factor) {
    for (int i = 0; i < 4; ++i) a.lane[i] += step.lane[i] * factor;
    return a;
}

// The pixel rules: the span kernel of this CPU's level and what it reads.
struct LitSpan {
    SpanSource source;
    void operator()(Pixel* out, int32_t count, const SpanValues& values, const SpanValues& gradient) const {
        HWY_DYNAMIC_DISPATCH(DrawLitSpan)(source, out, size_t(count), values, gradient);
    }
};

struct BumpSpan {
    SpanSource source;
    void operator()(Pixel* out, int32_t count, const SpanValues& values, const SpanValues& gradient) const {
        HWY_DYNAMIC_DISPATCH(DrawBumpSpan)(source, out, size_t(count), values, gradient);
    }
};

// Per-row slopes of one edge, in Fixed16 (prestepping multiplies them, so all 32 bits count).
struct Edge {
    Fixed16 x = 0;
    Fixed16 a[4] = {0, 0, 0, 0};
};

Edge SlopesOfEdge(const SetupVertex& top, const SetupVertex& bottom, bool withValues) {
    Edge edge;
    const Fixed16 dy = WrapSub(bottom.y, top.y);
    if (dy < kFixedOne) return edge;
    edge.x = FixedDiv(WrapSub(bottom.x, top.x), dy);
    if (withValues) {
        edge.a[0] = FixedDiv(WrapSub(bottom.u, top.u), dy);
        edge.a[1] = FixedDiv(WrapSub(bottom.v, top.v), dy);
        edge.a[2] = FixedDiv(WrapSub(bottom.nx, top.nx), dy);
        edge.a[3] = FixedDiv(WrapSub(bottom.ny, top.ny), dy);
    }
    return edge;
}

// The walking state: the left edge (x, values at column floor(x), slopes) and the right x.
struct Walk {
    Fixed16 xl, slopeL, xr, slopeR;
    SpanValues a, stepping, steppingCarry, gradient;

    // The left edge from a vertex, prestepped by pre along the edge's plain slopes, the values
    // moved back to the whole column; then the slopes that step them from row to row.
    void StartLeft(const SetupVertex& top, Fixed16 pre, const Edge& edge, const Fixed16 (&grad)[4]) {
        xl = WrapAdd(top.x, FixedMul(pre, edge.x));
        slopeL = edge.x;
        const Fixed16 top4[4] = {top.u, top.v, top.nx, top.ny};
        Fixed16 start[4], step[4];
        for (int i = 0; i < 4; ++i) {
            start[i] = WrapSub(WrapAdd(top4[i], FixedMul(pre, edge.a[i])), FixedMul(Frac16(xl), grad[i]));
            step[i] = WrapSub(edge.a[i], FixedMul(Frac16(edge.x), grad[i]));
        }
        a = Packed(start);
        stepping = Packed(step);
        steppingCarry = AddMultiple(stepping, gradient, 1);
    }

    // count rows at once, as many single steps would do them (used for rows above the target).
    void Skip(int32_t count) {
        const uint64_t carries = (uint64_t(Frac16(xl)) + uint64_t(count) * uint32_t(Frac16(slopeL))) >> 16;
        xl = WrapAdd(xl, WrapMul(slopeL, count));
        xr = WrapAdd(xr, WrapMul(slopeR, count));
        a = AddMultiple(AddMultiple(a, gradient, uint32_t(carries)), stepping, uint32_t(count));
    }

    void Step() {
        const bool carry = Frac16(xl) + Frac16(slopeL) >= kFixedOne;
        xl = WrapAdd(xl, slopeL);
        xr = WrapAdd(xr, slopeR);
        a = AddMultiple(a, carry ? steppingCarry : stepping, 1);
    }
};

// Rows row .. row + count - 1; false when the triangle ended at the bottom of the target.
template <class SpanRule>
bool WalkRows(Walk& walk, int32_t& row, int32_t count, const SpanRule& span) {
    const int32_t width = video::ScreenConfig.width;
    const int32_t height = video::ScreenConfig.height;
    if (row < 0 && count > 0) {
        const int32_t hidden = count < -row ? count : -row;
        walk.Skip(hidden);
        row += hidden;
        count -= hidden;
    }
    for (; count > 0; --count, ++row, walk.Step()) {
        if (row >= height) return false;
        const int32_t left = FixedFloor(walk.xl);
        const int32_t right = FixedFloor(walk.xr);
        if (right == left || right < 0 || left + 1 >= width) continue;
        int32_t first = left + 1;
        SpanValues values = walk.a;
        if (first < 0) {
            values = AddMultiple(values, walk.gradient, uint32_t(-first));
            first = 0;
        }
        const int32_t last = right > width - 1 ? width - 1 : right;
        if (last < first) continue;
        Pixel* line = reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(span.target) +
                                               int64_t(row) * video::ScreenConfig.pitch);
        span.rule(line + first, last - first + 1, values, walk.gradient);
    }
    return true;
}

template <class Rule>
struct SpanTarget {
    Pixel* target;
    Rule rule;
};

template <class Rule>
void FillTriangle(TriangleSetup& setup, const Rule& rule) {
    const int32_t width = video::ScreenConfig.width;
    const int32_t height = video::ScreenConfig.height;
    SetupVertex* vertex = setup.vertex;

    // Horizontal rejection, in the order received.
    const Fixed16 smallestX = std::min({vertex[0].x, vertex[1].x, vertex[2].x});
    const Fixed16 largestX = std::max({vertex[0].x, vertex[1].x, vertex[2].x});
    if (largestX < 0 || FixedFloor(smallestX) >= width) return;

    // Sort by y, swapping on equal y too.
    if (vertex[0].y >= vertex[1].y) std::swap(vertex[0], vertex[1]);
    if (vertex[0].y >= vertex[2].y) std::swap(vertex[0], vertex[2]);
    if (vertex[1].y >= vertex[2].y) std::swap(vertex[1], vertex[2]);
    const SetupVertex& v0 = vertex[0];
    const SetupVertex& v1 = vertex[1];
    const SetupVertex& v2 = vertex[2];
    if (v2.y < 0 || int64_t(v0.y) >= int64_t(height) * kFixedOne || FixedFloor(v2.y) == FixedFloor(v0.y)) return;
    const int32_t count1 = FixedFloor(v1.y) - FixedFloor(v0.y);
    const int32_t count2 = FixedFloor(v2.y) - FixedFloor(v1.y);

    // Gradients across the middle row (zero when it is narrower than a pixel).
    const Edge edge02 = SlopesOfEdge(v0, v2, true);
    const Fixed16 dy01 = WrapSub(v1.y, v0.y);
    const Fixed16 middleWidth = WrapSub(WrapAdd(v0.x, FixedMul(dy01, edge02.x)), v1.x);
    Fixed16 grad[4] = {0, 0, 0, 0};
    if (middleWidth >= kFixedOne || middleWidth < -kFixedOne) {
        const Fixed16 a0[4] = {v0.u, v0.v, v0.nx, v0.ny};
        const Fixed16 a1[4] = {v1.u, v1.v, v1.nx, v1.ny};
        for (int i = 0; i < 4; ++i) {
            grad[i] = FixedDiv(WrapSub(WrapAdd(a0[i], FixedMul(dy01, edge02.a[i])), a1[i]), middleWidth);
        }
    }

    // Sides; the short edges' values are needed only where the left edge runs along them.
    Edge edge01 = SlopesOfEdge(v0, v1, false);
    if (dy01 < kFixedOne) edge01.x = WrapAdd(edge02.x, v1.x >= v0.x ? 1 : -1);
    const bool longEdgeLeft = edge02.x < edge01.x;
    if (!longEdgeLeft && count1 > 0) {
        const Fixed16 slopeX = edge01.x;  // as leaned above
        edge01 = SlopesOfEdge(v0, v1, true);
        edge01.x = slopeX;
    }

    Walk walk;
    walk.gradient = Packed(grad);
    int32_t row = WrapAdd(v0.y, 0xFFFF) >> 16;
    const Fixed16 pre = Frac16(WrapSub(0, v0.y));
    walk.StartLeft(v0, pre, longEdgeLeft ? edge02 : edge01, grad);
    walk.slopeR = longEdgeLeft ? edge01.x : edge02.x;
    walk.xr = WrapAdd(v0.x, FixedMul(pre, walk.slopeR));

    const SpanTarget<Rule> span{setup.target, rule};
    if (!WalkRows(walk, row, count1, span) || count2 == 0) return;

    // The lower part: the edge that ended at vertex 1 restarts there.
    const Edge edge12 = SlopesOfEdge(v1, v2, !longEdgeLeft);
    const Fixed16 pre1 = Frac16(WrapSub(0, v1.y));
    if (longEdgeLeft) {
        walk.xr = WrapAdd(v1.x, FixedMul(pre1, edge12.x));
        walk.slopeR = edge12.x;
    } else {
        walk.StartLeft(v1, pre1, edge12, grad);
    }
    WalkRows(walk, row, count2, span);
}

}  // namespace

void FillLitTriangle(TriangleSetup& setup) {
    const LitSpan rule{{setup.texture, nullptr, setup.lightMap, setup.lightMap + engine3d::kLightPlaneWords}};
    FillTriangle(setup, rule);
}

void FillBumpTriangle(TriangleSetup& setup) {
    const BumpSpan rule{{setup.texture, engine3d::BumpSlopes(setup.texture), setup.lightMap,
                         setup.lightMap + engine3d::kLightPlaneWords}};
    FillTriangle(setup, rule);
}

}  // namespace raster
#endif  // HWY_ONCE
