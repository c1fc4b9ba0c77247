// The triangle fillers, fast and reference, on one fixed set of on-screen triangles of mixed sizes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/screen.h"
#include "engine3d/lightmap.h"
#include "raster/triangle.h"
#include "simd_levels.h"

namespace {

using Filler = void (*)(raster::TriangleSetup&);

// Converts to 16.16 by truncating toward zero: 1.5 becomes 98304.
Fixed16 Fixed(double value) { return Fixed16(value * 65536.0); }

// A scene's worth of faces: many small, some medium, a few large, all touching the 640 x 480 frame.
struct TriangleSet {
    std::vector<Pixel> texture = std::vector<Pixel>(raster::kBumpTextureBytes / 4);
    std::vector<Pixel> lightMap = std::vector<Pixel>(raster::kLightMapBytes / 4);
    std::vector<Pixel> target = std::vector<Pixel>(640 * 480);
    std::vector<raster::TriangleSetup> triangles;
    // Sum of CoveredPixels over the set, worked out once and reused for every pass's counter.
    int64_t pixelsPerPass = 0;

    TriangleSet() {
        core::SetScreenGeometry(640, 480);
        // Fixed seed, so every run fills the same triangles.
        std::mt19937 random(2024);
        auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
        // Random texels first, then BuildBumpMap runs on the same buffer.
        for (Pixel& texel : texture) texel = random() & 0x00FFFFFF;
        engine3d::BuildBumpMap(25.0, 25.0, texture.data());
        engine3d::BuildLightMap(470, 470, 470, 40, 20, lightMap.data());
        // k % 20 below 12 is small, 12 to 17 is medium, and 18 and 19 are large: 1800, 900 and 300
        // of the 3000.
        for (int k = 0; k < 3000; ++k) {
            const int kind = k % 20;
            const double size = kind < 12 ? real(2, 10) : kind < 18 ? real(10, 50) : real(50, 250);
            const double cx = real(0, 640), cy = real(0, 480);
            raster::TriangleSetup setup{{}, texture.data(), lightMap.data(), target.data()};
            for (raster::SetupVertex& v : setup.vertex) {
                // Elements of a braced list are evaluated left to right, so the random draws land
                // in the same fields every run.
                v = {Fixed(cx + real(-size, size)), Fixed(cy + real(-size, size)), Fixed(real(0, 256)),
                     Fixed(real(0, 256)),           Fixed(real(68, 188)),          Fixed(real(68, 188))};
            }
            triangles.push_back(setup);
            // Coverage is measured with the reference lit filler, also for the bump benchmarks.
            pixelsPerPass += CoveredPixels(setup);
        }
    }

    // Pixels one triangle writes: those that differ from the fill in either of two differently
    // filled targets.
    int64_t CoveredPixels(const raster::TriangleSetup& triangle) {
        // A write that happens to equal one fill still differs from the other.
        std::vector<Pixel> a(640 * 480, 0xAAAAAAAA), b(640 * 480, 0x55555555);
        // Copies, so the stored setup keeps its own target.
        raster::TriangleSetup one = triangle, two = triangle;
        one.target = a.data();
        two.target = b.data();
        raster::FillLitTriangleReference(one);
        raster::FillLitTriangleReference(two);
        int64_t count = 0;
        for (size_t i = 0; i < a.size(); ++i) count += a[i] != 0xAAAAAAAA || b[i] != 0x55555555;
        return count;
    }
};

const TriangleSet& Triangles() {
    // Built on the first call, outside any timed loop, and shared by every filler benchmark.
    static const TriangleSet set;
    return set;
}

void RunFiller(benchmark::State& state, Filler fill) {
    const TriangleSet& set = Triangles();
    core::SetScreenGeometry(640, 480);
    for (auto _ : state) {
        // Taken by value, so each fill gets a fresh setup and the stored set stays unchanged for
        // the next pass.
        for (raster::TriangleSetup setup : set.triangles) fill(setup);
        benchmark::ClobberMemory();
    }
    // kIsRate divides by elapsed time, giving pixels and triangles per second.
    state.counters["pixels"] =
        benchmark::Counter(double(set.pixelsPerPass) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] =
        benchmark::Counter(double(set.triangles.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FillLitTriangle(benchmark::State& state) { RunFiller(state, raster::FillLitTriangle); }
void BM_FillBumpTriangle(benchmark::State& state) { RunFiller(state, raster::FillBumpTriangle); }
void BM_FillLitTriangleReference(benchmark::State& state) { RunFiller(state, raster::FillLitTriangleReference); }
void BM_FillBumpTriangleReference(benchmark::State& state) { RunFiller(state, raster::FillBumpTriangleReference); }
// The fast fillers run once per SIMD level; the references once each.
const bool kFillLitTriangle = benchsupport::RegisterAtEachSimdLevel("BM_FillLitTriangle", BM_FillLitTriangle);
const bool kFillBumpTriangle = benchsupport::RegisterAtEachSimdLevel("BM_FillBumpTriangle", BM_FillBumpTriangle);
BENCHMARK(BM_FillLitTriangleReference);
BENCHMARK(BM_FillBumpTriangleReference);

}  // namespace
