// Whole-frame copy and clear against memcpy and memset of the same 1228800 bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/screen.h"
#include "fx/frame.h"

namespace {

constexpr size_t kFramePixels = 640 * 480;

void BM_CopyFrame(benchmark::State& state) {
    core::SetScreenGeometry(640, 480);
    // Source holds one constant pixel; target starts zeroed.
    std::vector<Pixel> source(kFramePixels, 0x00102030), target(kFramePixels);
    for (auto _ : state) {
        fx::CopyFrame(source.data(), target.data());
        benchmark::ClobberMemory();
    }
    // One frame, 1228800 bytes, per call, the same count as BM_Memcpy.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFramePixels * 4);
}
BENCHMARK(BM_CopyFrame);

// Same setup and count as BM_CopyFrame, so the two times compare directly.
void BM_CopyFrameReference(benchmark::State& state) {
    core::SetScreenGeometry(640, 480);
    std::vector<Pixel> source(kFramePixels, 0x00102030), target(kFramePixels);
    for (auto _ : state) {
        fx::CopyFrameReference(source.data(), target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFramePixels * 4);
}
BENCHMARK(BM_CopyFrameReference);

void BM_ClearFrame(benchmark::State& state) {
    core::SetScreenGeometry(640, 480);
    // Starts non-zero; after the first call every later pass writes over the previous pass's
    // result.
    std::vector<Pixel> target(kFramePixels, 1);
    for (auto _ : state) {
        fx::ClearFrame(target.data());
        benchmark::ClobberMemory();
    }
    // Counted like BM_Memset's bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFramePixels * 4);
}
BENCHMARK(BM_ClearFrame);

}  // namespace
