// The drawing side of start-up: what the show, the tests and the benchmark start before any platform service.
#pragma once
#include <cstdint>

namespace parts {

// The first steps of start-up, in the current folder: the Archive directory,
// the screen geometry, the cleared BackBuffer and the engine's tables.
void StartRuntime();
// Every picture, mesh and table of the three demo parts.
void LoadPartAssets();
// Everything the show changes as it plays put back as it was before its
// first frame: the timeline, the random sequence, the shared blit level,
// every part's state and both frames black. The pictures and tables loaded
// stay; nothing is allocated.
void ResetShowState();

// The first frame of a clock of framesPerSecond frames that begins at or
// after the tick: frame n begins n / framesPerSecond seconds after the start.
int64_t FirstFrameAt(int32_t ticks, int32_t framesPerSecond);

// Ticks of the timeline in a second.
constexpr int32_t kTicksPerSecond = 100;

// Frames that present nothing (a part's first call, the last ticks of a part
// after its last picture, the hand-over) follow each other for at most this
// many ticks.
constexpr int32_t kLongestUndrawnTicks = 20;
// The first frame to draw so that, with the frames before it run without
// drawing (core::DrawingSkipped), frame `frame` and every frame after it are
// drawn exactly as in a whole run: every frame that presents rewrites the
// whole Screen from pictures and from a BackBuffer it rewrites first (the
// warp leaves the BackBuffer's last row, which the opening's pictures do not
// reach: it stays as start-up cleared it), so only the last picture
// presented before `frame` must be drawn.
int64_t FirstFrameToDraw(int64_t frame, int32_t framesPerSecond);

// What moves the show on, one tick and one frame at a time (the show's timer
// tick and loop step, or a stand-in).
struct ShowSteps {
    void (*tick)();
    void (*frame)();
};
// The show put back to its start (ResetShowState), then played on as with
// one frame per tick, up to just before frame `tick` is drawn: frames 0 to
// tick - 1 run, each after as many ticks as its number, and then the ticks
// up to `tick`. The frames before the last few run without drawing
// (core::DrawingSkipped); those are drawn, so the Screen holds frame
// tick - 1 exactly as a whole run draws it. The frames stop early once
// endsShow() is true. Nothing is allocated.
void PlayShowTo(int32_t tick, const ShowSteps& steps, bool (*endsShow)());

}  // namespace parts
