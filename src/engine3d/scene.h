// The engine's records, the one global Scene and the element-wise operations on Vec3 arrays.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace engine3d {

// Positions and normals, Fixed16.
struct Vec3 {
    int32_t x, y, z;
};

// Vertex indices into Scene.vertices; slots a, b, c are the filler's first, second and third vertex.
struct Face {
    int32_t a, b, c;
};

// Texel coordinates (Fixed16, 256 x 256 texture) of face slots a, b and c.
struct FaceMapping {
    Fixed16 uA, vA, uB, vB, uC, vC;
};

// A visible face of the frame: larger keys are farther away.
struct DrawEntry {
    int32_t key;
    int32_t face;
};

static_assert(sizeof(Vec3) == 12 && sizeof(Face) == 12 && sizeof(FaceMapping) == 24 && sizeof(DrawEntry) == 8,
              "the side files and the block copies rely on packed records");

constexpr int32_t kSceneVertexCapacity = 30000;
constexpr int32_t kSceneFaceCapacity = 30000;
// Entries are used from index 1, so one more than the faces: every face of a
// full Scene can be listed.
constexpr int32_t kDrawListCapacity = kSceneFaceCapacity + 1;

struct SceneRecord {
    Vec3* vertices = nullptr;  // camera space after the transforms; x, y screen after projection
    Vec3* normals = nullptr;   // parallel to vertices
    Face* faces = nullptr;
    FaceMapping* faceMapping = nullptr;  // parallel to faces
    int32_t* faceTypes = nullptr;        // parallel to faces: 100..103
    DrawEntry* drawList = nullptr;       // indices 1..drawCount
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    int32_t lastVertexCount = 0;
    int32_t lastFaceCount = 0;
    int32_t drawCount = 0;
    Fixed16 nearZ = 0;
    bool cullBackFaces = false;
};

extern SceneRecord Scene;

// Ends the frame through the fatal-error path (ErrorCode 6) when `count` more
// elements after `used` would pass `capacity`.
void CheckSceneRoom(int32_t used, int32_t count, int32_t capacity);

// Empties the Scene (counts only; array contents stay).
void ResetScene();
// Adds the offsets to every vertex in use; normals are not touched.
void TranslateScene(Fixed16 dx, Fixed16 dy, Fixed16 dz);

// Element-wise on `count` elements (nothing for count <= 0), wrapping at 32 bits.
void AddVectors(Vec3* dst, const Vec3* src, int32_t count);
void SubtractVectors(Vec3* dst, const Vec3* src, int32_t count);
// Each component divided by d (d != 0), truncating toward zero.
void DivideVectors(Vec3* dst, int32_t d, int32_t count);

}  // namespace engine3d
