// The player of the real-time show: pause, jumps back and forth, and a start at any moment.
#pragma once
#include <cstdint>

namespace show {

// Space pauses and resumes; Left and Right go 5 seconds back and on; Page Up
// and Page Down go to the start of the previous and the next part (Page Up
// in the opening: its start); 1, 2 and 3 to the start of the opening, the
// flight and the thanks; Home starts again. Other keys do nothing. Called by
// LoopStep with each key read but Escape.
void PlayerKey(int key);

// Whether the show is paused: LoopStep then draws nothing new and shows the
// picture it has, while the sound and the timer stand still.
bool ShowPaused();

// A jump of the running show to `tick` (show/seek.h: ShowTicks): the picture
// of that moment at once, and the sound from the same moment as soon as the
// decoder has reached it; ticks go on with the sound. A paused show stays
// paused. A moment at or past the show's end is taken as its last.
void JumpTo(int32_t tick);

// Where the next jump of a key lands, from the moment `now`; -1 for a key
// that does not jump.
int32_t JumpTarget(int key, int32_t now);

// What the real-time show does before its soundtrack starts when it starts
// at a later moment (morva --start): the picture of that moment, and the
// soundtrack from there. 0 (the default): from the beginning.
void SetStartTick(int32_t tick);
int32_t StartTick();

}  // namespace show
