// The show's pseudo-random generator: one sequence for the whole run, never reseeded.
#include "core/random.h"

namespace core {

std::atomic<uint32_t> RandomState{1};

int32_t NextRandom() {
    uint32_t state = RandomState.load(std::memory_order_relaxed) * 1103515245u + 12345u;
    RandomState.store(state, std::memory_order_relaxed);
    return int32_t((state >> 16) & 0x7FFF);
}

}  // namespace core
