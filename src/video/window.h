// The SDL2 window behind the show's display mode (only src/video sees it).
#pragma once
#include <string>

#include "core/types.h"

namespace video {

// Tells SDL to leave SIGINT and SIGTERM to the show. Call before any SDL
// thread runs: SDL's hints are read by its threads without a lock.
void LeaveSignalsToShow();
// A resizable window showing 640 x 480 with its aspect kept; MORVA_SCALE,
// MORVA_FULLSCREEN and MORVA_VSYNC shape it. False with SDL's reason.
bool OpenWindow(std::string& reason);
void CloseWindow();
void PresentWindow(const Pixel* pixels);
// Key presses, window close and quit requests into the key queue.
void PumpWindowEvents();

}  // namespace video
