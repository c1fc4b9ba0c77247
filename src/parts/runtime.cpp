// The drawing side of start-up: what the show, the tests and the benchmark start before any platform service.
#include "parts/runtime.h"

#include "core/archive.h"
#include "core/random.h"
#include "core/screen.h"
#include "core/system.h"
#include "core/timeline.h"
#include "engine3d/engine.h"
#include "fx/blit.h"
#include "fx/frame.h"
#include "parts/parts.h"

namespace parts {

void StartRuntime() {
    core::ArchiveName = "morva.dat";
    core::SystemStart();
    core::SetScreenGeometry(core::kShowWidth, core::kShowHeight);
    // The off-screen frame, then the GlowPlane, both black.
    core::BackBuffer = static_cast<Pixel*>(core::AllocChecked(2 * uint32_t(core::ScreenConfig.size)));
    fx::ClearFrame(core::BackBuffer);
    fx::ClearFrame(core::GlowPlane());
    engine3d::InitEngine();
}

void ResetShowState() {
    core::TickCount = 0;
    core::PartIndex = 0;
    core::RandomState = 1;
    fx::BlitLevel = 0;
    ResetOpening();
    ResetMorphScene();
    ResetThanks();
    core::SetScreenGeometry(core::kShowWidth, core::kShowHeight);
    bool skipped = core::DrawingSkipped;
    core::DrawingSkipped = false;
    fx::ClearFrame(core::BackBuffer);
    if (core::Screen.pixels) fx::ClearFrame(core::Screen.pixels);
    core::DrawingSkipped = skipped;
}

int64_t FirstFrameAt(int32_t ticks, int32_t framesPerSecond) {
    return (int64_t(ticks) * framesPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
}

int64_t FirstFrameToDraw(int64_t frame, int32_t framesPerSecond) {
    // Two more: the frame that presented, and one for the rounding of ticks to frames.
    int64_t before = FirstFrameAt(kLongestUndrawnTicks, framesPerSecond) + 2;
    return frame > before ? frame - before : 0;
}

void PlayShowTo(int32_t tick, const ShowSteps& steps, bool (*endsShow)()) {
    ResetShowState();
    int32_t ticks = 0;
    int64_t firstDrawn = FirstFrameToDraw(tick, kTicksPerSecond);
    for (int32_t frame = 0; frame < tick && !endsShow(); ++frame) {
        for (; ticks < frame; ++ticks) steps.tick();
        core::DrawingSkipped = frame < firstDrawn;
        steps.frame();
    }
    core::DrawingSkipped = false;
    for (; ticks < tick; ++ticks) steps.tick();
}

void LoadPartAssets() {
    LoadOpeningAssets();
    LoadThanksAssets();
    LoadMorphSceneAssets();
}

}  // namespace parts
