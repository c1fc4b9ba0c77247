// The 100 Hz timeline and the index of the running part, shared with the timer.
#include "core/timeline.h"

namespace core {

std::atomic<int32_t> TickCount{0};
std::atomic<int32_t> PartIndex{0};

}  // namespace core
