// The show's keyboard: a queue of characters, Escape = 27.
#pragma once

namespace video {

constexpr int kEscape = 27;
// Keys that are no character, above the 0..255 of characters: the player's
// jumps (show/player.h).
constexpr int kKeyLeft = 0x100;
constexpr int kKeyRight = 0x101;
constexpr int kKeyPageUp = 0x102;
constexpr int kKeyPageDown = 0x103;
constexpr int kKeyHome = 0x104;

bool KeyWaiting();
// The oldest character; call only when KeyWaiting().
int ReadKey();
void PushKey(int character);
// Asks for an Escape at the next read; safe from a signal handler.
void RequestEscape();
void DiscardKeys();

}  // namespace video
