// The real-time platform on Linux: an SDL2 window, the SDL2 sound queue and the timer thread.
#include <csignal>
#include <cstring>

#include "audio/sound_backends.h"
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
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // a closed terminal or a dropped SSH session
}

}  // namespace show
