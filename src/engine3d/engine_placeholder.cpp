// Placeholder for the 3D engine's start-up until the engine lands.
#include "engine3d/engine.h"

namespace engine3d {

void InitEngine() {}

}  // namespace engine3d
