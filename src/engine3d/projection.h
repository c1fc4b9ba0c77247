// Perspective projection of the Scene, back-face culling, the draw list and its depth sort.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "engine3d/scene.h"

namespace engine3d {

// Projection scales: 512 pixels from a screen width of 640 up, 256 below.
constexpr Fixed16 kWideScale = 33554432;
constexpr Fixed16 kNarrowScale = 16777216;

// One coordinate: q x scale / z in extended precision, rounded to the nearest
// integer (ties to even), plus centre, wrapping at 32 bits. A quotient outside
// the 32-bit range (z = 0 included) becomes -2^31 before the centre is added.
Fixed16 ProjectCoordinate(Fixed16 q, Fixed16 z, Fixed16 scale, Fixed16 centre);

// Every Scene vertex: x and y become Fixed16 screen positions around
// ScreenConfig centreX, centreY; z keeps its camera-space value.
void ProjectScene(Fixed16 scale);
// The projection, then the face pass: drawList[1 .. drawCount] gets the faces
// that face the viewer (clockwise on screen), in face order, with their keys.
void ProjectAndCollect(Fixed16 scale);

// The variants that SetScreenGeometry puts in the ScreenConfig slots (this
// file installs them in the screen record at program start).
void ProjectSceneWide();
void ProjectSceneNarrow();
void ProjectAndCollectWide();
void ProjectAndCollectNarrow();

// The back-face test on projected corners: true when the whole-pixel
// differences give dxB dyC - dxC dyB > 0 (clockwise with y downward).
bool FacesViewer(const Vec3& a, const Vec3& b, const Vec3& c);
// Depth key: the corners' z sum with bit 0 cleared, doubled (32-bit wrap).
int32_t DepthKey(const Vec3& a, const Vec3& b, const Vec3& c);

// drawList entries 1 .. drawCount by descending key, with a fixed order of
// equal keys (the partition of the show's quicksort).
void SortDrawList();

}  // namespace engine3d
