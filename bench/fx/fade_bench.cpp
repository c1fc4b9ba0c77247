// Whole-frame fades on 640 x 480 buffers, at each SIMD level and by the plain rules, to read against BM_Memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/screen.h"
#include "fx/fade.h"
#include "simd_levels.h"

namespace {

constexpr size_t kFramePixels = 640 * 480;

// A source frame followed by its GlowPlane, a second picture and a destination.
struct FadeBuffers {
    // Twice a frame: the pixels first, then one 16-bit value per pixel in the second half.
    std::vector<Pixel> source = std::vector<Pixel>(2 * kFramePixels);
    std::vector<Pixel> other = std::vector<Pixel>(kFramePixels);
    std::vector<Pixel> destination = std::vector<Pixel>(kFramePixels);

    FadeBuffers() {
        core::SetScreenGeometry(640, 480);
        // A linear congruential step seeded with 1; each step's state feeds all three buffers
        // through different shifts, so every run sees the same data.
        uint32_t state = 1;
        for (size_t i = 0; i < kFramePixels; ++i) {
            state = state * 1103515245u + 12345u;
            // Pixels keep 24 bits; the glow values keep 16, from 0 to 65535.
            source[i] = state & 0x00FFFFFF;
            other[i] = (state >> 8) & 0x00FFFFFF;
            source[kFramePixels + i] = (state >> 16) & 0xFFFF;
        }
    }
};

template <typename Call>
void RunFrames(benchmark::State& state, Call call) {
    // Built once before the timed loop; every iteration overwrites the same destination from
    // unchanged inputs.
    FadeBuffers buffers;
    for (auto _ : state) {
        call(buffers);
        benchmark::ClobberMemory();
    }
    // Every benchmark here counts one frame's 1228800 bytes per call, even the cross fade that
    // reads two pictures, so all compare directly with BM_Memcpy.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFramePixels * 4));
}

void BM_ScaleBrightness(benchmark::State& state) {
    // Level 20000 is shared by the scale, white and cross fades and by their references.
    RunFrames(state, [](FadeBuffers& b) { fx::ScaleBrightness(20000, b.source.data(), b.destination.data()); });
}
void BM_FadeToWhite(benchmark::State& state) {
    RunFrames(state, [](FadeBuffers& b) { fx::FadeToWhite(20000, b.source.data(), b.destination.data()); });
}
void BM_LightenCrossFade(benchmark::State& state) {
    RunFrames(state, [](FadeBuffers& b) {
        fx::LightenCrossFade(20000, b.source.data(), b.other.data(), b.destination.data());
    });
}
void BM_InvertCopy(benchmark::State& state) {
    // InvertCopy takes no level, only the two buffers.
    RunFrames(state, [](FadeBuffers& b) { fx::InvertCopy(b.source.data(), b.destination.data()); });
}
void BM_AddGlowPlane(benchmark::State& state) {
    // Only the start of source is passed, with the glow values laid out after the frame in the
    // same buffer.
    RunFrames(state, [](FadeBuffers& b) { fx::AddGlowPlane(30000, b.source.data(), b.destination.data()); });
}

// The references take the same levels and buffers as the fast versions, so their times line up one
// to one.
void BM_ScaleBrightnessReference(benchmark::State& state) {
    RunFrames(state,
              [](FadeBuffers& b) { fx::ScaleBrightnessReference(20000, b.source.data(), b.destination.data()); });
}
void BM_FadeToWhiteReference(benchmark::State& state) {
    RunFrames(state, [](FadeBuffers& b) { fx::FadeToWhiteReference(20000, b.source.data(), b.destination.data()); });
}
void BM_LightenCrossFadeReference(benchmark::State& state) {
    RunFrames(state, [](FadeBuffers& b) {
        fx::LightenCrossFadeReference(20000, b.source.data(), b.other.data(), b.destination.data());
    });
}
void BM_InvertCopyReference(benchmark::State& state) {
    RunFrames(state, [](FadeBuffers& b) { fx::InvertCopyReference(b.source.data(), b.destination.data()); });
}
void BM_AddGlowPlaneReference(benchmark::State& state) {
    RunFrames(state, [](FadeBuffers& b) { fx::AddGlowPlaneReference(30000, b.source.data(), b.destination.data()); });
}

// The fast fades register once per SIMD level as name/level; the references below register once
// each.
const bool kScaleBrightness = benchsupport::RegisterAtEachSimdLevel("BM_ScaleBrightness", BM_ScaleBrightness);
const bool kFadeToWhite = benchsupport::RegisterAtEachSimdLevel("BM_FadeToWhite", BM_FadeToWhite);
const bool kLightenCrossFade = benchsupport::RegisterAtEachSimdLevel("BM_LightenCrossFade", BM_LightenCrossFade);
const bool kInvertCopy = benchsupport::RegisterAtEachSimdLevel("BM_InvertCopy", BM_InvertCopy);
const bool kAddGlowPlane = benchsupport::RegisterAtEachSimdLevel("BM_AddGlowPlane", BM_AddGlowPlane);
BENCHMARK(BM_ScaleBrightnessReference);
BENCHMARK(BM_FadeToWhiteReference);
BENCHMARK(BM_LightenCrossFadeReference);
BENCHMARK(BM_InvertCopyReference);
BENCHMARK(BM_AddGlowPlaneReference);

}  // namespace
