// The memory-speed limits every frame-buffer figure is read against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// One 640 x 480 frame of 4-byte pixels: 1228800 bytes.
constexpr size_t kFrameBytes = 640 * 480 * 4;

void BM_Memcpy(benchmark::State& state) {
    // Both buffers are written when built, so their pages are in place before timing starts.
    std::vector<unsigned char> source(kFrameBytes, 1), target(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFrameBytes);
        // ClobberMemory keeps the copy from being dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_Memcpy);

void BM_Memset(benchmark::State& state) {
    std::vector<unsigned char> target(kFrameBytes);
    for (auto _ : state) {
        // Writes zero over zero each pass; ClobberMemory keeps the stores from being dropped.
        std::memset(target.data(), 0, kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_Memset);

}  // namespace
