// Meshes: the four side files (vertices, faces, mapping, normals) and their loaders.
#pragma once
#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

// Mesh types: which texture, light map and filler draw its faces.
constexpr int32_t kMeshBump = 100;      // bump texture "txtk.png"
constexpr int32_t kMeshTexture7 = 101;  // "texture7.png"
constexpr int32_t kMeshTiles = 102;     // "txtl.png"
constexpr int32_t kMeshTexture6 = 103;  // "texture6.png"

// A 3D object kept between frames; arrays allocated once by the loaders.
struct Mesh {
    int32_t faceCount = 0;
    int32_t vertexCount = 0;
    Vec3* vertices = nullptr;  // Fixed16, object space
    Face* faces = nullptr;     // indices into this Mesh's own vertices
    FaceMapping* mapping = nullptr;
    Vec3* normals = nullptr;  // one per vertex, components in [-128.0, 128.0)
    int32_t type = 0;         // kMeshBump .. kMeshTexture6
};

// Side files: little-endian signed 32-bit words, no header but the counts.
// "%s.onv": count, then count x (x, y, z); "%s.onf": count, then count x (a, b, c);
// "%s.omm": faceCount x (uA, vA, uB, vB, uC, vC); "%s.onw": vertexCount x (x, y, z).
constexpr const char* kVertexFileExtension = ".onv";
constexpr const char* kFaceFileExtension = ".onf";
constexpr const char* kMappingFileExtension = ".omm";
constexpr const char* kNormalFileExtension = ".onw";
constexpr int kCountBytes = 4;

// Each opens its file with core::OpenDataFile and reads the count (if it has
// one) and the array. A count that is negative, larger than the Scene holds
// or larger than the file's data ends the program with ErrorCode 2 and the
// file's name; a count of 0 is a failed allocation (ErrorCode 6).
void ReadVertexFile(const char* baseName, Mesh& mesh);
void ReadFaceFile(const char* baseName, Mesh& mesh);
void ReadMappingFile(const char* baseName, Mesh& mesh);  // needs faceCount
void ReadNormalFile(const char* baseName, Mesh& mesh);   // needs vertexCount

// Faces, vertices, mapping, normals, then the type. A face index outside the
// Mesh's own vertices ends the program with ErrorCode 2 naming the face file.
void LoadMesh(const char* baseName, Mesh& mesh, int32_t type);
// Vertices and normals only (morph keyframes): faceCount stays 0.
void LoadMeshShape(const char* baseName, Mesh& mesh, int32_t type);

}  // namespace engine3d
