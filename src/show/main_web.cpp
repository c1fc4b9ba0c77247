// morva in a web page: the show drawn on the page's canvas with Web Audio,
// yielding to the browser once per frame. On the virtual clock
// (clock=virtual) it runs as morva-render does: no sound, as fast as the
// page can draw, every frame drawn (from t= on, when given).
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "audio/sound_backends.h"
#include "audio/virtual_clock.h"
#include "core/errors.h"
#include "core/screen.h"
#include "parts/runtime.h"
#include "show/loop.h"
#include "show/platform.h"
#include "show/player.h"
#include "show/seek.h"
#include "show/show_time.h"
#include "show/startup.h"

namespace {

// The page answers these; see web/page/main.js.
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
// The player (see web/page/player.js): the t= moment to start at, as
// typed; a jump asked for by the timeline bar or the system's media controls
// (-1: none); and the player's state for window.morva.
EM_JS(int, PageStartTime, (char* to, int size), {
    const text = Module.morvaPage.startTime();
    stringToUTF8(text, to, size);
    return lengthBytesUTF8(text);
});
EM_JS(int32_t, PageTakeJump, (), { return Module.morvaPage.takeJump(); });
// The show's length and the starts of its three parts, in ticks, for the timeline.
EM_JS(void, PageShowTimes, (int32_t length, int32_t opening, int32_t flight, int32_t thanks), {
    Module.morvaPage.showTimes(length, [ opening, flight, thanks ]);
});
EM_JS(void, PagePlayerState, (int paused, int32_t ticks), { Module.morvaPage.playerState(paused != 0, ticks); });

bool virtualClock = false;
int64_t frameLimit = -1;  // end the show before this frame; -1: run to its end
int64_t frameIndex = 0;   // the LoopStep running, from 0
// On the virtual clock with t=: the frames before drawnFrame run without
// drawing, as morva-render --start runs them.
int64_t drawnFrame = 0;

// Before each frame: the browser's turn (an animation frame, or on the
// virtual clock just a turn of its event loop), then the time owed.
void StepStarting() {
    // As if Escape had been pressed before this frame.
    if (frameIndex == frameLimit) show::EndShow();
    core::DrawingSkipped = frameIndex < drawnFrame;
    // The frames not drawn do not wait for the browser but now and then, so
    // that the page stays responsive.
    if (!core::DrawingSkipped || frameIndex % 256 == 0) PageNextFrame();
    if (virtualClock) {
        audio::AdvanceVirtualClock();
    } else {
        int32_t jump = PageTakeJump();
        if (jump >= 0) show::JumpTo(jump);
        audio::RunOwedTicks();
    }
    PagePlayerState(show::ShowPaused(), show::ShowTicks.load());
}

// t=TIME: on the virtual clock the frames from that moment on are the whole
// run's; in real time the show starts there, as morva --start does. A time
// that is no time ends the show with the reason and status 2.
void ReadStartTime(int32_t framesPerSecond) {
    char text[64];
    int length = PageStartTime(text, sizeof text);
    if (length == 0) return;
    int32_t ticks = 0;
    std::string problem;
    if (length >= int(sizeof text) || !show::ParseShowTime(text, ticks, problem)) {
        if (problem.empty()) problem = "a time is seconds or m:ss";
        core::ReportError(stderr, "morva: t=: " + problem + "\n");
        core::EndProgram(2);
    }
    if (ticks >= show::kShowLengthTicks) {
        core::ReportError(stderr, "morva: t=: past the end of the show\n");
        core::EndProgram(2);
    }
    if (framesPerSecond > 0) {
        drawnFrame = parts::FirstFrameToDraw(parts::FirstFrameAt(ticks, framesPerSecond), framesPerSecond);
    } else {
        show::SetStartTick(ticks);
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
    PageShowTimes(show::kShowLengthTicks, show::PartStartTick(1), show::PartStartTick(2), show::PartStartTick(3));
    ReadStartTime(framesPerSecond);
    show::SetLoopHooks({StepStarting, FrameEntered, StepDone});
    show::RunShow();
}
