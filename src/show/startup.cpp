// The start-up sequence of the show, run by the program entry.
#include "show/startup.h"

#include "audio/sound_service.h"
#include "audio/soundtrack.h"
#include "core/system.h"
#include "parts/runtime.h"
#include "show/loop.h"
#include "video/display.h"
#include "video/keyboard.h"

namespace show {

void RunShow() {
    // The keys typed during the show do not reach the shell after it.
    core::SetExitHook(video::DiscardKeys);
    parts::StartRuntime();
    parts::LoadPartAssets();
    audio::SoundStart();
    video::SetVesaMode(video::kShowMode);
    audio::StartShowTimer(TimerTick);
    audio::PumpStep = LoopStep;
    audio::PlaySoundtrack("morva.mp3");
    for (;;) LoopStep();
}

}  // namespace show
