// The show's keyboard: a queue of characters, Escape = 27.
#include "video/keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace video {

namespace {
// A small ring of characters filled and drained on the main thread. An
// Escape requested from a signal handler comes through an atomic flag and
// is read first: the show is to end.
constexpr int kQueueSize = 256;
int queue[kQueueSize];
int head = 0;
int tail = 0;
std::atomic<bool> escapeRequested{false};
}  // namespace

void RequestEscape() { escapeRequested.store(true); }

void PushKey(int character) {
    int next = (tail + 1) % kQueueSize;
    if (next == head) return;  // full: drop, as a keyboard buffer does
    queue[tail] = character;
    tail = next;
}

bool KeyWaiting() { return escapeRequested.load() || head != tail; }

int ReadKey() {
    if (escapeRequested.exchange(false)) return kEscape;
    if (head != tail) {
        int character = queue[head];
        head = (head + 1) % kQueueSize;
        return character;
    }
    return 0;
}

void DiscardKeys() {
    head = tail = 0;
    escapeRequested.store(false);
    // Keys typed into the terminal meanwhile do not reach the shell either.
#ifndef __EMSCRIPTEN__
    // A browser has no terminal (and emscripten's tcflush aborts).
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
#endif
}

}  // namespace video
