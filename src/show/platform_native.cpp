// The real-time platform on Linux: an SDL2 window, the SDL2 sound queue and the timer thread.
#include <csignal>

#include "audio/sound_backends.h"
#include "core/stop_signals.h"
#include "show/platform.h"
#include "video/display.h"
#include "video/display_backend.h"
#include "video/keyboard.h"

namespace show {

namespace {
void OnSignal(int) { video::RequestEscape(); }
}  // namespace

void UseRealTimePlatform() {
    video::LeaveSignalsToShow();
    video::UseDisplay(video::kWindowDisplay);
    audio::UseSoundBackends(audio::kSdlStream, &audio::kSilentStream, audio::kThreadClock);
    InstallSignalHandlers();
}

void InstallSignalHandlers() {
    // SIGHUP: a closed terminal or a dropped SSH session.
    core::CatchStopSignals(OnSignal, {SIGINT, SIGTERM, SIGHUP});
}

}  // namespace show
