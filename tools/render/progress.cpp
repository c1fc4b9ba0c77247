// The renderer's progress line on standard error: frame, part, share of the show done, frames per second.
#include "render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace render {

namespace {
using Clock = std::chrono::steady_clock;

// Set by StartProgress and cleared by EndProgress; while false, ShowProgress and EndProgress do
// nothing, so EndProgress prints at most once per start.
bool active = false;
bool onTerminal = false;
// Clamped to at least 1 by StartProgress, so the percentage never divides by zero.
int64_t expected = 1;
Clock::time_point started;
Clock::time_point lastShown;
// Starts at 0, so off a terminal the first line appears only at 10%.
int64_t lastTenth = 0;
bool lineOpen = false;

void Print(int64_t framesDone, int32_t part, int percent) {
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    double rate = seconds > 0 ? double(framesDone) / seconds : 0.0;
    // On a terminal "\r\033[K" returns to the line's start and clears it, redrawing in place;
    // elsewhere each call ends its own line.
    std::fprintf(stderr, "%sframe %lld  part %d  %3d%%  %.1f frames/s%s", onTerminal ? "\r\033[K" : "",
                 static_cast<long long>(framesDone), part, percent, rate, onTerminal ? "" : "\n");
    std::fflush(stderr);
    // Records that the terminal line still lacks its newline, which EndProgress adds.
    lineOpen = onTerminal;
}
}  // namespace

void StartProgress(int64_t expectedFrames) {
    active = true;
    onTerminal = isatty(STDERR_FILENO) != 0;
    expected = std::max<int64_t>(expectedFrames, 1);
    started = lastShown = Clock::now();
    lastTenth = 0;
}

void ShowProgress(int64_t framesDone, int32_t part) {
    if (!active) return;
    // Capped at 99 so an underestimate never shows 100% early: 150 frames of 100 expected gives
    // 99.
    int percent = int(std::min<int64_t>(framesDone * 100 / expected, 99));
    if (onTerminal) {
        Clock::time_point now = Clock::now();
        if (now - lastShown < std::chrono::milliseconds(250)) return;
        lastShown = now;
    } else {
        // At 37% the tenth is 3; a line prints once per tenth, the first time it passes lastTenth.
        if (percent / 10 <= lastTenth) return;
        lastTenth = percent / 10;
    }
    Print(framesDone, part, percent);
}

void EndProgress(int64_t framesDone, int32_t part, bool finished) {
    if (!active) return;
    active = false;
    if (finished) {
        Print(framesDone, part, 100);
    }
    if (lineOpen) std::fputc('\n', stderr);
    lineOpen = false;
    std::fflush(stderr);
}

}  // namespace render
