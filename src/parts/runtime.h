// The drawing side of start-up: what the show, the tests and the benchmark start before any platform service.
#pragma once

namespace parts {

// The first steps of start-up, in the current folder: the Archive directory,
// the screen geometry, the cleared BackBuffer and the engine's tables.
void StartRuntime();
// Every picture, mesh and table of the three demo parts.
void LoadPartAssets();

}  // namespace parts
