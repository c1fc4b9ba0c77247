// The displacement warp on the opening's rippled field: each way of reading the texels at each level,
// the way the program would choose, the plain rules, and the SSE2 kernel the warp had before.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fx/warp.h"
#include "simd_levels.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kFramePixels = fx::kWarpWidth * fx::kWarpHeight;

// The field as the opening's ripples begin, or once they have piled up.
template <class Lookup>
void RippledLookup(benchmark::State& state, Lookup lookup, int32_t strength = fx::kRipplesBegin) {
    std::vector<int32_t> field(kFramePixels);
    fx::BuildRippledWarpField(field.data(), strength);
    std::mt19937 random(1);
    std::vector<Pixel> texture(fx::kWarpTextureWidth * fx::kWarpTextureHeight);
    for (Pixel& p : texture) p = Pixel(random()) & 0x00FFFFFF;
    std::vector<Pixel> frame(kFramePixels);
    for (auto _ : state) {
        lookup(field.data(), texture.data(), frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fx::kWarpWidth * (fx::kWarpHeight - 1) * 4);
}

// Runs the warp held to a level (0: the best) and read by a way ("auto":
// the way the program would take there, timed as at start-up, or
// MORVA_WARP's; its name is the label).
void LookupByWay(benchmark::State& state, int64_t target, const std::string& way, int32_t strength) {
    std::string problem;
    fx::UseOnlySimdLevel(target);
    if (way == "auto") {
        fx::ChooseWarpWayFromEnvironment(problem);
        state.SetLabel(fx::ActiveWarpWay());
    } else {
        fx::UseWarpWayNamed(way, problem);
    }
    RippledLookup(state, fx::DisplacementLookup, strength);
    fx::UseOnlySimdLevel(0);
}

// "BM_DisplacementLookup/level/way" for every way and "auto" at every level;
// "BM_DisplacementLookupPiledUp/way" the same at the best level on the
// field with many ripples. With MORVA_WARP set, only that way and "auto".
bool RegisterWarpWays() {
    const char* forced = std::getenv("MORVA_WARP");
    std::vector<std::string> ways = fx::WarpWays();
    if (forced != nullptr && *forced != 0) {
        std::string problem;
        if (!fx::UseWarpWayNamed(forced, problem)) {
            std::fprintf(stderr, "morva-bench: %s\n", problem.c_str());
            std::exit(2);
        }
        ways = {forced};
    }
    ways.push_back("auto");
    const std::vector<fx::SimdLevel> levels = benchsupport::BenchSimdLevels();
    for (const fx::SimdLevel& level : levels) {
        for (const std::string& way : ways) {
            benchmark::RegisterBenchmark(("BM_DisplacementLookup/" + level.name + "/" + way).c_str(),
                                         [target = level.target, way](benchmark::State& state) {
                                             LookupByWay(state, target, way, fx::kRipplesBegin);
                                         });
        }
    }
    for (const std::string& way : ways) {
        benchmark::RegisterBenchmark(("BM_DisplacementLookupPiledUp/" + way).c_str(), [way](benchmark::State& state) {
            LookupByWay(state, 0, way, fx::kRipplesPiledUp);
        });
    }
    return true;
}
const bool kDisplacementLookup = RegisterWarpWays();

void BM_DisplacementLookupReference(benchmark::State& state) { RippledLookup(state, fx::DisplacementLookupReference); }
BENCHMARK(BM_DisplacementLookupReference);

#if defined(__x86_64__)
// The warp's kernel before the ways: SSE2, four indices to a register, texels
// read one by one into registers. Kept here as the mark no level may fall behind.
__m128i Sse2TexelIndices(const int32_t* h) {
    const __m128i columnMask = _mm_set1_epi32(fx::kWarpTextureWidth - 1);
    const __m128i rowMask = _mm_set1_epi32((fx::kWarpTextureHeight - 1) * fx::kWarpTextureWidth);
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    __m128i dx = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 1)), here);
    __m128i dy = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + fx::kWarpWidth)), here);
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(dx, 8), columnMask),
                        _mm_and_si128(_mm_slli_epi32(dy, 2), rowMask));
}

__m128i Sse2FetchTexels(const Pixel* texture, __m128i indices) {
    uint64_t low = uint64_t(_mm_cvtsi128_si64(indices));
    uint64_t high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(indices, indices)));
    __m128i t0 = _mm_cvtsi32_si128(int32_t(texture[uint32_t(low)]));
    __m128i t1 = _mm_cvtsi32_si128(int32_t(texture[low >> 32]));
    __m128i t2 = _mm_cvtsi32_si128(int32_t(texture[uint32_t(high)]));
    __m128i t3 = _mm_cvtsi32_si128(int32_t(texture[high >> 32]));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
}

void Sse2DisplacementLookup(const int32_t* field, const Pixel* texture, Pixel* target) {
    const int32_t count = fx::kWarpWidth * (fx::kWarpHeight - 1);  // a multiple of 8
    for (int32_t i = 0; i < count; i += 8) {
        __m128i first = Sse2TexelIndices(field + i);
        __m128i second = Sse2TexelIndices(field + i + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), Sse2FetchTexels(texture, first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 4), Sse2FetchTexels(texture, second));
    }
}

void BM_DisplacementLookupSse2Kernel(benchmark::State& state) { RippledLookup(state, Sse2DisplacementLookup); }
BENCHMARK(BM_DisplacementLookupSse2Kernel);
#endif

}  // namespace
