// Frames to 4:2:0 video pictures, at each SIMD level and by the plain rules, to read against BM_Memcpy: the show's
// size, and enlarged three times in a 2560 x 1440 picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "fx/yuv420.h"
#include "simd_levels.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

struct Conversion {
    std::vector<Pixel> frame = std::vector<Pixel>(size_t(kWidth) * kHeight);
    // One Y byte per picture pixel plus two quarter-size chroma planes, 3 / 2 bytes per pixel:
    // 460800 for 640 x 480.
    std::vector<uint8_t> planes;
    // Sized from the frame width and the placement's factor; only the fast conversion is given it.
    std::vector<Pixel> scratch;
    fx::Yuv420Picture picture;
    fx::Placement placement;

    Conversion(int32_t pictureWidth, int32_t pictureHeight, fx::Placement where)
        : planes(size_t(pictureWidth) * pictureHeight * 3 / 2),
          scratch(size_t(fx::Yuv420ScratchPixels(kWidth, where.factor))),
          placement(where) {
        std::mt19937 random(1);
        for (Pixel& p : frame) p = Pixel(random()) & 0x00FFFFFF;
        // Y starts the buffer, the second plane at width * height and the third at 5 / 4 of it;
        // for 2560 x 1440 that is 0, 3686400 and 4608000 of 5529600 bytes.
        picture = {planes.data(), planes.data() + size_t(pictureWidth) * pictureHeight,
                   planes.data() + size_t(pictureWidth) * pictureHeight * 5 / 4, pictureWidth, pictureHeight};
    }
};

// kFast picks the fast or the reference conversion at compile time, both writing into the same
// picture buffers.
template <bool kFast>
void Convert(benchmark::State& state, int32_t pictureWidth, int32_t pictureHeight, fx::Placement placement) {
    Conversion c(pictureWidth, pictureHeight, placement);
    for (auto _ : state) {
        if (kFast) {
            fx::FrameToYuv420(c.frame.data(), kWidth, kHeight, c.placement, fx::Bt601Weights(), c.picture,
                              c.scratch.data());
        } else {
            fx::FrameToYuv420Reference(c.frame.data(), kWidth, kHeight, c.placement, fx::Bt601Weights(), c.picture);
        }
        benchmark::ClobberMemory();
    }
    // Read against the frame's bytes, as BM_Memcpy's are.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_FrameToYuv420(benchmark::State& state) { Convert<true>(state, kWidth, kHeight, {1, 0, 0}); }
void BM_FrameToYuv420Reference(benchmark::State& state) { Convert<false>(state, kWidth, kHeight, {1, 0, 0}); }
// Factor 3 turns the 640 x 480 frame into 1920 x 1440, filling the 2560 x 1440 picture's height
// with 640 columns to spare.
void BM_FrameToYuv420Times3(benchmark::State& state) { Convert<true>(state, 2560, 1440, {3, 320, 0}); }
void BM_FrameToYuv420Times3Reference(benchmark::State& state) { Convert<false>(state, 2560, 1440, {3, 320, 0}); }

// The fast conversions run once per SIMD level; the references once each.
const bool kFrameToYuv420 = benchsupport::RegisterAtEachSimdLevel("BM_FrameToYuv420", BM_FrameToYuv420);
BENCHMARK(BM_FrameToYuv420Reference);
const bool kFrameToYuv420Times3 =
    benchsupport::RegisterAtEachSimdLevel("BM_FrameToYuv420Times3", BM_FrameToYuv420Times3);
BENCHMARK(BM_FrameToYuv420Times3Reference);

}  // namespace
