// Blits and the half-step sprite span, fast beside plain, on 640 x 480 frames.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/screen.h"
#include "fx/blit.h"
#include "simd_levels.h"

namespace {

constexpr int32_t kFramePixels = 640 * 480;

// Seed 1 makes the data the same every run; the top byte of each pixel is cleared.
std::vector<Pixel> RandomPixels(size_t count) {
    std::mt19937 random(1);
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels) p = Pixel(random()) & 0x00FFFFFF;
    return pixels;
}

// ---------------------------------------------------------------- blits

// A 256 x 256 picture into a 640 x 480 frame at full strength.
template <void (*kBlit)(int32_t, int32_t, const Image&, Pixel*)>
void BlitPicture(benchmark::State& state) {
    core::SetScreenGeometry(640, 480);
    std::vector<Pixel> pixels = RandomPixels(256 * 256);
    Image image{pixels.data(), 256, 256};
    std::vector<Pixel> frame = RandomPixels(kFramePixels);
    fx::BlitLevel = 32767;
    for (auto _ : state) {
        // At (191, 113) the 256 x 256 picture ends at column 447 and row 369, wholly inside the
        // frame.
        kBlit(191, 113, image, frame.data());
        benchmark::ClobberMemory();
    }
    // Counts the picture's 262144 bytes per call, not the frame's.
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
void BM_BlitAdd(benchmark::State& state) { BlitPicture<fx::BlitAdd>(state); }
void BM_BlitAddReference(benchmark::State& state) { BlitPicture<fx::BlitAddReference>(state); }
void BM_BlitDarken(benchmark::State& state) { BlitPicture<fx::BlitDarken>(state); }
void BM_BlitDarkenReference(benchmark::State& state) { BlitPicture<fx::BlitDarkenReference>(state); }
// The fast blits run once per SIMD level; the references are registered a single time.
const bool kBlitAdd = benchsupport::RegisterAtEachSimdLevel("BM_BlitAdd", BM_BlitAdd);
BENCHMARK(BM_BlitAddReference);
const bool kBlitDarken = benchsupport::RegisterAtEachSimdLevel("BM_BlitDarken", BM_BlitDarken);
BENCHMARK(BM_BlitDarkenReference);

// ---------------------------------------------------------------- half-pixel sprite

// A 240 x 240 picture drawn at its own size in half-pixels (480 x 480 samples)
// from an odd position, one span per sample row, as the caption drawer does.
template <void (*kSpan)(int32_t)>
void HalfPixelSprite(benchmark::State& state) {
    constexpr int32_t kSize = 240, kSamples = 2 * kSize, kX = 201, kY = 100;
    std::vector<Pixel> picture = RandomPixels(kSize * kSize);
    std::vector<Pixel> frame = RandomPixels(kFramePixels);
    // Source advance per sample in 16.16: 240 * 65536 / 480 = 32768, half a source pixel.
    const uint32_t step = uint32_t((kSize * 65536) / kSamples);
    fx::BlitLevel = 32767;
    for (auto _ : state) {
        // The 480 sample rows cover 240 frame rows, starting at 100 / 2 = 50.
        int32_t pixelRow = kY / 2;
        fx::SpanSetup.count = kSamples;
        fx::SpanSetup.u = 0;
        fx::SpanSetup.du = step;
        for (int32_t j = 0; j < kSamples; ++j) {
            Pixel* row = frame.data() + pixelRow * 640;
            fx::SpanSetup.target = row + kX / 2;
            fx::SpanSetup.rowFirst = row;
            fx::SpanSetup.rowLimit = row + 640;
            // The source row is (j * step) >> 16, that is j / 2: j 3 gives 98304 >> 16 = 1.
            fx::SpanSetup.source = picture.data() + ((uint32_t(j) * step) >> 16) * kSize;
            kSpan(4);
            // With kY even, the row advances after each odd j, so j 0 and 1 land on row 50, j 2
            // and 3 on row 51, and the last sample row on row 289.
            if ((j & 1) != (kY & 1)) ++pixelRow;
        }
        benchmark::ClobberMemory();
    }
    // Bytes counted are the 240 x 240 picture's, 230400 per pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
void BM_HalfPixelSprite(benchmark::State& state) { HalfPixelSprite<fx::AddHalfStepSpan>(state); }
void BM_HalfPixelSpriteReference(benchmark::State& state) { HalfPixelSprite<fx::AddHalfStepSpanReference>(state); }
const bool kHalfPixelSprite = benchsupport::RegisterAtEachSimdLevel("BM_HalfPixelSprite", BM_HalfPixelSprite);
BENCHMARK(BM_HalfPixelSpriteReference);

}  // namespace
