// The 3D engine: start-up and every operation a demo part calls.
#pragma once

#include "engine3d/camera.h"
#include "engine3d/clip.h"
#include "engine3d/draw.h"
#include "engine3d/mesh.h"
#include "engine3d/projection.h"
#include "engine3d/scene.h"
#include "engine3d/transform.h"
#include "engine3d/trig.h"

namespace engine3d {

// Allocates the Scene arrays, builds the TrigTables and turns back-face
// culling on. Called once at start-up, after the screen geometry is set.
void InitEngine();

}  // namespace engine3d
