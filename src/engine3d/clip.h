// Near-plane clipping of the Scene's faces, with interpolated normals and mapping.
#pragma once
#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

// A face corner as the clipper sees it.
struct ClipCorner {
    Vec3 position;
    Vec3 normal;
    Fixed16 u, v;
};

// The point where the edge from behind corner a to front corner b meets
// z = Scene.nearZ: every other value interpolated in extended precision and
// truncated toward zero; the position's z is nearZ exactly.
ClipCorner IntersectNear(const ClipCorner& a, const ClipCorner& b);

// Stores near in Scene.nearZ, then cuts every face so that all its corners
// have z >= nearZ: faces wholly behind are removed (the last face takes their
// slot), crossing faces are shortened or split, appending vertices and faces.
// A pass that would overflow the Scene ends the program (ErrorCode 6).
void ClipNearPlane(Fixed16 near);

}  // namespace engine3d
