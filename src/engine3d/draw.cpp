// Mesh submission into the Scene, the draw dispatch to the triangle fillers, and the byte-block moves.
#include "engine3d/draw.h"

#include <cstring>
#include <initializer_list>

#include "core/screen.h"
#include "engine3d/projection.h"

namespace engine3d {

namespace {
// File-scope copy of the tables set by SetSceneTables; every pointer stays null until then, and
// PrepareFace reads them for each face.
SceneTables tables;
}  // namespace

void SetSceneTables(const SceneTables& newTables) { tables = newTables; }
const SceneTables& CurrentSceneTables() { return tables; }

// Indices are rebased by the Scene's vertexCount before this Mesh's vertices are added, so this
// must run before AddMeshVertices. For example, with 100 vertices already in the Scene, a Mesh
// face (0, 1, 2) is stored as (100, 101, 102).
void AddMeshFaces(const Mesh& mesh) {
    CheckSceneRoom(Scene.faceCount, mesh.faceCount, kSceneFaceCapacity);
    Face* copy = Scene.faces + Scene.faceCount;
    CopyBytes(mesh.faces, copy, uint32_t(mesh.faceCount) * sizeof(Face));
    // AddMeshMapping and SetMeshFaceTypes use this count to find where this Mesh's faces start
    // (faceCount - lastFaceCount).
    Scene.lastFaceCount = mesh.faceCount;
    const uint32_t offset = uint32_t(Scene.vertexCount);
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        copy[i].a = int32_t(uint32_t(copy[i].a) + offset);
        copy[i].b = int32_t(uint32_t(copy[i].b) + offset);
        copy[i].c = int32_t(uint32_t(copy[i].c) + offset);
    }
    Scene.faceCount += Scene.lastFaceCount;
}

// lastVertexCount lets AddMeshNormals place the normals at the same slots as the vertices just
// copied.
void AddMeshVertices(const Mesh& mesh) {
    CheckSceneRoom(Scene.vertexCount, mesh.vertexCount, kSceneVertexCapacity);
    CopyBytes(mesh.vertices, Scene.vertices + Scene.vertexCount, uint32_t(mesh.vertexCount) * sizeof(Vec3));
    Scene.lastVertexCount = mesh.vertexCount;
    Scene.vertexCount += Scene.lastVertexCount;
}

void AddMeshMapping(const Mesh& mesh) {
    // This start is the first face AddMeshFaces appended for the same Mesh, so mapping row i lines
    // up with face i.
    const int32_t start = Scene.faceCount - Scene.lastFaceCount;
    CheckSceneRoom(start, mesh.faceCount, kSceneFaceCapacity);
    CopyBytes(mesh.mapping, Scene.faceMapping + start, uint32_t(mesh.faceCount) * sizeof(FaceMapping));
}

void AddMeshNormals(const Mesh& mesh) {
    const int32_t start = Scene.vertexCount - Scene.lastVertexCount;
    CheckSceneRoom(start, mesh.vertexCount, kSceneVertexCapacity);
    CopyBytes(mesh.normals, Scene.normals + start, uint32_t(mesh.vertexCount) * sizeof(Vec3));
}

void SetMeshFaceTypes(const Mesh& mesh) {
    for (int32_t i = Scene.faceCount - Scene.lastFaceCount; i < Scene.faceCount; ++i) Scene.faceTypes[i] = mesh.type;
}

namespace {
// The position's x and y are the projected screen values, because DrawScene projects before it
// prepares faces. Normals lie in [-128.0, 128.0), so the light-map coordinates fall in [0, 256.0).
// For example, a normal x of -128.0 gives 0.
raster::SetupVertex SetupOf(int32_t vertex, Fixed16 u, Fixed16 v) {
    const Vec3& position = Scene.vertices[vertex];
    const Vec3& normal = Scene.normals[vertex];
    return {position.x,
            position.y,
            u,
            v,
            int32_t(uint32_t(normal.x) + uint32_t(kLightMapCentre)),
            int32_t(uint32_t(normal.y) + uint32_t(kLightMapCentre))};
}
}  // namespace

// The three lit types break out to share lightMapLit below. The bump type returns early with its
// own light map and filler.
FaceFiller PrepareFace(int32_t f, Pixel* target, raster::TriangleSetup& setup) {
    const Face& face = Scene.faces[f];
    const FaceMapping& m = Scene.faceMapping[f];
    setup.vertex[0] = SetupOf(face.a, m.uA, m.vA);
    setup.vertex[1] = SetupOf(face.b, m.uB, m.vB);
    setup.vertex[2] = SetupOf(face.c, m.uC, m.vC);
    setup.target = target;
    switch (Scene.faceTypes[f]) {
        case kMeshBump:
            setup.texture = tables.bumpTexture;
            setup.lightMap = tables.lightMapBump;
            return FaceFiller::kBump;
        case kMeshTexture7:
            setup.texture = tables.texture7;
            break;
        case kMeshTiles:
            setup.texture = tables.tiles;
            break;
        case kMeshTexture6:
            setup.texture = tables.texture6;
            break;
        default:
            // No Mesh has another type; such a face has nothing to be drawn with.
            setup.texture = nullptr;
            setup.lightMap = nullptr;
            return FaceFiller::kNone;
    }
    setup.lightMap = tables.lightMapLit;
    return FaceFiller::kLit;
}

void DrawScene(Pixel* target) {
    // Returning early skips projection and sorting, so an empty Scene touches neither the vertices
    // nor the draw list.
    if (Scene.faceCount == 0) return;
    // Before any SetScreenGeometry the record holds no projection: the narrow
    // one belongs to its default 320 x 200.
    auto projectFaces = core::ScreenConfig.projectFaces ? core::ScreenConfig.projectFaces : ProjectAndCollectNarrow;
    projectFaces();
    SortDrawList();
    raster::TriangleSetup setup;
    // The draw list is indexed from 1 to drawCount, as ProjectAndCollect fills it. SortDrawList
    // orders it by descending key, that is by the summed z of the corners, so farther faces are
    // drawn first and nearer ones paint over them.
    for (int32_t n = 1; n <= Scene.drawCount; ++n) {
        // Every field is filled again for each face: the fillers reorder the vertices.
        switch (PrepareFace(Scene.drawList[n].face, target, setup)) {
            case FaceFiller::kLit:
                raster::FillLitTriangle(setup);
                break;
            case FaceFiller::kBump:
                raster::FillBumpTriangle(setup);
                break;
            case FaceFiller::kNone:
                break;
        }
    }
}

// The odd bytes go first, then the eight-byte blocks. For example, a count of 13 copies 1 byte,
// then 4, then one block of 8. Every access goes through memcpy, so neither pointer needs any
// alignment.
void CopyBytes(const void* src, void* dst, uint32_t count) {
    auto* from = static_cast<const unsigned char*>(src);
    auto* to = static_cast<unsigned char*>(dst);
    for (uint32_t step : {1u, 2u, 4u}) {
        if (count & step) {
            std::memcpy(to, from, step);
            to += step;
            from += step;
        }
    }
    for (uint32_t blocks = count / 8; blocks > 0; --blocks) {
        uint64_t block;
        std::memcpy(&block, from, 8);
        std::memcpy(to, &block, 8);
        to += 8;
        from += 8;
    }
}

void FillBytes(void* dst, uint32_t count, uint32_t value) {
    auto* to = static_cast<unsigned char*>(dst);
    // The low byte is repeated into all eight bytes, so each step, whatever its size, writes only
    // that byte. For example, a value of 0x1234 fills with 0x34.
    const uint64_t pattern = uint64_t(value & 0xFF) * 0x0101010101010101ull;
    for (uint32_t step : {1u, 2u, 4u}) {
        if (count & step) {
            std::memcpy(to, &pattern, step);
            to += step;
        }
    }
    for (uint32_t blocks = count / 8; blocks > 0; --blocks) {
        std::memcpy(to, &pattern, 8);
        to += 8;
    }
}

}  // namespace engine3d
