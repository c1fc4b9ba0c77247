// The one global Scene, start-up of the engine and the element-wise Vec3 operations.
#include "engine3d/scene.h"

#include <cstring>

#include "core/errors.h"
#include "core/system.h"
#include "engine3d/engine.h"
#include "raster/fixed16_ops.h"

namespace engine3d {

SceneRecord Scene;

namespace {
using raster::WrapAdd;
using raster::WrapSub;
// Truncating division; INT32_MIN / -1 wraps to INT32_MIN instead of trapping.
inline int32_t TruncDiv(int32_t a, int32_t d) { return static_cast<int32_t>(static_cast<uint32_t>(int64_t{a} / d)); }

template <typename T>
T* AllocArray(int32_t count) {
    // The product is computed in size_t; the largest here, 30000 FaceMapping records, is 720000
    // bytes and fits the uint32_t request.
    void* block = core::AllocChecked(static_cast<uint32_t>(sizeof(T) * count));
    // Zeroed, so that a frame never shows what the allocator left behind.
    std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}
}  // namespace

// Allocates every Scene array once at full capacity. It also builds the trig tables that SineOf
// and CosineOf index for the rotations, and turns back-face culling on.
void InitEngine() {
    Scene.vertices = AllocArray<Vec3>(kSceneVertexCapacity);
    Scene.normals = AllocArray<Vec3>(kSceneVertexCapacity);
    Scene.faces = AllocArray<Face>(kSceneFaceCapacity);
    Scene.faceMapping = AllocArray<FaceMapping>(kSceneFaceCapacity);
    Scene.faceTypes = AllocArray<int32_t>(kSceneFaceCapacity);
    Scene.drawList = AllocArray<DrawEntry>(kDrawListCapacity);
    BuildTrigTables();
    Scene.cullBackFaces = true;
}

// Sums in 64 bits, so a huge count cannot wrap past the test: used 29990 plus count 20 gives 30010
// > 30000 and ends the frame, while 29980 plus 20 exactly fills the array and passes.
void CheckSceneRoom(int32_t used, int32_t count, int32_t capacity) {
    if (used < 0 || count < 0 || int64_t{used} + count > capacity) core::FatalError(core::kErrorInternalMemory);
}

// Leaves drawCount, nearZ and cullBackFaces as they were.
void ResetScene() {
    Scene.vertexCount = 0;
    Scene.faceCount = 0;
    Scene.lastVertexCount = 0;
    Scene.lastFaceCount = 0;
}

void TranslateScene(Fixed16 dx, Fixed16 dy, Fixed16 dz) {
    for (int32_t i = 0; i < Scene.vertexCount; ++i) {
        Vec3& v = Scene.vertices[i];
        v.x = WrapAdd(v.x, dx);
        v.y = WrapAdd(v.y, dy);
        v.z = WrapAdd(v.z, dz);
    }
}

void AddVectors(Vec3* dst, const Vec3* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        dst[i].x = WrapAdd(dst[i].x, src[i].x);
        dst[i].y = WrapAdd(dst[i].y, src[i].y);
        dst[i].z = WrapAdd(dst[i].z, src[i].z);
    }
}

void SubtractVectors(Vec3* dst, const Vec3* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        dst[i].x = WrapSub(dst[i].x, src[i].x);
        dst[i].y = WrapSub(dst[i].y, src[i].y);
        dst[i].z = WrapSub(dst[i].z, src[i].z);
    }
}

// TruncDiv rounds toward zero, so -7 divided by 2 gives -3, not -4; d is not checked here.
void DivideVectors(Vec3* dst, int32_t d, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        dst[i].x = TruncDiv(dst[i].x, d);
        dst[i].y = TruncDiv(dst[i].y, d);
        dst[i].z = TruncDiv(dst[i].z, d);
    }
}

}  // namespace engine3d
