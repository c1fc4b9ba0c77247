// The triangle fillers written step by step from their rules, in plain Fixed16: the fast
// fillers must give the same bytes.
#include <utility>

#include "core/screen.h"
#include "raster/fixed16_ops.h"
#include "raster/texture_layout.h"
#include "raster/triangle.h"

namespace raster {

namespace {

// The interpolated values, in this order: texture u and v, light-map nx and ny.
constexpr int kValues = 4;
using Values = Fixed16[kValues];

void GetValues(const SetupVertex& vertex, Values& a) {
    a[0] = vertex.u;
    a[1] = vertex.v;
    a[2] = vertex.nx;
    a[3] = vertex.ny;
}

// Per-row slopes of one edge.
struct EdgeSlopes {
    Fixed16 x = 0;
    Values a = {0, 0, 0, 0};
};

// Step 5: slopes of an edge from top to bottom; all zero when it is less than a row high.
EdgeSlopes SlopesOfEdge(const SetupVertex& top, const SetupVertex& bottom) {
    EdgeSlopes slopes;
    const Fixed16 dy = WrapSub(bottom.y, top.y);
    if (dy < kFixedOne) return slopes;
    slopes.x = FixedDiv(WrapSub(bottom.x, top.x), dy);
    Values aTop, aBottom;
    GetValues(top, aTop);
    GetValues(bottom, aBottom);
    for (int i = 0; i < kValues; ++i) slopes.a[i] = FixedDiv(WrapSub(aBottom[i], aTop[i]), dy);
    return slopes;
}

// Step 13 and its bump-mapped variant: the colour of one pixel from the span values.
Pixel AddThenSubtractSaturated(Pixel texel, Pixel add, Pixel sub) {
    Pixel colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t channel = int32_t((texel >> shift) & 0xFF) + int32_t((add >> shift) & 0xFF);
        if (channel > 255) channel = 255;
        channel -= int32_t((sub >> shift) & 0xFF);
        if (channel < 0) channel = 0;
        colour |= Pixel(channel) << shift;
    }
    return colour;
}

int32_t IndexOf(Fixed16 column, Fixed16 row) { return (FixedFloor(row) & 0xFF) * 256 + (FixedFloor(column) & 0xFF); }

Pixel PixelColour(const TriangleSetup& setup, bool bump, const Values& a) {
    const int32_t ti = IndexOf(a[0], a[1]);
    int32_t li = IndexOf(a[2], a[3]);
    if (bump) li = (li + raster::BumpSlopes(setup.texture)[ti]) & 0xFFFF;
    const Pixel* lightAdd = setup.lightMap;
    const Pixel* lightSub = setup.lightMap + raster::kLightPlaneWords;
    return AddThenSubtractSaturated(setup.texture[ti], lightAdd[li], lightSub[li]);
}

// Step 12: the span of one row, pixels floor(xl) + 1 to floor(xr), clipped to the target.
void DrawSpan(const TriangleSetup& setup, bool bump, int32_t row, Fixed16 xl, Fixed16 xr, const Values& aL,
              const Values& gradient) {
    const int32_t width = core::ScreenConfig.width;
    const int32_t left = FixedFloor(xl);
    const int32_t right = FixedFloor(xr);
    if (right == left || right < 0 || left + 1 >= width) return;
    Values span;
    for (int i = 0; i < kValues; ++i) span[i] = aL[i];
    int32_t first = left + 1;
    if (first < 0) {
        for (int i = 0; i < kValues; ++i) span[i] = WrapAdd(span[i], WrapMul(gradient[i], -first));
        first = 0;
    }
    const int32_t last = right > width - 1 ? width - 1 : right;
    if (last - first + 1 <= 0) return;
    Pixel* line =
        reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(setup.target) + int64_t(row) * core::ScreenConfig.pitch);
    for (int32_t x = first; x <= last; ++x) {
        for (int i = 0; i < kValues; ++i) span[i] = WrapAdd(span[i], gradient[i]);
        line[x] = PixelColour(setup, bump, span);
    }
}

// The left edge at the top of a part: x and the values at the whole column floor(xl), prestepped
// by pre along the plain slopes; then the slopes that step the values from row to row.
struct LeftEdge {
    Fixed16 x = 0;
    Values a = {0, 0, 0, 0};
    EdgeSlopes slopes;
    Values stepping = {0, 0, 0, 0};
};

LeftEdge StartLeftEdge(const SetupVertex& top, Fixed16 pre, const EdgeSlopes& slopes, const Values& gradient) {
    LeftEdge edge;
    edge.slopes = slopes;
    edge.x = WrapAdd(top.x, FixedMul(pre, slopes.x));
    Values aTop;
    GetValues(top, aTop);
    for (int i = 0; i < kValues; ++i) {
        edge.a[i] = WrapSub(WrapAdd(aTop[i], FixedMul(pre, slopes.a[i])), FixedMul(Frac16(edge.x), gradient[i]));
        edge.stepping[i] = WrapSub(slopes.a[i], FixedMul(Frac16(slopes.x), gradient[i]));
    }
    return edge;
}

void FillTriangleReference(TriangleSetup& setup, bool bump) {
    const int32_t width = core::ScreenConfig.width;
    const int32_t height = core::ScreenConfig.height;
    SetupVertex* vertex = setup.vertex;

    // 1. Horizontal rejection, in the order received.
    Fixed16 smallestX = vertex[0].x, largestX = vertex[0].x;
    for (int k = 1; k < 3; ++k) {
        if (vertex[k].x < smallestX) smallestX = vertex[k].x;
        if (vertex[k].x > largestX) largestX = vertex[k].x;
    }
    if (largestX < 0 || FixedFloor(smallestX) >= width) return;

    // 2. Sort by y: three compare-and-swap steps, swapping on equal y too.
    auto order = [](SetupVertex& first, SetupVertex& second) {
        if (first.y >= second.y) std::swap(first, second);
    };
    order(vertex[0], vertex[1]);
    order(vertex[0], vertex[2]);
    order(vertex[1], vertex[2]);
    const SetupVertex& v0 = vertex[0];
    const SetupVertex& v1 = vertex[1];
    const SetupVertex& v2 = vertex[2];

    // 3. Vertical rejection.
    if (v2.y < 0 || int64_t(v0.y) >= int64_t(height) * kFixedOne || FixedFloor(v2.y) - FixedFloor(v0.y) == 0) {
        return;
    }

    // 4. Row counts from the integer parts of y.
    const int32_t count1 = FixedFloor(v1.y) - FixedFloor(v0.y);
    const int32_t count2 = FixedFloor(v2.y) - FixedFloor(v1.y);

    // 5. Edge slopes.
    EdgeSlopes edge01 = SlopesOfEdge(v0, v1);
    const EdgeSlopes edge02 = SlopesOfEdge(v0, v2);
    const EdgeSlopes edge12 = SlopesOfEdge(v1, v2);

    // 6. Horizontal gradients from the width on the middle vertex's row; zero when that row is
    // narrower than a pixel.
    const Fixed16 dy01 = WrapSub(v1.y, v0.y);
    const Fixed16 middleWidth = WrapSub(WrapAdd(v0.x, FixedMul(dy01, edge02.x)), v1.x);
    Values gradient = {0, 0, 0, 0};
    if (middleWidth >= kFixedOne || middleWidth < -kFixedOne) {
        Values a0, a1;
        GetValues(v0, a0);
        GetValues(v1, a1);
        for (int i = 0; i < kValues; ++i) {
            gradient[i] = FixedDiv(WrapSub(WrapAdd(a0[i], FixedMul(dy01, edge02.a[i])), a1[i]), middleWidth);
        }
    }

    // 7. Flat upper part: edge 0-1 leans a 65536th of a pixel per row off the long edge.
    if (dy01 < kFixedOne) edge01.x = WrapAdd(edge02.x, v1.x >= v0.x ? 1 : -1);

    // 8. Sides: the long edge 0-2 is on the left when its x slope is the smaller one.
    const bool longEdgeLeft = edge02.x < edge01.x;

    // 9. Start of the upper part at row ceil(y0).
    int32_t row = WrapAdd(v0.y, 0xFFFF) >> 16;
    const Fixed16 pre = Frac16(WrapSub(0, v0.y));
    LeftEdge left = StartLeftEdge(v0, pre, longEdgeLeft ? edge02 : edge01, gradient);
    Fixed16 rightSlopeX = longEdgeLeft ? edge01.x : edge02.x;
    Fixed16 xr = WrapAdd(v0.x, FixedMul(pre, rightSlopeX));

    // 10. The row loop: false when the triangle ended at the bottom of the target.
    auto walkRows = [&](int32_t count) {
        for (int32_t k = 0; k < count; ++k, ++row) {
            if (row >= height) return false;
            if (row >= 0) DrawSpan(setup, bump, row, left.x, xr, left.a, gradient);
            const bool carry = Frac16(left.x) + Frac16(left.slopes.x) >= kFixedOne;
            left.x = WrapAdd(left.x, left.slopes.x);
            for (int i = 0; i < kValues; ++i) {
                if (carry) left.a[i] = WrapAdd(left.a[i], gradient[i]);
                left.a[i] = WrapAdd(left.a[i], left.stepping[i]);
            }
            xr = WrapAdd(xr, rightSlopeX);
        }
        return true;
    };
    if (!walkRows(count1) || count2 == 0) return;

    // 11. Start of the lower part: the edge that ended at vertex 1 restarts there.
    const Fixed16 pre1 = Frac16(WrapSub(0, v1.y));
    const Fixed16 x = WrapAdd(v1.x, FixedMul(pre1, edge12.x));
    if (longEdgeLeft) {
        xr = x;
        rightSlopeX = edge12.x;
    } else {
        left = StartLeftEdge(v1, pre1, edge12, gradient);
    }
    walkRows(count2);
}

}  // namespace

void FillLitTriangleReference(TriangleSetup& setup) { FillTriangleReference(setup, false); }

void FillBumpTriangleReference(TriangleSetup& setup) { FillTriangleReference(setup, true); }

}  // namespace raster
