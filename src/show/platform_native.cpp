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

// SIGINT and SIGHUP stay ignored when the show was started ignoring them
// (nohup, a background job of a shell without job control).
bool InheritedIgnore(int signalNumber) {
    struct sigaction current;
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}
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
    if (!InheritedIgnore(SIGINT)) sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or a dropped SSH session.
    if (!InheritedIgnore(SIGHUP)) sigaction(SIGHUP, &action, nullptr);
}

}  // namespace show
