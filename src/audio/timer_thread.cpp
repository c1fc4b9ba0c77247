// The 100 Hz timer of the real-time show: a thread with absolute steady-clock deadlines.
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "audio/backends.h"

namespace audio {

namespace {
std::thread* timerThread = nullptr;
std::atomic<bool> timerStopping{false};

void RunTimer(TimerCallback callback, std::chrono::nanoseconds period) {
    using Clock = std::chrono::steady_clock;
    // Deadlines are counted from the start, never from a wake-up, so the
    // ticks do not drift; every deadline passed is a tick owed.
    Clock::time_point deadline = Clock::now() + period;
    while (!timerStopping.load()) {
        std::this_thread::sleep_until(deadline);
        Clock::time_point now = Clock::now();
        while (deadline <= now && !timerStopping.load()) {
            callback();
            deadline += period;
        }
    }
}
}  // namespace

bool StartTickTimer(TimerCallback callback, int64_t periodNanoseconds) {
    StopTickTimer();
    timerStopping.store(false);
    try {
        timerThread = new std::thread(RunTimer, callback, std::chrono::nanoseconds(periodNanoseconds));
    } catch (const std::system_error&) {
        timerThread = nullptr;
        return false;
    }
    return true;
}

void StopTickTimer() {
    if (!timerThread) return;
    timerStopping.store(true);
    timerThread->join();
    delete timerThread;
    timerThread = nullptr;
}

}  // namespace audio
