// The show's keyboard: a queue of characters, Escape = 27.
#pragma once

namespace video {

constexpr int kEscape = 27;

bool KeyWaiting();
// The oldest character; call only when KeyWaiting().
int ReadKey();
void PushKey(int character);
// Asks for an Escape at the next read; safe from a signal handler.
void RequestEscape();
void DiscardKeys();

}  // namespace video
