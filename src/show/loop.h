// The main loop step, the 100 Hz tick, the part sequencer and the end of the show.
#pragma once
#include <cstdint>

#include "core/timeline.h"

namespace show {

using PartFunction = void (*)();

// Indexed by PartIndex: what LoopStep draws and what TimerTick runs.
extern const PartFunction FrameFunctions[core::kPartCount];
extern const PartFunction TickFunctions[core::kPartCount];

// One frame: one key read (Escape ends the show; the player's keys pause and
// jump, show/player.h), then FrameFunction[PartIndex], then the Screen goes to
// the display. While paused only the key and the Screen.
void LoopStep();
// 100 times a second: TickCount + 1 (and the show's moment, ShowTicks, with
// it), then TickFunction[PartIndex].
void TimerTick();

// Part 0: hands over to part 1 once the first tick has come; draws nothing.
void AwaitFirstTick();
// Part 4, and Escape: back to the console, the exit text, status 0.
[[noreturn]] void EndShow();
// quendral.asc, up to 65536 bytes and up to its first NUL, on standard output.
void PrintExitText();

// What the offline renderer hangs on the loop: its virtual clock moves before
// each step, it logs each frame as the FrameFunction is entered, and it takes
// the Screen after each step. All optional; the real-time show sets none.
struct LoopHooks {
    void (*stepStarting)() = nullptr;
    void (*frameEntered)(int32_t part, int32_t tick) = nullptr;
    void (*stepDone)() = nullptr;
};
void SetLoopHooks(const LoopHooks& hooks);

}  // namespace show
