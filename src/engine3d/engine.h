// The 3D engine's start-up: the scene arrays and the trigonometric tables.
#pragma once

namespace engine3d {

// Builds the TrigTables and allocates the Scene; run once at start-up.
void InitEngine();

}  // namespace engine3d
