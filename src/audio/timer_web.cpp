// The 100 Hz timer in a web page: no threads; before each frame the loop runs
// the calls owed by the time of the sound played, catching up as the timer
// thread of the native show does.
#include <emscripten.h>

#include "audio/backends.h"

namespace {

// Seconds on the sound output's clock (the page's AudioContext), which stops
// while the page is hidden and the sound is suspended.
EM_JS(double, SoundClockSeconds, (), { return Module.morvaPage.soundClockSeconds(); });

audio::TimerCallback timerCallback = nullptr;
int64_t timerPeriod = 0;  // nanoseconds
double timerStart = 0;    // seconds on the sound clock
int64_t callsMade = 0;

}  // namespace

namespace audio {

bool StartTickTimer(TimerCallback callback, int64_t periodNanoseconds) {
    timerCallback = callback;
    timerPeriod = periodNanoseconds;
    timerStart = SoundClockSeconds();
    callsMade = 0;
    return true;
}

void StopTickTimer() { timerCallback = nullptr; }

void RunOwedTicks() {
    if (!timerCallback) return;
    auto elapsed = int64_t((SoundClockSeconds() - timerStart) * 1e9);
    int64_t due = elapsed / timerPeriod;
    while (callsMade < due && timerCallback) {
        ++callsMade;
        timerCallback();
    }
}

}  // namespace audio
