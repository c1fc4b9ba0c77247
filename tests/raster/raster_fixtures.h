// Targets, maps and triangles shared by the filler tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/screen.h"
#include "engine3d/lightmap.h"
#include "raster/triangle.h"
#include "support/scoped_state.h"

namespace rastertest {

using Filler = void (*)(raster::TriangleSetup&);
using testsupport::ScopedScreenGeometry;

inline Fixed16 Fixed(double value) { return Fixed16(std::lround(value * 65536.0)); }

inline raster::SetupVertex Vertex(double x, double y, double u = 0, double v = 0, double nx = 0, double ny = 0) {
    return {Fixed(x), Fixed(y), Fixed(u), Fixed(v), Fixed(nx), Fixed(ny)};
}

// A target of ScreenConfig geometry (height rows of pitch bytes), filled with a word no filler draws
// in these tests.
constexpr Pixel kUntouched = 0xEEEEEEEE;
struct Canvas {
    std::vector<Pixel> pixels;
    Canvas() : pixels(size_t(core::ScreenConfig.height) * core::ScreenConfig.pitch / 4, kUntouched) {}
    Pixel At(int32_t x, int32_t y) const { return pixels[size_t(y) * core::ScreenConfig.pitch / 4 + x]; }
    // Columns of a row that were written, in order.
    std::vector<int32_t> DrawnColumns(int32_t y) const {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < core::ScreenConfig.pitch / 4; ++x) {
            if (At(x, y) != kUntouched) columns.push_back(x);
        }
        return columns;
    }
    std::vector<int32_t> DrawnRows() const {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < core::ScreenConfig.height; ++y) {
            if (!DrawnColumns(y).empty()) rows.push_back(y);
        }
        return rows;
    }
};

// A bump texture and a light map.
struct Maps {
    std::vector<Pixel> texture = std::vector<Pixel>(raster::kBumpTextureBytes / 4, 0);
    std::vector<Pixel> light = std::vector<Pixel>(raster::kLightMapBytes / 4, 0);
    Pixel* lightAdd() { return light.data(); }
    Pixel* lightSub() { return light.data() + raster::kLightPlaneWords; }
    uint16_t* slopes() { return raster::BumpSlopes(texture.data()); }
};

// Maps whose pixels tell what was read: the texel at index ti is ti (bytes 0 and 1: the integer
// parts of u and v), the lightAdd entry at li is li << 16 (bytes 2 and 3: nx and ny), nothing is
// subtracted, the slopes are 0. So a pixel is u | v << 8 | nx << 16 | ny << 24.
inline Maps IdentityMaps() {
    Maps maps;
    for (uint32_t i = 0; i < raster::kTextureWords; ++i) {
        maps.texture[i] = i;
        maps.lightAdd()[i] = i << 16;
    }
    return maps;
}

inline raster::TriangleSetup MakeSetup(const raster::SetupVertex& a, const raster::SetupVertex& b,
                                       const raster::SetupVertex& c, Maps& maps, Canvas& canvas) {
    return {{a, b, c}, maps.texture.data(), maps.light.data(), canvas.pixels.data()};
}

// A triangle whose one drawn row is `row` (a whole number), with xl and xr there and the values
// going from `left` at xl to `right` at xr.
struct SpanValues {
    double u, v, nx, ny;
};
inline raster::TriangleSetup OneRowTriangle(int32_t row, double xl, double xr, SpanValues left, SpanValues right,
                                            Maps& maps, Canvas& canvas) {
    return MakeSetup(Vertex(xr, row, right.u, right.v, right.nx, right.ny),
                     Vertex(xl, row, left.u, left.v, left.nx, left.ny),
                     Vertex(xl, row + 1, left.u, left.v, left.nx, left.ny), maps, canvas);
}

}  // namespace rastertest
