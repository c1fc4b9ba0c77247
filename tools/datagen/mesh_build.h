// Building meshes in floating point and writing them as the engine's side files.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/archive_pack.h"

namespace datagen {

struct Vec {
    double x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Normalised(Vec a) { return a * (1.0 / Length(a)); }

// Texture coordinates in texels of a 256 x 256 texture.
struct TexelPoint {
    double u = 0, v = 0;
};

// A triangle counter-clockwise seen from outside (its right-handed normal points out),
// with the texture coordinates of its three corners.
struct Triangle {
    int a, b, c;
    TexelPoint ta, tb, tc;
};

struct MeshBuild {
    std::vector<Vec> positions;
    std::vector<Vec> normals;  // unit length, pointing out of the solid
    std::vector<Triangle> triangles;

    int AddVertex(Vec position);
};

// One point of a grid patch: where it lies and where the texture puts it.
struct PatchPoint {
    Vec position;
    TexelPoint texel;
};

// Adds a patch of columns x rows quads from the corner function (column 0..columns,
// row 0..rows), wound so that it faces away from `inside`, with normals smoothed over
// the patch alone (a flat patch gets flat normals, a curved one follows its curve).
void AddPatch(MeshBuild& mesh, int columns, int rows, const std::function<PatchPoint(int column, int row)>& corner,
              Vec inside);

// Sets the normals of vertices first..last-1 to the area-weighted mean of the normals of
// the triangles that use them.
void SmoothNormals(MeshBuild& mesh, int first, int last);

// The side files. Normals are written 127.5 long so that every component stays inside
// -128.0 .. +127.99 through any rotation. Faces are written a, c, b: the engine keeps a
// face whose corners run clockwise on its y-down screen, which is a right-handed
// triangle seen from behind, so the outward counter-clockwise triangles are turned over.
constexpr double kNormalLength = 127.5;
std::vector<uint8_t> VertexFile(const std::vector<Vec>& positions);
std::vector<uint8_t> NormalFile(const std::vector<Vec>& normals);
std::vector<uint8_t> FaceFile(const MeshBuild& mesh);
std::vector<uint8_t> MappingFile(const MeshBuild& mesh);

// The four members "<base>.onv", ".onf", ".omm", ".onw" of a drawn mesh.
void AddMeshMembers(std::vector<toolkit::Member>& members, const std::string& base, const MeshBuild& mesh);

}  // namespace datagen
