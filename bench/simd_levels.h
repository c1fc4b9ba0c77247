// Benchmarks of the fast kernels, one per instruction-set level, side by side.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fx/simd_level.h"

namespace benchsupport {

// The levels this machine has, within MORVA_SIMD when it is set (an unknown
// level ends the program with the list of levels).
inline std::vector<fx::SimdLevel> BenchSimdLevels() {
    static const bool limited = [] {
        std::string problem;
        if (fx::LimitSimdLevelsFromEnvironment(problem)) return true;
        std::fprintf(stderr, "morva-bench: %s\n", problem.c_str());
        std::exit(2);
    }();
    (void)limited;
    return fx::SimdLevels();
}

// Registers fn as "name/level" for every level of BenchSimdLevels(), the
// kernels held to that level while it runs. Returns true, so that a
// namespace-scope constant can do the registering.
inline bool RegisterAtEachSimdLevel(const std::string& name, void (*fn)(benchmark::State&)) {
    for (const fx::SimdLevel& level : BenchSimdLevels()) {
        auto atLevel = [fn, target = level.target](benchmark::State& state) {
            fx::UseOnlySimdLevel(target);
            fn(state);
            fx::UseOnlySimdLevel(0);
        };
        benchmark::RegisterBenchmark((name + "/" + level.name).c_str(), atLevel);
    }
    return true;
}

}  // namespace benchsupport
