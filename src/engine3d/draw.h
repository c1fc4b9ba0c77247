// Mesh submission into the Scene, the draw dispatch to the triangle fillers, and the byte-block moves.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "engine3d/mesh.h"
#include "raster/triangle.h"

namespace engine3d {

// The five tables the faces are drawn with, set once by the 3D scene's loader.
struct SceneTables {
    const Pixel* bumpTexture = nullptr;   // type 100: BumpTexture of "txtk.png"
    const Pixel* texture7 = nullptr;      // type 101: "texture7.png"
    const Pixel* tiles = nullptr;         // type 102: "txtl.png"
    const Pixel* texture6 = nullptr;      // type 103: "texture6.png"
    const Pixel* lightMapBump = nullptr;  // type 100: LightMap (510, 510, 510, 0, 17)
    const Pixel* lightMapLit = nullptr;   // types 101..103: LightMap (470, 470, 470, 40, 20)
};

void SetSceneTables(const SceneTables& tables);
const SceneTables& CurrentSceneTables();

// Called for one Mesh in this order: faces, vertices, mapping, normals, types.
// A Mesh that would not fit in the Scene ends the program (ErrorCode 6).
void AddMeshFaces(const Mesh& mesh);  // indices offset by the Scene's vertexCount
void AddMeshVertices(const Mesh& mesh);
void AddMeshMapping(const Mesh& mesh);  // at faceCount - lastFaceCount
void AddMeshNormals(const Mesh& mesh);  // at vertexCount - lastVertexCount
void SetMeshFaceTypes(const Mesh& mesh);

// Light-map coordinates are the normal's x and y plus 128.0.
constexpr Fixed16 kLightMapCentre = 8388608;

enum class FaceFiller { kNone, kLit, kBump };

// Fills the whole filler record for face f: slots a, b, c as vertices 1 to 3
// (projected x, y; the slot's mapping pair; normal x, y + 128.0), the target,
// and the texture and LightMap of the face's type; returns its filler.
FaceFiller PrepareFace(int32_t f, Pixel* target, raster::TriangleSetup& setup);

// Projects, culls and sorts the Scene, then fills every visible face far to
// near into target (ScreenConfig geometry). Nothing at all with no faces.
void DrawScene(Pixel* target);

// count bytes: one if bit 0 is set, two if bit 1, four if bit 2, then count / 8
// blocks of eight, front to back. The blocks must not overlap.
void CopyBytes(const void* src, void* dst, uint32_t count);
// count bytes set to the low byte of value, in the same steps.
void FillBytes(void* dst, uint32_t count, uint32_t value);

}  // namespace engine3d
