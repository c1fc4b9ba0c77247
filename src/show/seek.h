// Bringing the show to any moment exactly: the parts put back to their start and played on undrawn, frame by frame.
#pragma once
#include <atomic>
#include <cstdint>

namespace show {

// The show's moment in ticks of 1/100 s: how many times TimerTick has run
// since the show began, which is the time its sound has played. A jump sets it.
extern std::atomic<int32_t> ShowTicks;

// Where a demo part (1, 2, 3) begins when every frame sees one tick more (as
// at 100 frames a second): the tick of its first call, which comes one frame
// after the previous part handed over. A jump to a part lands there, as a run
// from the start would show it.
int32_t PartStartTick(int32_t part);
// The demo part (1, 2 or 3) playing at a moment, by those starts.
int32_t PartAtTick(int32_t tick);

// Brings the show to `tick` as a run from the start with one frame per tick
// has it just before its frame `tick` is drawn: every part's state, the
// random sequence, the credits' drift, the ripples and the morph are put back
// to the start and played on through frames 0 to tick - 1 (the last ones
// drawn, the others not), and TimerTick has run `tick` times. The Screen then
// holds frame tick - 1. The caller keeps the timer from running meanwhile.
// Nothing is allocated. A tick at or past the end of the show is taken as the
// show's last moment.
void BringShowTo(int32_t tick);

}  // namespace show
