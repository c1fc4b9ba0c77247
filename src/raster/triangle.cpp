// The show's triangle fillers: one setup and edge walk, span values as packed 8.24 numbers in
// SSE2 lanes, and two pixel rules (light-mapped and bump-mapped) with saturating byte arithmetic.
#include "raster/triangle.h"

#include <emmintrin.h>

#include <algorithm>
#include <utility>

#include "raster/texture_layout.h"
#include "raster/fixed16_ops.h"
#include "core/screen.h"

namespace raster {

namespace {

// Span values travel as 8.24 numbers, lanes [u, v, nx, ny]: the Fixed16 value shifted left by 8.
// Only the low 24 bits of a Fixed16 value reach a pixel and every step is an addition modulo
// 2 to the 32, so the integer byte of each lane is exactly the one the Fixed16 value would give.
__m128i Packed(const Fixed16 (&a)[4]) { return _mm_slli_epi32(_mm_setr_epi32(a[0], a[1], a[2], a[3]), 8); }

// lanes + factor x step, lane by lane, modulo 2 to the 32 (SSE2 has no 32-bit multiply).
__m128i AddMultiple(__m128i lanes, __m128i step, uint32_t factor) {
    alignas(16) uint32_t a[4], s[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), lanes);
    _mm_store_si128(reinterpret_cast<__m128i*>(s), step);
    for (int i = 0; i < 4; ++i) a[i] += s[i] * factor;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(a));
}

// The integer bytes of the four lanes as one word: texel index (v:u) low, light index (ny:nx) high.
inline uint32_t IndexPair(__m128i values) {
    __m128i bytes = _mm_srli_epi32(values, 24);
    bytes = _mm_packs_epi32(bytes, bytes);
    bytes = _mm_packus_epi16(bytes, bytes);
    return uint32_t(_mm_cvtsi128_si32(bytes));
}

// texel + add, then - sub, each byte saturating.
inline Pixel LightTexel(Pixel texel, Pixel add, Pixel sub) {
    __m128i colour = _mm_adds_epu8(_mm_cvtsi32_si128(int32_t(texel)), _mm_cvtsi32_si128(int32_t(add)));
    colour = _mm_subs_epu8(colour, _mm_cvtsi32_si128(int32_t(sub)));
    return Pixel(_mm_cvtsi128_si32(colour));
}

// Pixel rules: fill count pixels from out, the values stepped by the gradient before each pixel.
struct LitSpan {
    const Pixel* texture;
    const Pixel* lightAdd;
    const Pixel* lightSub;

    void operator()(Pixel* out, int32_t count, __m128i values, __m128i gradient) const {
        for (Pixel* end = out + count; out != end; ++out) {
            values = _mm_add_epi32(values, gradient);
            const uint32_t index = IndexPair(values);
            const uint32_t light = index >> 16;
            *out = LightTexel(texture[index & 0xFFFF], lightAdd[light], lightSub[light]);
        }
    }
};

struct BumpSpan {
    const Pixel* texture;
    const uint16_t* slopes;
    const Pixel* lightAdd;
    const Pixel* lightSub;

    void operator()(Pixel* out, int32_t count, __m128i values, __m128i gradient) const {
        for (Pixel* end = out + count; out != end; ++out) {
            values = _mm_add_epi32(values, gradient);
            const uint32_t index = IndexPair(values);
            const uint32_t texel = index & 0xFFFF;
            const uint32_t light = ((index >> 16) + slopes[texel]) & 0xFFFF;
            *out = LightTexel(texture[texel], lightAdd[light], lightSub[light]);
        }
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
    __m128i a, stepping, steppingCarry, gradient;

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
        steppingCarry = _mm_add_epi32(stepping, gradient);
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
        a = _mm_add_epi32(a, carry ? steppingCarry : stepping);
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
        __m128i values = walk.a;
        if (first < 0) {
            values = AddMultiple(values, walk.gradient, uint32_t(-first));
            first = 0;
        }
        const int32_t last = right > width - 1 ? width - 1 : right;
        if (last < first) continue;
        Pixel* line = reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(span.target) +
                                               int64_t(row) * core::ScreenConfig.pitch);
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
    const LitSpan rule{setup.texture, setup.lightMap, setup.lightMap + raster::kLightPlaneWords};
    FillTriangle(setup, rule);
}

void FillBumpTriangle(TriangleSetup& setup) {
    const BumpSpan rule{setup.texture, raster::BumpSlopes(setup.texture), setup.lightMap,
                        setup.lightMap + raster::kLightPlaneWords};
    FillTriangle(setup, rule);
}

}  // namespace raster
