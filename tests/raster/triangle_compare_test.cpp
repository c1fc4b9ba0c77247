// The fast fillers, at each SIMD level, against their reference twins on many random triangles: identical frames.
#include <gtest/gtest.h>

#include <cstring>

#include "raster_fixtures.h"
#include "support/simd_levels.h"

namespace {

using namespace rastertest;

// Random triangles of every kind the fillers meet or must survive.
class TriangleSource {
public:
    // A seeded mt19937 makes every run draw the same triangles, so a failure can be repeated.
    explicit TriangleSource(uint32_t seed) : random_(seed) {}

    raster::TriangleSetup Next(Maps& maps, Canvas& canvas) {
        raster::TriangleSetup setup{{}, maps.texture.data(), maps.light.data(), canvas.pixels.data()};
        // Kind 0 is tiny, kinds 1 to 3 (three in ten) small, 4 and 5 medium, 6 larger than the
        // screen, 7 and 8 placed anywhere, and 9 degenerate. Size is used only for kinds 0 to 6.
        const int kind = Pick(0, 9);
        const double width = core::ScreenConfig.width, height = core::ScreenConfig.height;
        // Centres reach 20% past each edge, so many triangles are clipped on one side or more.
        double cx = Real(-0.2 * width, 1.2 * width), cy = Real(-0.2 * height, 1.2 * height);
        double size = 0;
        switch (kind) {
            case 0:
                size = Real(0, 1.5);
                break;  // tiny, often no pixel at all
            case 1:
            case 2:
            case 3:
                size = Real(1, 12);
                break;  // the bulk of a scene
            case 4:
            case 5:
                size = Real(10, 80);
                break;
            case 6:
                size = Real(100, 3 * width);
                break;  // larger than the screen
            default:
                break;
        }
        for (raster::SetupVertex& vertex : setup.vertex) {
            if (kind == 7) {  // anywhere in the Fixed16 range
                vertex.x = Fixed16(random_());
                vertex.y = Fixed16(random_());
            } else if (kind == 8) {  // far outside but within reach of the screen's rows
                vertex.x = Fixed(Real(-30000, 30000));
                vertex.y = Fixed(Real(-30000, 30000));
            } else {
                vertex.x = Fixed(cx + Real(-size, size));
                vertex.y = Fixed(cy + Real(-size, size));
            }
            // A spread of 40 gives gentle texture gradients. A spread of 3000 wraps u and v past
            // 256 many times across one triangle.
            const double spread = Pick(0, 1) ? 40.0 : 3000.0;
            vertex.u = Fixed(Real(-spread, spread));
            vertex.v = Fixed(Real(-spread, spread));
            vertex.nx = Fixed(Real(0, 256));
            vertex.ny = Fixed(Real(0, 256));
        }
        // Degenerate rewrites only x and y, so the random u, v, nx and ny stay.
        if (kind == 9) Degenerate(setup);
        return setup;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

    // Shared coordinates, collinear points, whole and half-pixel positions, narrow middle rows.
    void Degenerate(raster::TriangleSetup& setup) {
        raster::SetupVertex* v = setup.vertex;
        for (raster::SetupVertex& vertex : setup.vertex) {
            // Half-pixel steps from -2.5 to 35, so coordinates often meet exactly and fall on
            // whole or half pixels.
            vertex.x = Fixed(Pick(-5, 70) * 0.5);
            vertex.y = Fixed(Pick(-5, 70) * 0.5);
        }
        switch (Pick(0, 4)) {
            case 0:
                v[1].y = v[0].y;
                break;
            case 1:
                v[2].y = v[1].y = v[0].y;
                break;
            case 2:
                v[1].x = v[0].x;
                v[2].x = v[0].x;
                break;
            case 3:  // collinear
                // v2 = v0 + 2 (v1 - v0); for example, v0 (1, 1) and v1 (3, 2) give v2 (5, 3).
                v[2].x = v[0].x + (v[1].x - v[0].x) * 2;
                v[2].y = v[0].y + (v[1].y - v[0].y) * 2;
                break;
            default:
                v[1] = v[0];
                break;
        }
    }

    std::mt19937 random_;
};

// The same seed fills the maps as drives the triangle source. ANDing two random words sets each
// bit with a chance of one in four.
Maps RandomMaps(uint32_t seed) {
    std::mt19937 random(seed);
    Maps maps;
    for (Pixel& word : maps.texture) word = random();
    for (Pixel& word : maps.light) word = random() & random();  // mostly small light steps
    return maps;
}

// Draws the same triangles with both fillers, a batch per frame, and compares the frames. On a
// difference it names the first triangle of the batch that differs.
void ExpectSameFrames(Filler fast, Filler reference, uint32_t seed, int batches, int perBatch) {
    // Both frames keep every batch drawn so far. A batch that differs ends the function, so each
    // batch starts from equal frames.
    Maps maps = RandomMaps(seed);
    TriangleSource source(seed);
    Canvas fastFrame, referenceFrame;
    for (int batch = 0; batch < batches; ++batch) {
        std::vector<raster::TriangleSetup> triangles;
        // Setups are built against fastFrame; the reference copies are pointed at referenceFrame
        // further down.
        for (int k = 0; k < perBatch; ++k) triangles.push_back(source.Next(maps, fastFrame));
        // Each filler gets its own copy, because it takes the setup by non-const reference.
        for (raster::TriangleSetup setup : triangles) fast(setup);
        for (raster::TriangleSetup setup : triangles) {
            setup.target = referenceFrame.pixels.data();
            reference(setup);
        }
        if (fastFrame.pixels == referenceFrame.pixels) continue;
        for (const raster::TriangleSetup& triangle : triangles) {
            // On a mismatch, each triangle is drawn alone on fresh canvases to find one that
            // differs by itself.
            Canvas a, b;
            raster::TriangleSetup one = triangle, two = triangle;
            one.target = a.pixels.data();
            two.target = b.pixels.data();
            fast(one);
            reference(two);
            if (a.pixels == b.pixels) continue;
            const raster::SetupVertex* v = triangle.vertex;
            // The coordinates print as raw Fixed16 words, which are 16.16 values, so the triangle
            // can be rebuilt exactly.
            ADD_FAILURE() << "batch " << batch << ": triangle (" << v[0].x << "," << v[0].y << ") (" << v[1].x << ","
                          << v[1].y << ") (" << v[2].x << "," << v[2].y << ") u " << v[0].u << " " << v[1].u << " "
                          << v[2].u;
            return;
        }
        // The batch differs, yet every triangle matches when drawn alone, so the difference comes
        // only from how the batch's triangles draw over one another.
        FAIL() << "batch " << batch << " differs only as a whole";
    }
}

struct Geometry {
    int32_t width, height;
};

class FastMatchesReference : public ::testing::TestWithParam<Geometry> {};

TEST_P(FastMatchesReference, LitFiller) {
    // The lambda runs once per SIMD level, and the geometry is restored at the end of each run.
    testsupport::AtEachSimdLevel([&] {
        ScopedScreenGeometry geometry(GetParam().width, GetParam().height);
        // Seed 1, 100 batches of 40: 4000 triangles per level and geometry.
        ExpectSameFrames(raster::FillLitTriangle, raster::FillLitTriangleReference, 1, 100, 40);
    });
}

TEST_P(FastMatchesReference, BumpFiller) {
    testsupport::AtEachSimdLevel([&] {
        ScopedScreenGeometry geometry(GetParam().width, GetParam().height);
        ExpectSameFrames(raster::FillBumpTriangle, raster::FillBumpTriangleReference, 2, 100, 40);
    });
}

// 97 is not a multiple of 2, 4, 8 or 16, so rows end partway through any such block of pixels.
INSTANTIATE_TEST_SUITE_P(Screens, FastMatchesReference, ::testing::Values(Geometry{640, 480}, Geometry{97, 61}),
                         [](const ::testing::TestParamInfo<Geometry>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Rows longer than the width: the fillers step by the pitch and leave the rest of each row alone.
TEST(FastMatchesReferenceOnPitch, RowsWiderThanTheScreen) {
    testsupport::AtEachSimdLevel([&] {
        ScopedScreenGeometry geometry(90, 50);
        // A pitch of 128 words with a width of 90 leaves 38 words per row beyond the screen. The
        // whole canvas is compared, so a write there would show.
        core::ScreenConfig.pitch = 128 * 4;
        ExpectSameFrames(raster::FillLitTriangle, raster::FillLitTriangleReference, 3, 20, 40);
        Maps maps = IdentityMaps();
        std::vector<int32_t> allColumns;
        for (int32_t x = 0; x < 90; ++x) allColumns.push_back(x);
        for (Filler fill : {raster::FillLitTriangle, raster::FillBumpTriangle, raster::FillLitTriangleReference,
                            raster::FillBumpTriangleReference}) {
            Canvas canvas;  // covered by one triangle
            // This triangle covers the whole 90 x 50 screen: its left edge is below x = 0 and its
            // right edge beyond x = 89 on every row. DrawnColumns scans the full pitch, so exactly
            // 0 to 89 must be written.
            raster::TriangleSetup setup = MakeSetup(Vertex(-50, -50), Vertex(500, -40), Vertex(20, 400), maps, canvas);
            fill(setup);
            for (int32_t y = 0; y < 50; ++y) ASSERT_EQ(canvas.DrawnColumns(y), allColumns) << "row " << y;
        }
    });
}

TEST(BumpFiller, WithFlatSlopesDrawsWhatTheLitFillerDraws) {
    ScopedScreenGeometry geometry(640, 480);
    Maps maps = RandomMaps(4);
    // With every slope 0, the bump filler reads the same light entry as the lit filler. All 500
    // triangles pile up on one canvas for each filler.
    std::fill(maps.slopes(), maps.slopes() + raster::kTextureWords, 0);
    TriangleSource source(4);
    Canvas lit, bump;
    for (int k = 0; k < 500; ++k) {
        raster::TriangleSetup setup = source.Next(maps, lit);
        raster::TriangleSetup copy = setup;
        copy.target = bump.pixels.data();
        raster::FillLitTriangleReference(setup);
        raster::FillBumpTriangleReference(copy);
    }
    EXPECT_TRUE(lit.pixels == bump.pixels);
}

}  // namespace
