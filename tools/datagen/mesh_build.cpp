// Building meshes in floating point and writing them as the engine's side files.
#include "datagen/mesh_build.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datagen {

namespace {

// 16.16 fixed point, rounded: 1.5 becomes 98304 and -0.25 becomes -16384; a value beyond about
// ±32768 throws.
int32_t ToFixed16(double value) {
    double scaled = std::round(value * 65536.0);
    if (scaled < -2147483648.0 || scaled > 2147483647.0) {
        throw std::runtime_error("mesh value out of Fixed16 range");
    }
    return static_cast<int32_t>(scaled);
}

// Little-endian, low byte first: -1 becomes FF FF FF FF.
void PutWord(std::vector<uint8_t>& out, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

void PutVectors(std::vector<uint8_t>& out, const std::vector<Vec>& vectors, double scale) {
    for (const Vec& v : vectors) {
        PutWord(out, ToFixed16(v.x * scale));
        PutWord(out, ToFixed16(v.y * scale));
        PutWord(out, ToFixed16(v.z * scale));
    }
}

}  // namespace

// Adds a zero normal with each position, so normals stays indexed like positions until
// SmoothNormals fills it.
int MeshBuild::AddVertex(Vec position) {
    positions.push_back(position);
    normals.push_back({});
    return static_cast<int>(positions.size()) - 1;
}

// Recomputes only the normals in [first, last), but every triangle that touches one of those
// vertices contributes to it.
void SmoothNormals(MeshBuild& mesh, int first, int last) {
    for (int i = first; i < last; ++i) {
        mesh.normals[i] = {};
    }
    for (const Triangle& t : mesh.triangles) {
        // The cross product's length is twice the area: larger triangles weigh more.
        Vec n = Cross(mesh.positions[t.b] - mesh.positions[t.a], mesh.positions[t.c] - mesh.positions[t.a]);
        for (int index : {t.a, t.b, t.c}) {
            if (index >= first && index < last) {
                mesh.normals[index] = mesh.normals[index] + n;
            }
        }
    }
    for (int i = first; i < last; ++i) {
        double length = Length(mesh.normals[i]);
        // A vertex with no triangle, or only flat ones, has no direction and is refused.
        if (length <= 0.0) {
            throw std::runtime_error("mesh vertex without a surface around it");
        }
        mesh.normals[i] = mesh.normals[i] * (1.0 / length);
    }
}

// Lays out a grid of (columns + 1) x (rows + 1) vertices, row by row, and joins it into two
// triangles per quad.
void AddPatch(MeshBuild& mesh, int columns, int rows, const std::function<PatchPoint(int column, int row)>& corner,
              Vec inside) {
    int first = static_cast<int>(mesh.positions.size());
    std::vector<TexelPoint> texels;
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            PatchPoint p = corner(column, row);
            mesh.AddVertex(p.position);
            texels.push_back(p.texel);
        }
    }
    // With 4 columns, at(1, 2) is 2 * 5 + 1 = 11.
    auto at = [&](int column, int row) { return row * (columns + 1) + column; };
    // The orientation of the whole patch is decided once, at its middle quad.
    int mc = columns / 2, mr = rows / 2;
    Vec p00 = mesh.positions[first + at(mc, mr)];
    Vec p10 = mesh.positions[first + at(mc + 1, mr)];
    Vec p01 = mesh.positions[first + at(mc, mr + 1)];
    Vec p11 = mesh.positions[first + at(mc + 1, mr + 1)];
    Vec middle = (p00 + p10 + p01 + p11) * 0.25;
    // The cross product of the diagonals is the quad's normal; a normal that points toward
    // `inside` means the corners run the wrong way.
    bool flip = Dot(Cross(p11 - p00, p01 - p10), middle - inside) < 0.0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            int q[4] = {at(column, row), at(column + 1, row), at(column + 1, row + 1), at(column, row + 1)};
            if (flip) {
                // Swapping corners 1 and 3 reverses the order of every quad in the patch.
                std::swap(q[1], q[3]);
            }
            // Alternate the diagonal so that the patch has no grain in one direction.
            int s = (row + column) % 2;
            // When s is 0 the split runs from q0 to q2; when s is 1 it runs from q1 to q3, because
            // k0 is q1 and k3 wraps round to q0.
            int k0 = q[s], k1 = q[s + 1], k2 = q[s + 2], k3 = q[(s + 3) % 4];
            mesh.triangles.push_back({first + k0, first + k1, first + k2, texels[k0], texels[k1], texels[k2]});
            mesh.triangles.push_back({first + k0, first + k2, first + k3, texels[k0], texels[k2], texels[k3]});
        }
    }
    // Only this patch's vertices are recomputed, so earlier patches keep their normals.
    SmoothNormals(mesh, first, static_cast<int>(mesh.positions.size()));
}

std::vector<uint8_t> VertexFile(const std::vector<Vec>& positions) {
    std::vector<uint8_t> out;
    // The vertex file starts with a count; the normal file has no count of its own.
    PutWord(out, static_cast<int32_t>(positions.size()));
    PutVectors(out, positions, 1.0);
    return out;
}

std::vector<uint8_t> NormalFile(const std::vector<Vec>& normals) {
    std::vector<uint8_t> out;
    // The normals are unit length after SmoothNormals and are scaled by kNormalLength before they
    // become fixed point.
    PutVectors(out, normals, kNormalLength);
    return out;
}

std::vector<uint8_t> FaceFile(const MeshBuild& mesh) {
    std::vector<uint8_t> out;
    PutWord(out, static_cast<int32_t>(mesh.triangles.size()));
    for (const Triangle& t : mesh.triangles) {
        // Corners go out as a, c, b; MappingFile uses the same order, ta, tc, tb, so the texels
        // stay with their corners.
        PutWord(out, t.a);
        PutWord(out, t.c);
        PutWord(out, t.b);
    }
    return out;
}

std::vector<uint8_t> MappingFile(const MeshBuild& mesh) {
    std::vector<uint8_t> out;
    for (const Triangle& t : mesh.triangles) {
        // Only the low 8 bits of a texel coordinate's integer part select the texel, so
        // each face moves by whole texture repeats until its smallest u and v lie in
        // 0..255: the same picture, with small, non-negative numbers for the filler.
        double shiftU = 256.0 * std::floor(std::min({t.ta.u, t.tb.u, t.tc.u}) / 256.0);
        double shiftV = 256.0 * std::floor(std::min({t.ta.v, t.tb.v, t.tc.v}) / 256.0);
        for (const TexelPoint& p : {t.ta, t.tc, t.tb}) {
            PutWord(out, ToFixed16(p.u - shiftU));
            PutWord(out, ToFixed16(p.v - shiftV));
        }
    }
    return out;
}

// Each mesh becomes four members, named base plus .onv, .onf, .omm and .onw.
void AddMeshMembers(std::vector<toolkit::Member>& members, const std::string& base, const MeshBuild& mesh) {
    members.push_back({base + ".onv", VertexFile(mesh.positions)});
    members.push_back({base + ".onf", FaceFile(mesh)});
    members.push_back({base + ".omm", MappingFile(mesh)});
    members.push_back({base + ".onw", NormalFile(mesh.normals)});
}

}  // namespace datagen
