// The start-up sequence of the show, run by the program entry.
#include "show/startup.h"

#include "audio/sound_service.h"
#include "audio/soundtrack.h"
#include "core/system.h"
#include "parts/runtime.h"
#include "show/loop.h"
#include "show/player.h"
#include "video/display.h"
#include "video/keyboard.h"

namespace show {

namespace {
constexpr const char* kSoundtrack = "morva.mp3";
}  // namespace

void RunShow() {
    // The keys typed during the show do not reach the shell after it.
    core::SetExitHook(video::DiscardKeys);
    parts::StartRuntime();
    parts::LoadPartAssets();
    audio::SoundStart();
    video::SetVesaMode(video::kShowMode);
    audio::StartShowTimer(TimerTick);
    if (StartTick() > 0) {
        JumpTo(StartTick());
        video::PresentScreen();
    }
    audio::PumpStep = LoopStep;
    audio::PlaySoundtrack(kSoundtrack);
    // The show goes on silently; a jump back plays the soundtrack again.
    for (;;) {
        LoopStep();
        if (audio::SoundtrackRestartPending()) audio::PlaySoundtrack(kSoundtrack);
    }
}

}  // namespace show
