// Camera orientation towards a direction, and the step along a closed camera path.
#pragma once
#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

struct ViewOrientation {
    Vec3 direction;         // Fixed16, any length
    Fixed16 headingSine;    // minus the x share of the direction
    Fixed16 headingCosine;  // the z share of the direction
    Fixed16 pitchSine;      // minus the y share of the direction turned by the heading
    Fixed16 pitchCosine;    // the z share of the turned direction
};

// Writes the four sines and cosines from direction. The caller then turns the
// Scene (and normals) about y by (-headingSine, headingCosine), then about x
// by (-pitchSine, pitchCosine). A zero direction gives no rotation.
void OrientTowards(ViewOrientation& view);

struct CameraPath {
    Vec3 position;            // output, Fixed16
    int32_t step;             // inside the current segment
    int32_t segment;          // index of the point the segment starts at
    int32_t stepsPerSegment;  // > 0
    int32_t pointCount;       // > 0
    const Vec3* points;       // the vertices of a vertex file
};

// Writes position for the current step, then advances by one step; the path
// closes from the last point back to the first.
void StepCameraPath(CameraPath& path);

}  // namespace engine3d
