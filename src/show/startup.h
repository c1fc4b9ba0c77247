// The start-up sequence of the show, run by the program entry.
#pragma once

namespace show {

// Loads everything (parts::StartRuntime, parts::LoadPartAssets), starts the
// sound and the display, then plays the soundtrack, which runs the show;
// afterwards the show goes on silently. Never returns: the show ends through
// EndShow or a fatal error.
[[noreturn]] void RunShow();

}  // namespace show
