// The filling rules of both triangle fillers, checked on the fast and the reference versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "raster_fixtures.h"

namespace {

using namespace rastertest;

// Each suite run gets one set of fillers, fast or reference, under a name that appears in the test
// name.
struct Implementation {
    const char* name;
    Filler lit;
    Filler bump;
};

class FillerRules : public ::testing::TestWithParam<Implementation> {
protected:
    // A small 64 x 48 screen, with identity maps so that each pixel spells out the whole parts of
    // u, v, nx and ny that were read.
    ScopedScreenGeometry geometry_{64, 48};
    Maps maps_ = IdentityMaps();
};

std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> values;
    for (int32_t i = first; i <= last; ++i) values.push_back(i);
    return values;
}

// For example, 10.2 to 11.0 gives floor 10 + 1 = 11 up to 11, one pixel. 10.7 to 10.9 gives 11 up
// to 10, none. -5.5 to 3.2 gives -5 to 3, cut to 0 to 3. 63.0 gives 64, past the last column.
TEST_P(FillerRules, SpanCoversFloorOfLeftPlusOneToFloorOfRight) {
    struct Case {
        double xl, xr;
        std::vector<int32_t> columns;
    } cases[] = {
        {10.0, 20.0, Range(11, 20)},  {10.7, 10.9, {}}, {10.2, 11.0, {11}}, {-5.5, 3.2, Range(0, 3)}, {-30.0, -0.5, {}},
        {50.0, 100.0, Range(51, 63)},  // ends at the last column of a 64-pixel row
        {62.5, 80.0, {63}},           {63.0, 80.0, {}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        raster::TriangleSetup setup = OneRowTriangle(7, c.xl, c.xr, {}, {}, maps_, canvas);
        GetParam().lit(setup);
        EXPECT_EQ(canvas.DrawnColumns(7), c.columns) << c.xl << " to " << c.xr;
        // No other row may be written either.
        const std::vector<int32_t> expectedRows = c.columns.empty() ? std::vector<int32_t>{} : std::vector<int32_t>{7};
        EXPECT_EQ(canvas.DrawnRows(), expectedRows) << c.xl << " to " << c.xr;
    }
}

TEST_P(FillerRules, ClippedSpanKeepsTheValuesOfTheUnclippedOne) {
    // The values differ from left to right, so the comparison below would catch values restarting
    // at the clipped edge.
    const SpanValues left{3.0, 100.25, 7.5, 200.0}, right{23.6, 80.0, 240.0, 190.0};
    Canvas clipped, whole;
    raster::TriangleSetup a = OneRowTriangle(5, -5.5, 3.2, left, right, maps_, clipped);
    // Moving both ends by 16 (-5.5 to 10.5, 3.2 to 19.2) puts clipped column 0 at whole column 16.
    raster::TriangleSetup b = OneRowTriangle(5, 10.5, 19.2, left, right, maps_, whole);  // 16 pixels further right
    GetParam().lit(a);
    GetParam().lit(b);
    ASSERT_EQ(clipped.DrawnColumns(5), Range(0, 3));
    ASSERT_EQ(whole.DrawnColumns(5), Range(11, 19));
    for (int32_t x = 0; x <= 3; ++x) EXPECT_EQ(clipped.At(x, 5), whole.At(x + 16, 5)) << "column " << x;
    // Neighbouring pixels differ, so the match above is not between constant spans.
    EXPECT_NE(whole.At(16, 5), whole.At(17, 5));
}

// In the third case, row 30 meets the triangle only at its vertex (12, 30), so by the span rule it
// draws nothing. In the fourth, row 40 lies on the flat top edge from x 10 to 40 and is drawn. The
// last two cases lie wholly left of column 0 or from column 64 onward.
TEST_P(FillerRules, RowsFromTheIntegerPartsOfY) {
    struct Case {
        std::array<raster::SetupVertex, 3> vertices;
        std::vector<int32_t> rows;
    } cases[] = {
        {{Vertex(5, 10.0), Vertex(30, 10.5), Vertex(20, 10.9)}, {}},
        {{Vertex(5, 9.5), Vertex(30, 9.75), Vertex(20, 10.2)}, {10}},
        {{Vertex(10, -20.0), Vertex(40, 5.0), Vertex(12, 30.0)}, Range(0, 29)},
        {{Vertex(10, 40.0), Vertex(40, 40.0), Vertex(12, 90.0)}, Range(40, 47)},  // ends at the last row
        {{Vertex(10, -9.0), Vertex(40, -5.0), Vertex(12, -0.5)}, {}},
        {{Vertex(10, 48.0), Vertex(40, 50.0), Vertex(12, 60.0)}, {}},
        {{Vertex(-10, 1.0), Vertex(-4, 5.0), Vertex(-0.01, 9.0)}, {}},  // largest x negative
        {{Vertex(64.0, 1.0), Vertex(90, 5.0), Vertex(70, 9.0)}, {}},    // smallest x at the width
    };
    for (const Case& c : cases) {
        Canvas canvas;
        raster::TriangleSetup setup = MakeSetup(c.vertices[0], c.vertices[1], c.vertices[2], maps_, canvas);
        GetParam().lit(setup);
        EXPECT_EQ(canvas.DrawnRows(), c.rows) << "from y " << c.vertices[0].y / 65536.0;
    }
}

TEST_P(FillerRules, VertexOrderDoesNotMatterForDistinctY) {
    const std::array<raster::SetupVertex, 3> triangles[] = {
        {Vertex(3.3, 2.1, 0, 0, 10, 20), Vertex(50.7, 9.8, 90, 3, 60, 25), Vertex(20.2, 40.6, 30, 70, 35, 90)},
        {Vertex(60.1, 0.5, 5, 5, 0, 0), Vertex(-8.2, 20.25, 250, 40, 255, 10), Vertex(70.9, 20.5, 100, 300, 128, 128)},
        {Vertex(10, -30.5, 1, 2, 3, 4), Vertex(11, 60.5, 200, 100, 50, 25), Vertex(12.5, 20.0, -40, 7, 9, 300)},
    };
    for (const auto& triangle : triangles) {
        Canvas first;
        raster::TriangleSetup setup = MakeSetup(triangle[0], triangle[1], triangle[2], maps_, first);
        GetParam().lit(setup);
        ASSERT_FALSE(first.DrawnRows().empty());
        std::array<int, 3> order = {0, 1, 2};
        // Starting from 0, 1, 2, next_permutation gives the other five orders, and each must give
        // identical pixels.
        while (std::next_permutation(order.begin(), order.end())) {
            Canvas other;
            setup = MakeSetup(triangle[order[0]], triangle[order[1]], triangle[order[2]], maps_, other);
            GetParam().lit(setup);
            EXPECT_EQ(other.pixels, first.pixels) << "order " << order[0] << order[1] << order[2];
        }
    }
}

// A triangle with the same values at every vertex reads one texel and one light entry everywhere.
TEST_P(FillerRules, CoordinatesRepeatModulo256) {
    // Coordinates wrap modulo 256 and fractions are floored: 300 gives 44, -1 and -0.5 give 255,
    // 256.99 gives 0. 1.5, 2.5, 3.5, 4.5 give bytes 1, 2, 3, 4. Pixel (12, 10) lies inside the
    // triangle.
    struct Case {
        SpanValues values;
        Pixel pixel;  // u | v << 8 | nx << 16 | ny << 24
    } cases[] = {
        {{300.0, 0.0, 0.0, 0.0}, 44},       {{-1.0, 0.0, 0.0, 0.0}, 255},        {{-0.5, 256.99, 0.0, 0.0}, 255},
        {{0.0, 300.0, 0.0, 0.0}, 44 << 8},  {{0.0, -1.0, 0.0, 0.0}, 255 << 8},   {{0.0, 0.0, 300.0, 0.0}, 44 << 16},
        {{0.0, 0.0, -1.0, 0.0}, 255 << 16}, {{0.0, 0.0, 0.0, 300.0}, 44u << 24}, {{0.0, 0.0, 0.0, -1.0}, 255u << 24},
        {{1.5, 2.5, 3.5, 4.5}, 0x04030201},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        const SpanValues& a = c.values;
        raster::TriangleSetup setup = MakeSetup(Vertex(2, 2, a.u, a.v, a.nx, a.ny), Vertex(40, 4, a.u, a.v, a.nx, a.ny),
                                                Vertex(10, 30, a.u, a.v, a.nx, a.ny), maps_, canvas);
        GetParam().lit(setup);
        EXPECT_EQ(canvas.At(12, 10), c.pixel) << a.u << " " << a.v << " " << a.nx << " " << a.ny;
    }
}

// Every texel and light entry holds the same word, so the sampled position does not matter. The
// default maps have zero slopes, so the bump filler must agree with the lit filler.
TEST_P(FillerRules, LightIsAddedThenSubtractedPerByteWithSaturation) {
    struct Case {
        Pixel texel, add, sub, pixel;
    } cases[] = {
        {0x000000C8, 0x00000064, 0x00000000, 0x000000FF},  // 200 + 100 stops at 255
        {0x00003200, 0x00000000, 0x00005000, 0x00000000},  // 50 - 80 stops at 0
        {0x00640000, 0x00C80000, 0x00640000, 0x009B0000},  // 100 + 200 = 255, then - 100
        {0xFF000000, 0x01000000, 0x00000000, 0xFF000000},  // the spare byte too
        {0x80808080, 0x01020304, 0x04030201, 0x7D7F8183},  // no byte borrows from its neighbour
    };
    for (const Case& c : cases) {
        Maps maps;
        std::fill(maps.texture.begin(), maps.texture.begin() + raster::kTextureWords, c.texel);
        std::fill(maps.lightAdd(), maps.lightAdd() + raster::kLightPlaneWords, c.add);
        std::fill(maps.lightSub(), maps.lightSub() + raster::kLightPlaneWords, c.sub);
        for (Filler fill : {GetParam().lit, GetParam().bump}) {
            Canvas canvas;
            raster::TriangleSetup setup = MakeSetup(Vertex(2, 2, 7, 9, 3, 4), Vertex(40, 4, 70, 20, 90, 5),
                                                    Vertex(10, 30, 8, 200, 9, 100), maps, canvas);
            fill(setup);
            EXPECT_EQ(canvas.At(12, 10), c.pixel) << std::hex << c.texel << " + " << c.add << " - " << c.sub;
        }
    }
}

TEST_P(FillerRules, BumpSlopeShiftsTheLightIndexModulo65536) {
    struct Case {
        uint32_t light;  // ny:nx of the triangle
        uint16_t slope;
        uint32_t read;  // the light index read
    } cases[] = {
        {0x12FF, 0x0001, 0x1300},                            // the column carries into the row
        {0xFFFF, 0x0001, 0x0000}, {0x1300, 0xFFFF, 0x12FF},  // minus one borrows from the row
        {0x1234, 0x0100, 0x1334},                            // one row down, same column
        {0x1234, 0x0000, 0x1234},
    };
    for (const Case& c : cases) {
        Maps maps = IdentityMaps();
        std::fill(maps.texture.begin(), maps.texture.begin() + raster::kTextureWords, 0);
        std::fill(maps.slopes(), maps.slopes() + raster::kTextureWords, c.slope);
        // Adding 0.5 keeps each value inside its whole number however it is interpolated. With
        // texel 0, the pixel is lightAdd[read] = read << 16.
        const double nx = (c.light & 0xFF) + 0.5, ny = (c.light >> 8) + 0.5;
        Canvas canvas;
        raster::TriangleSetup setup = MakeSetup(Vertex(2, 2, 7, 9, nx, ny), Vertex(40, 4, 70, 20, nx, ny),
                                                Vertex(10, 30, 8, 200, nx, ny), maps, canvas);
        GetParam().bump(setup);
        EXPECT_EQ(canvas.At(12, 10), c.read << 16) << std::hex << c.light << " + " << c.slope;
    }
}

TEST_P(FillerRules, SlopeIsReadAtTheSampledTexel) {
    // Slope word ti = ti, texel 0: the light index read is li + ti.
    Maps maps = IdentityMaps();
    // Texel and slope share an index, so the slope read shows which texel was sampled.
    for (uint32_t i = 0; i < raster::kTextureWords; ++i) {
        maps.texture[i] = 0;
        maps.slopes()[i] = uint16_t(i);
    }
    Canvas canvas;
    raster::TriangleSetup setup = MakeSetup(Vertex(2, 2, 7.5, 9.5, 3.5, 4.5), Vertex(40, 4, 7.5, 9.5, 3.5, 4.5),
                                            Vertex(10, 30, 7.5, 9.5, 3.5, 4.5), maps, canvas);
    GetParam().bump(setup);
    // u 7.5 and v 9.5 sample texel 7 | 9 << 8 = 0x0907, and nx 3.5 and ny 4.5 give light index
    // 0x0403, so the sum is read.
    EXPECT_EQ(canvas.At(12, 10), Pixel(0x0403 + 0x0907) << 16);
}

INSTANTIATE_TEST_SUITE_P(Fillers, FillerRules,
                         ::testing::Values(Implementation{"Fast", raster::FillLitTriangle, raster::FillBumpTriangle},
                                           Implementation{"Reference", raster::FillLitTriangleReference,
                                                          raster::FillBumpTriangleReference}),
                         [](const ::testing::TestParamInfo<Implementation>& info) { return info.param.name; });

}  // namespace
