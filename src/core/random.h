// The show's pseudo-random generator: one sequence for the whole run, never reseeded.
#pragma once
#include <atomic>
#include <cstdint>

namespace core {

// state = state x 1103515245 + 12345 (mod 2^32); result (state >> 16) & 0x7FFF.
// Shared by the frame functions and the opening's tick function, so the state
// is atomic.
extern std::atomic<uint32_t> RandomState;

int32_t NextRandom();

}  // namespace core
