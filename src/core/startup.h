// The start-up sequence of the show, run by the program entry.
#pragma once

namespace core {

// The first steps of start-up, in the current folder: the Archive directory,
// the screen geometry, the cleared BackBuffer and the engine's tables.
void StartRuntime();
// Every picture, mesh and table of the three demo parts.
void LoadPartAssets();

// Loads everything, starts the sound and the display, then plays the
// soundtrack, which runs the show; afterwards the show goes on silently.
// Never returns: the show ends through EndShow or a fatal error.
[[noreturn]] void RunShow();

}  // namespace core
