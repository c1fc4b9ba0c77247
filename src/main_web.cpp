// morva in a web page: the show drawn on the page's canvas with Web Audio,
// yielding to the browser once per frame. On the virtual clock
// (clock=virtual) it runs as morva-render does: no sound, as fast as the
// page can draw, every frame drawn.
#include <emscripten.h>

#include <cstdint>

#include "audio/backends.h"
#include "audio/sound_service.h"
#include "core/errors.h"
#include "core/show.h"
#include "core/startup.h"

namespace {

// The page answers these; see show in web/morva-page.js.
EM_JS(int, PageVirtualFramesPerSecond, (), { return Module.morvaPage.virtualFramesPerSecond(); });
EM_JS(double, PageFrameLimit, (), { return Module.morvaPage.frameLimit(); });
EM_ASYNC_JS(void, PageNextFrame, (), { await Module.morvaPage.nextFrame(); });
EM_JS(void, PageFrameEntered, (int32_t part, int32_t tick), { Module.morvaPage.frameEntered(part, tick); });
EM_JS(void, PageFrameDone, (), { Module.morvaPage.frameDone(); });
EM_JS(void, PageShowEnding, (int status, int32_t errorCode), { Module.morvaPage.showEnding(status, errorCode); });

bool virtualClock = false;
int64_t frameLimit = -1;  // end the show before this frame; -1: run to its end
int64_t frameIndex = 0;   // the LoopStep running, from 0

void StepStarting() {
    // As if Escape had been pressed before this frame.
    if (frameIndex == frameLimit) core::EndShow();
    PageNextFrame();
    if (virtualClock) {
        audio::AdvanceVirtualClock();
    } else {
        audio::RunOwedTicks();
    }
}

void FrameEntered(int32_t part, int32_t tick) { PageFrameEntered(part, tick); }

void StepDone() {
    ++frameIndex;
    PageFrameDone();
}

// Tells the page how the show ends (ErrorCode says whether it failed), then
// lets the exit path go on.
void ReportEnd(int status) {
    PageShowEnding(status, core::ErrorCode);
    core::SetEndProgramHook(nullptr);
    core::EndProgram(status);
}

}  // namespace

int main() {
    int framesPerSecond = PageVirtualFramesPerSecond();
    virtualClock = framesPerSecond > 0;
    frameLimit = int64_t(PageFrameLimit());
    if (virtualClock) audio::UseVirtualClock(framesPerSecond, nullptr);
    core::SetEndProgramHook(ReportEnd);
    core::LoopHooks hooks;
    hooks.stepStarting = StepStarting;
    hooks.frameEntered = FrameEntered;
    hooks.stepDone = StepDone;
    core::SetLoopHooks(hooks);
    core::RunShow();
}
