// The 100 Hz timeline and the index of the running part, shared with the timer.
#pragma once
#include <atomic>
#include <cstdint>

namespace core {

// Advanced by TimerTick; read, reset and decreased by the frame functions.
extern std::atomic<int32_t> TickCount;
// The running part, 0 to 4; only frame functions change it, by adding 1.
extern std::atomic<int32_t> PartIndex;

constexpr int kPartCount = 5;

}  // namespace core
