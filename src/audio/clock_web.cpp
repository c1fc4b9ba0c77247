// The 100 Hz timer in a web page, which has no threads: the clock is the
// sound played, and before each frame the show's loop runs the calls owed by
// it (RunOwedTicks), catching up as the timer thread of the native show does.
#include <emscripten.h>

#include "audio/sound_backends.h"

namespace audio {

namespace {

// Seconds on the sound output's clock (the page's AudioContext), which stops
// while the page is hidden and its sound suspended.
EM_JS(double, SoundClockSeconds, (), { return Module.morvaPage.soundClockSeconds(); });

TimerCallback timerCallback = nullptr;
int32_t timerRate = 0;  // milli-hertz
double timerStart = 0;  // seconds on the sound clock
int64_t callsMade = 0;

bool StartSoundClock(TimerCallback callback, int32_t rateMilliHertz) {
    timerCallback = callback;
    timerRate = rateMilliHertz;
    timerStart = SoundClockSeconds();
    callsMade = 0;
    return true;
}

void StopSoundClock() { timerCallback = nullptr; }

}  // namespace

const ClockBackend kSoundPlayedClock = {StartSoundClock, StopSoundClock};

void RunOwedTicks() {
    if (!timerCallback) return;
    // Whole milliseconds played x the rate in milli-hertz / 10^6: the calls due.
    auto playedMilliseconds = int64_t((SoundClockSeconds() - timerStart) * 1000.0);
    int64_t due = playedMilliseconds * timerRate / 1000000;
    while (callsMade < due && timerCallback) {
        ++callsMade;
        timerCallback();
    }
}

}  // namespace audio
