// The instruction-set levels the fast kernels are built for, and the choice among them.
//
// Every fast kernel of src/fx and src/raster is written once with Highway and
// built for each level; at run time the calls go to the best level the CPU
// has, unless MORVA_SIMD (or a test or benchmark) limits them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fx {

struct SimdLevel {
    int64_t target;    // Highway's target bit
    std::string name;  // lower case: "avx3", "avx2", "sse4", "ssse3", "scalar", "neon", "wasm"...
};

// The levels of this build that this CPU can run, best first; a build with a
// single level (the web build) lists just that one.
std::vector<SimdLevel> SimdLevels();

// The level the kernels run at now.
std::string ActiveSimdLevel();

// Runs the kernels at exactly this level (one of SimdLevels()) until the next
// call; 0 gives them back the best level allowed. For tests and benchmarks.
void UseOnlySimdLevel(int64_t target);

// Limits the levels to the named one and those below it, for the whole run.
// An empty name changes nothing. False, with a message naming the levels
// there are, when the name is not a level of this build.
bool LimitSimdLevels(const std::string& name, std::string& problem);

// LimitSimdLevels with the value of the environment variable MORVA_SIMD.
bool LimitSimdLevelsFromEnvironment(std::string& problem);

}  // namespace fx
