// morva in a web page: the show drawn on the page's canvas with Web Audio,
// yielding to the browser once per frame. On the virtual clock
// (clock=virtual) it runs as morva-render does: no sound, as fast as the
// page can draw, every frame drawn.
#include <emscripten.h>

#include <cstdint>

#include "audio/sound_backends.h"
#include "audio/virtual_clock.h"
#include "core/errors.h"
#include "show/loop.h"
#include "show/platform.h"
#include "show/startup.h"

namespace {

// The page answers these; see show in web/morva-page.js.
EM_JS(int, PageVirtualFramesPerSecond, (), { return Module.morvaPage.virtualFramesPerSecond(); });
EM_JS(double, PageFrameLimit, (), { return Module.morvaPage.frameLimit(); });
// The show's turn ends here and goes on when the page calls wakeUp (in its
// next animation frame, or event-loop turn on the virtual clock): everything
// the show does until it yields again, its exit included, runs inside that
// call, where the page takes the exit as the end it is.
EM_JS(void, PageNextFrame, (), { Asyncify.handleSleep(function(wakeUp) { Module.morvaPage.nextFrame(wakeUp); }); });
EM_JS(void, PageFrameEntered, (int32_t part, int32_t tick), { Module.morvaPage.frameEntered(part, tick); });
EM_JS(void, PageFrameDone, (), { Module.morvaPage.frameDone(); });
EM_JS(void, PageShowEnding, (int status, int32_t errorCode), { Module.morvaPage.showEnding(status, errorCode); });

bool virtualClock = false;
int64_t frameLimit = -1;  // end the show before this frame; -1: run to its end
int64_t frameIndex = 0;   // the LoopStep running, from 0

// Before each frame: the browser's turn (an animation frame, or on the
// virtual clock just a turn of its event loop), then the time owed.
void StepStarting() {
    // As if Escape had been pressed before this frame.
    if (frameIndex == frameLimit) show::EndShow();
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
    show::UseWebPlatform(framesPerSecond);
    core::SetEndProgramHook(ReportEnd);
    show::SetLoopHooks({StepStarting, FrameEntered, StepDone});
    show::RunShow();
}
