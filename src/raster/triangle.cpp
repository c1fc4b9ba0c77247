// The show's triangle fillers: one setup and edge walk in plain Fixed16 (span values as packed
// 8.24 numbers), and the two pixel rules (light-mapped and bump-mapped) drawing whole spans,
// written once with Highway and run at the best level the CPU has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "raster/triangle.cpp"
#include "raster/triangle.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <utility>

#include "core/pixel_ops-inl.h"
#include "core/screen.h"
#include "raster/fixed16_ops.h"
#include "raster/texture_layout.h"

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

// Fills count pixels from out, the values stepped by the gradient before each pixel. Texel
// index (v:u) and light index (ny:nx) are the integer bytes of the values; the colour is
// texel + lightAdd, then - lightSub, each byte saturating, on one pixel's bytes at a time.
// The bump rule adds the texel's slope word to the light index, modulo 65536. Spans are
// short and every pixel needs three or four table reads, so they go pixel by pixel, the
// four values in one vector where the level has 128-bit vectors.
template <bool kBump>
HWY_INLINE void DrawSpan(const SpanSource& source, Pixel* out, size_t count, const SpanValues& values,
                         const SpanValues& gradient) {
    const hn::CappedTag<uint32_t, 1> d;
    auto draw = [&](size_t j, uint32_t indexPair) HWY_ATTR {
        const uint32_t texel = indexPair & 0xFFFF;
        uint32_t light = indexPair >> 16;
        if constexpr (kBump) light = (light + source.slopes[texel]) & 0xFFFF;
        const auto colour = core::HWY_NAMESPACE::SaturatedAddBytes(d, hn::Set(d, source.texture[texel]),
                                                                   hn::Set(d, source.lightAdd[light]));
        out[j] = hn::GetLane(core::HWY_NAMESPACE::SaturatedSubBytes(d, colour, hn::Set(d, source.lightSub[light])));
    };
#if HWY_TARGET == HWY_SCALAR
    SpanValues lanes = values;
    for (size_t j = 0; j < count; ++j) {
        for (int k = 0; k < 4; ++k) lanes.lane[k] += gradient.lane[k];
        draw(j, lanes.lane[3] >> 24 << 24 | lanes.lane[2] >> 24 << 16 | lanes.lane[1] >> 24 << 8 | lanes.lane[0] >> 24);
    }
#else
    const hn::Full128<uint32_t> d4;
    const hn::Repartition<uint8_t, decltype(d4)> bytes;
    // The integer bytes (the top byte of each lane) into the first lane: u, v, nx, ny.
    alignas(16) static constexpr uint8_t kIntegerBytes[16] = {3, 7, 11, 15, 3, 7, 11, 15, 3, 7, 11, 15, 3, 7, 11, 15};
    const auto pick = hn::Load(bytes, kIntegerBytes);
    auto lanes = hn::LoadU(d4, values.lane);
    const auto step = hn::LoadU(d4, gradient.lane);
    for (size_t j = 0; j < count; ++j) {
        lanes = hn::Add(lanes, step);
        draw(j, hn::GetLane(hn::BitCast(d4, hn::TableLookupBytes(hn::BitCast(bytes, lanes), pick))));
    }
#endif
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
    const int32_t width = core::ScreenConfig.width;
    const int32_t height = core::ScreenConfig.height;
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
        Pixel* line =
            reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(span.target) + int64_t(row) * core::ScreenConfig.pitch);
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
    const int32_t width = core::ScreenConfig.width;
    const int32_t height = core::ScreenConfig.height;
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
    const LitSpan rule{{setup.texture, nullptr, setup.lightMap, setup.lightMap + raster::kLightPlaneWords}};
    FillTriangle(setup, rule);
}

void FillBumpTriangle(TriangleSetup& setup) {
    const BumpSpan rule{
        {setup.texture, raster::BumpSlopes(setup.texture), setup.lightMap, setup.lightMap + raster::kLightPlaneWords}};
    FillTriangle(setup, rule);
}

}  // namespace raster
#endif  // HWY_ONCE
