// Fixed-point rotations of Vec3 arrays and of the Scene's vertices and normals.
#pragma once
#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

// A rotation is a Fixed16 sine s and cosine c, used as given (a shorter pair
// also scales). Every product is a raster::FixedMul; sums wrap at 32 bits.
// About y: x' = x c - z s, z' = x s + z c.
void RotateArrayY(Fixed16 s, Fixed16 c, Vec3* array, int32_t count);
// About x: y' = y c - z s, z' = y s + z c.
void RotateArrayX(Fixed16 s, Fixed16 c, Vec3* array, int32_t count);
// About z: x' = x c - y s, y' = x s + y c.
void RotateArrayZ(Fixed16 s, Fixed16 c, Vec3* array, int32_t count);
// RotateArrayZ with the TrigTables entries of angle & 0x3FFF.
void RotateArrayZByAngle(AngleUnit angle, int32_t count, Vec3* array);

// Over elements 0 .. vertexCount-1 of Scene.vertices or Scene.normals.
void RotateSceneY(Fixed16 s, Fixed16 c);
void RotateNormalsY(Fixed16 s, Fixed16 c);
void RotateSceneX(Fixed16 s, Fixed16 c);
void RotateNormalsX(Fixed16 s, Fixed16 c);
void RotateSceneZ(AngleUnit angle);
void RotateNormalsZ(AngleUnit angle);

}  // namespace engine3d
