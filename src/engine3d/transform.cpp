// Fixed-point rotations of Vec3 arrays and of the Scene's vertices and normals.
#include "engine3d/transform.h"

#include "engine3d/trig.h"
#include "raster/fixed16_ops.h"

namespace engine3d {

namespace {
// p x c - q x s and p x s + q x c, from the old p and q, wrapping at 32 bits.
inline void Turn(Fixed16 s, Fixed16 c, int32_t& p, int32_t& q) {
    using raster::FixedMul;
    using raster::WrapAdd;
    using raster::WrapSub;
    Fixed16 newP = WrapSub(FixedMul(p, c), FixedMul(q, s));
    Fixed16 newQ = WrapAdd(FixedMul(p, s), FixedMul(q, c));
    p = newP;
    q = newQ;
}
}  // namespace

void RotateArrayY(Fixed16 s, Fixed16 c, Vec3* array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Turn(s, c, array[i].x, array[i].z);
}

void RotateArrayX(Fixed16 s, Fixed16 c, Vec3* array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Turn(s, c, array[i].y, array[i].z);
}

void RotateArrayZ(Fixed16 s, Fixed16 c, Vec3* array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Turn(s, c, array[i].x, array[i].y);
}

void RotateArrayZByAngle(AngleUnit angle, int32_t count, Vec3* array) {
    RotateArrayZ(SineOf(angle), CosineOf(angle), array, count);
}

void RotateSceneY(Fixed16 s, Fixed16 c) { RotateArrayY(s, c, Scene.vertices, Scene.vertexCount); }
void RotateNormalsY(Fixed16 s, Fixed16 c) { RotateArrayY(s, c, Scene.normals, Scene.vertexCount); }
void RotateSceneX(Fixed16 s, Fixed16 c) { RotateArrayX(s, c, Scene.vertices, Scene.vertexCount); }
void RotateNormalsX(Fixed16 s, Fixed16 c) { RotateArrayX(s, c, Scene.normals, Scene.vertexCount); }
void RotateSceneZ(AngleUnit angle) { RotateArrayZByAngle(angle, Scene.vertexCount, Scene.vertices); }
void RotateNormalsZ(AngleUnit angle) { RotateArrayZByAngle(angle, Scene.vertexCount, Scene.normals); }

}  // namespace engine3d
