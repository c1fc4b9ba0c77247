// Blits, the half-step sprite span and the displacement warp, fast beside plain, on 640 x 480 frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "fx/blit.h"
#include "video/screen.h"
#include "simd_levels.h"

namespace {

constexpr int32_t kFramePixels = 640 * 480;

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
    video::SetScreenGeometry(640, 480);
    std::vector<Pixel> pixels = RandomPixels(256 * 256);
    Image image{pixels.data(), 256, 256};
    std::vector<Pixel> frame = RandomPixels(kFramePixels);
    fx::BlitLevel = 32767;
    for (auto _ : state) {
        kBlit(191, 113, image, frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
void BM_BlitAdd(benchmark::State& state) { BlitPicture<fx::BlitAdd>(state); }
void BM_BlitAddReference(benchmark::State& state) { BlitPicture<fx::BlitAddReference>(state); }
void BM_BlitDarken(benchmark::State& state) { BlitPicture<fx::BlitDarken>(state); }
void BM_BlitDarkenReference(benchmark::State& state) { BlitPicture<fx::BlitDarkenReference>(state); }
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
    const uint32_t step = uint32_t((kSize * 65536) / kSamples);
    fx::BlitLevel = 32767;
    for (auto _ : state) {
        int32_t pixelRow = kY / 2;
        fx::SpanSetup.count = kSamples;
        fx::SpanSetup.u = 0;
        fx::SpanSetup.du = step;
        for (int32_t j = 0; j < kSamples; ++j) {
            Pixel* row = frame.data() + pixelRow * 640;
            fx::SpanSetup.target = row + kX / 2;
            fx::SpanSetup.rowFirst = row;
            fx::SpanSetup.rowLimit = row + 640;
            fx::SpanSetup.source = picture.data() + ((uint32_t(j) * step) >> 16) * kSize;
            kSpan(4);
            if ((j & 1) != (kY & 1)) ++pixelRow;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
void BM_HalfPixelSprite(benchmark::State& state) { HalfPixelSprite<fx::AddHalfStepSpan>(state); }
void BM_HalfPixelSpriteReference(benchmark::State& state) { HalfPixelSprite<fx::AddHalfStepSpanReference>(state); }
const bool kHalfPixelSprite = benchsupport::RegisterAtEachSimdLevel("BM_HalfPixelSprite", BM_HalfPixelSprite);
BENCHMARK(BM_HalfPixelSpriteReference);

// ---------------------------------------------------------------- displacement warp

// The opening's rippling background: the unwarped field with a few sets of
// radial ripples stamped in, looked up in a 1024 x 512 texture.
template <void (*kLookup)(const int32_t*, const Pixel*, Pixel*)>
void RippledLookup(benchmark::State& state) {
    video::SetScreenGeometry(640, 480);
    std::vector<int32_t> field(kFramePixels);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) field[y * 640 + x] = 128 * x * (x + 1) + 128 * y * (y + 1);
    std::vector<int32_t> ripple(fx::kStampSize * fx::kStampSize, 0);
    for (int32_t k = 0; k < 256; ++k)
        for (int32_t l = 0; l < 256; ++l) {
            double r = std::sqrt(double((128 - l) * (128 - l) + (128 - k) * (128 - k)));
            double d = 128 - r;
            if (r > 0 && d > 0) ripple[k * 256 + l] = int32_t(32 * d * std::sin(d * std::numbers::pi / 64));
        }
    const int32_t places[][2] = {{192, 112}, {40, 200}, {350, 10}, {300, 224}, {0, 0}, {384, 150}};
    for (int set = 0; set < 4; ++set)
        for (const auto& place : places) fx::StampHeight(place[0], place[1], ripple.data(), field.data());
    std::vector<Pixel> texture = RandomPixels(fx::kWarpTextureWidth * fx::kWarpTextureHeight);
    std::vector<Pixel> frame(kFramePixels);
    for (auto _ : state) {
        kLookup(field.data(), texture.data(), frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 479 * 4);
}
void BM_DisplacementLookup(benchmark::State& state) { RippledLookup<fx::DisplacementLookup>(state); }
void BM_DisplacementLookupReference(benchmark::State& state) { RippledLookup<fx::DisplacementLookupReference>(state); }
const bool kDisplacementLookup = benchsupport::RegisterAtEachSimdLevel("BM_DisplacementLookup", BM_DisplacementLookup);
BENCHMARK(BM_DisplacementLookupReference);

}  // namespace
