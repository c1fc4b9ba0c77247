// The start-up sequence of the show, run by the program entry.
#include "core/startup.h"

#include "audio/sound_service.h"
#include "audio/soundtrack.h"
#include "core/archive.h"
#include "core/show.h"
#include "core/system.h"
#include "engine3d/engine.h"
#include "fx/frame.h"
#include "parts/parts.h"
#include "video/display.h"
#include "video/screen.h"

namespace core {

void StartRuntime() {
    ArchiveName = "morva.dat";
    SystemStart();
    video::SetScreenGeometry(video::kShowWidth, video::kShowHeight);
    // The off-screen frame, then the GlowPlane, both black.
    video::BackBuffer = static_cast<Pixel*>(AllocChecked(2 * uint32_t(video::ScreenConfig.size)));
    fx::ClearFrame(video::BackBuffer);
    fx::ClearFrame(video::GlowPlane());
    engine3d::InitEngine();
}

void LoadPartAssets() {
    parts::LoadOpeningAssets();
    parts::LoadThanksAssets();
    parts::LoadMorphSceneAssets();
}

void RunShow() {
    StartRuntime();
    LoadPartAssets();
    audio::SoundStart();
    video::SetVesaMode(video::kShowMode);
    audio::StartShowTimer(TimerTick);
    audio::PlaySoundtrack("morva.mp3");
    for (;;) LoopStep();
}

}  // namespace core
