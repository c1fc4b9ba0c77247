// The generated meshes and camera path of the 3D flight, read back from build/data/morva.dat.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "common/archive_pack.h"
#include "parts/timeline.h"

namespace {

// ---- Reading the archive and the side files ----------------------------------------

constexpr int kEntrySize = 19;
constexpr int kNameField = 15;
constexpr double kFixedOne = 65536.0;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }

struct Face {
    int32_t a, b, c;
};
struct Mapping {
    int32_t uA, vA, uB, vB, uC, vC;
};

// A mesh as the engine holds it: raw Fixed16 words, plus the positions in world units.
struct Mesh {
    std::vector<std::array<int32_t, 3>> rawVertices, rawNormals;
    std::vector<Face> faces;
    std::vector<Mapping> mapping;
    Vec Position(int i) const {
        return {rawVertices[i][0] / kFixedOne, rawVertices[i][1] / kFixedOne, rawVertices[i][2] / kFixedOne};
    }
    Vec Normal(int i) const {
        return {rawNormals[i][0] / kFixedOne, rawNormals[i][1] / kFixedOne, rawNormals[i][2] / kFixedOne};
    }
};

class Archive {
public:
    explicit Archive(const std::string& path) : bytes_(toolkit::ReadFile(path)) {
        int32_t count = Word(0);
        for (int i = 0; i < count; ++i) {
            size_t entry = 4 + size_t(i) * kEntrySize;
            std::string name(reinterpret_cast<const char*>(&bytes_[entry]),
                             strnlen(reinterpret_cast<const char*>(&bytes_[entry]), kNameField));
            offsets_[name] = Word(entry + kNameField);
        }
        // Members carry no length: a member ends where the next one (by offset) starts.
        std::vector<size_t> starts;
        for (auto& [name, offset] : offsets_) {
            starts.push_back(offset);
        }
        starts.push_back(bytes_.size());
        std::sort(starts.begin(), starts.end());
        for (auto& [name, offset] : offsets_) {
            ends_[name] = *std::upper_bound(starts.begin(), starts.end(), offset);
        }
    }
    bool Has(const std::string& name) const { return offsets_.count(name) != 0; }
    // The member's bytes, as far as the next member.
    std::vector<int32_t> Words(const std::string& name) const {
        size_t start = offsets_.at(name), end = ends_.at(name);
        std::vector<int32_t> words((end - start) / 4);
        std::memcpy(words.data(), &bytes_[start], words.size() * 4);
        return words;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& [name, offset] : offsets_) {
            out.push_back(name);
        }
        return out;
    }

private:
    int32_t Word(size_t at) const {
        int32_t w;
        std::memcpy(&w, &bytes_[at], 4);
        return w;
    }
    std::vector<uint8_t> bytes_;
    std::map<std::string, size_t> offsets_, ends_;
};

// Reads a counted array of 3-word records; the count must be positive and fit the member.
std::vector<std::array<int32_t, 3>> CountedTriples(const Archive& archive, const std::string& name) {
    std::vector<int32_t> w = archive.Words(name);
    EXPECT_GE(w.size(), 1u) << name;
    if (w.empty()) {
        return {};
    }
    int32_t count = w[0];
    EXPECT_GT(count, 0) << name;
    EXPECT_LE(size_t(count) * 3 + 1, w.size()) << name << " is shorter than its count";
    std::vector<std::array<int32_t, 3>> out;
    for (int32_t i = 0; i < count && size_t(i) * 3 + 3 < w.size(); ++i) {
        out.push_back({w[1 + 3 * i], w[2 + 3 * i], w[3 + 3 * i]});
    }
    return out;
}

std::vector<std::array<int32_t, 3>> UncountedTriples(const Archive& archive, const std::string& name, size_t count) {
    std::vector<int32_t> w = archive.Words(name);
    EXPECT_LE(count * 3, w.size()) << name << " is shorter than the vertex count";
    std::vector<std::array<int32_t, 3>> out;
    for (size_t i = 0; i < count && i * 3 + 2 < w.size(); ++i) {
        out.push_back({w[3 * i], w[3 * i + 1], w[3 * i + 2]});
    }
    return out;
}

// The loader's reads: a drawn mesh reads all four files, a keyframe only two.
Mesh ReadMesh(const Archive& archive, const std::string& base, bool drawn) {
    Mesh mesh;
    mesh.rawVertices = CountedTriples(archive, base + ".onv");
    mesh.rawNormals = UncountedTriples(archive, base + ".onw", mesh.rawVertices.size());
    if (drawn) {
        for (auto& f : CountedTriples(archive, base + ".onf")) {
            mesh.faces.push_back({f[0], f[1], f[2]});
        }
        std::vector<int32_t> w = archive.Words(base + ".omm");
        EXPECT_LE(mesh.faces.size() * 6, w.size()) << base << ".omm is short";
        for (size_t i = 0; i < mesh.faces.size() && i * 6 + 5 < w.size(); ++i) {
            mesh.mapping.push_back({w[6 * i], w[6 * i + 1], w[6 * i + 2], w[6 * i + 3], w[6 * i + 4], w[6 * i + 5]});
        }
    }
    return mesh;
}

// ---- What the engine does with them ---------------------------------------------------

// The engine keeps a face when, on its screen (x right, y down), the whole-pixel
// differences of the projected corners give dxB*dyC - dxC*dyB > 0: the corners run
// clockwise. `eye` looks along `forward`; the camera's axes are right, down, forward
// (right-handed), the projection x*512/z + 320, y*512/z + 240.
bool EngineKeepsFace(Vec a, Vec b, Vec c, Vec eye, Vec forward, Vec right) {
    Vec down = Cross(forward, right);
    auto project = [&](Vec p) {
        Vec q = p - eye;
        double z = Dot(q, forward);
        return std::array<double, 2>{Dot(q, right) * 512.0 / z + 320.0, Dot(q, down) * 512.0 / z + 240.0};
    };
    auto A = project(a), B = project(b), C = project(c);
    auto pixels = [](double d) { return static_cast<int64_t>(std::floor(d)); };
    int64_t dxB = pixels(B[0] - A[0]), dyB = pixels(B[1] - A[1]);
    int64_t dxC = pixels(C[0] - A[0]), dyC = pixels(C[1] - A[1]);
    return dxB * dyC - dxC * dyB > 0;
}

// The direction a face looks toward, from its winding as the engine reads it: a face
// the engine keeps runs clockwise on a y-down screen, so its right-handed cross product
// points away from the viewer; the outward direction is the opposite.
Vec OutwardOfWinding(const Face& f, const std::vector<Vec>& positions) {
    return Cross(positions[f.c] - positions[f.a], positions[f.b] - positions[f.a]);
}

std::vector<Vec> Positions(const Mesh& mesh) {
    std::vector<Vec> out;
    for (size_t i = 0; i < mesh.rawVertices.size(); ++i) {
        out.push_back(mesh.Position(int(i)));
    }
    return out;
}

Vec Centroid(const std::vector<Vec>& points) {
    Vec sum;
    for (const Vec& p : points) {
        sum = sum + p;
    }
    return sum * (1.0 / points.size());
}

// The camera path: a vertex file alone.
std::vector<Vec> CameraPath(const Archive& archive) {
    Mesh path;
    path.rawVertices = CountedTriples(archive, "tq3dpath.onv");
    return Positions(path);
}

// Vertices at the same place taken as one (sharp edges have a vertex per side).
std::vector<int> WeldedIndices(const Mesh& mesh) {
    std::map<std::array<int32_t, 3>, int> weld;
    std::vector<int> same(mesh.rawVertices.size());
    for (size_t i = 0; i < same.size(); ++i) {
        same[i] = weld.emplace(mesh.rawVertices[i], int(weld.size())).first->second;
    }
    return same;
}

// The closed pieces of a mesh: for every face, a number shared by the faces it touches.
std::vector<int> PieceOfFaces(const Mesh& mesh, const std::vector<int>& same) {
    std::vector<int> parent(mesh.rawVertices.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int x) {
        while (parent[x] != x) {
            x = parent[x] = parent[parent[x]];
        }
        return x;
    };
    for (const Face& f : mesh.faces) {
        parent[root(same[f.b])] = root(same[f.a]);
        parent[root(same[f.c])] = root(same[f.a]);
    }
    std::vector<int> piece;
    for (const Face& f : mesh.faces) {
        piece.push_back(root(same[f.a]));
    }
    return piece;
}

// Whether the segment from p to q passes through the triangle (a, b, c).
bool SegmentHitsTriangle(Vec p, Vec q, Vec a, Vec b, Vec c) {
    Vec d = q - p, e1 = b - a, e2 = c - a;
    Vec h = Cross(d, e2);
    double det = Dot(e1, h);
    if (std::abs(det) < 1e-12) {
        return false;
    }
    Vec s = p - a;
    double u = Dot(s, h) / det;
    Vec k = Cross(s, e1);
    double v = Dot(d, k) / det;
    double t = Dot(e2, k) / det;
    return u >= 0.0 && v >= 0.0 && u + v <= 1.0 && t > 0.0 && t < 1.0;
}

// Where the camera is after `steps` steps along the path at two steps per point.
Vec CameraAfter(const std::vector<Vec>& path, int steps) {
    int segment = (steps / 2) % int(path.size());
    Vec from = path[segment], to = path[(segment + 1) % path.size()];
    return steps % 2 == 0 ? from : (from + to) * 0.5;
}

// ---- The fixture: everything read once ------------------------------------------------

const char* const kDrawnMeshes[] = {"tq3dk", "tq3dk00", "tq3dl1", "tq3dl2"};
constexpr int kKeyframes = 12;
constexpr int kPartTicks = parts::kMorphSceneLength;
constexpr int kCapacity = 30000;

class GeneratedMeshes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { archive_ = new Archive(std::string(MORVA_DATA_DIR) + "/morva.dat"); }
    static void TearDownTestSuite() {
        delete archive_;
        archive_ = nullptr;
    }
    static const Archive& archive() { return *archive_; }
    static std::string KeyframeName(int k) {
        char name[16];
        std::snprintf(name, sizeof name, "tq3dk%02d", k);
        return name;
    }
    // Every drawn mesh, and every keyframe with the faces of the morphing mesh it borrows.
    static std::vector<std::pair<std::string, Mesh>> DrawnSurfaces() {
        Mesh morph = ReadMesh(archive(), "tq3dk00", true);
        std::vector<std::pair<std::string, Mesh>> meshes;
        for (const char* base : kDrawnMeshes) {
            meshes.push_back({base, ReadMesh(archive(), base, true)});
        }
        for (int k = 1; k < kKeyframes; ++k) {
            Mesh keyframe = ReadMesh(archive(), KeyframeName(k), false);
            keyframe.faces = morph.faces;
            meshes.push_back({KeyframeName(k), keyframe});
        }
        return meshes;
    }

private:
    static Archive* archive_;
};
Archive* GeneratedMeshes::archive_ = nullptr;

// Every side file the scene's loader opens is a member, and every name fits the
// 14 characters of a directory entry.
TEST_F(GeneratedMeshes, EveryFileTheLoaderOpensIsThere) {
    std::vector<std::string> wanted = {"tq3dpath.onv"};
    for (const char* base : kDrawnMeshes) {
        for (const char* ext : {".onv", ".onf", ".omm", ".onw"}) {
            wanted.push_back(std::string(base) + ext);
        }
    }
    for (int k = 0; k < kKeyframes; ++k) {
        wanted.push_back(KeyframeName(k) + ".onv");
        wanted.push_back(KeyframeName(k) + ".onw");
    }
    for (const std::string& name : wanted) {
        EXPECT_TRUE(archive().Has(name)) << name;
    }
    for (const std::string& name : archive().Names()) {
        EXPECT_LE(name.size(), 14u) << name;
    }
}

// Counts, indices and normals of every mesh the scene draws or blends.
TEST_F(GeneratedMeshes, CountsIndicesAndNormalsAreSound) {
    std::vector<std::pair<std::string, bool>> meshes;
    for (const char* base : kDrawnMeshes) {
        meshes.push_back({base, true});
    }
    for (int k = 1; k < kKeyframes; ++k) {
        meshes.push_back({KeyframeName(k), false});
    }
    for (auto& [base, drawn] : meshes) {
        SCOPED_TRACE(base);
        Mesh mesh = ReadMesh(archive(), base, drawn);
        ASSERT_FALSE(mesh.rawVertices.empty());
        ASSERT_EQ(mesh.rawNormals.size(), mesh.rawVertices.size());
        if (drawn) {
            ASSERT_FALSE(mesh.faces.empty());
            ASSERT_EQ(mesh.mapping.size(), mesh.faces.size());
        }
        int32_t count = int32_t(mesh.rawVertices.size());
        for (const Face& f : mesh.faces) {
            for (int32_t index : {f.a, f.b, f.c}) {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, count);
            }
            EXPECT_TRUE(f.a != f.b && f.b != f.c && f.a != f.c);
        }
        // Normals as the light map reads them: every component inside -128.0 .. +128.0
        // (exclusive) even after any rotation, so the length itself stays below 128.0.
        for (size_t i = 0; i < mesh.rawNormals.size(); ++i) {
            double length = Length(mesh.Normal(int(i)));
            ASSERT_LT(length, 128.0) << "normal " << i;
            ASSERT_GT(length, 120.0) << "normal " << i;
        }
    }
}

// The handedness of the whole test: seen from outside, the engine's own screen rule keeps
// exactly the faces of the sphere keyframe that look toward the viewer.
TEST_F(GeneratedMeshes, EngineScreenRuleKeepsTheSphereFacesThatFaceTheViewer) {
    Mesh sphere = ReadMesh(archive(), "tq3dk00", true);
    std::vector<Vec> p = Positions(sphere);
    Vec centre = Centroid(p);
    const Vec views[][2] = {{{0, 0, 1}, {1, 0, 0}},  {{0, 0, -1}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, -1}},
                            {{-1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}},   {{0.6, 0, 0.8}, {0.8, 0, -0.6}}};
    for (const auto& view : views) {
        Vec forward = view[0], right = view[1];
        Vec eye = centre - forward * 150.0;
        for (const Face& f : sphere.faces) {
            Vec middle = (p[f.a] + p[f.b] + p[f.c]) * (1.0 / 3.0);
            Vec toEye = eye - middle;
            double facing = Dot(middle - centre, toEye) / (Length(middle - centre) * Length(toEye));
            if (std::abs(facing) < 0.3) {
                continue;  // near the silhouette tiny faces round to zero pixels
            }
            EXPECT_EQ(EngineKeepsFace(p[f.a], p[f.b], p[f.c], eye, forward, right), facing > 0.0);
        }
    }
}

// Every drawn mesh and every keyframe is a closed surface wound the same way all over,
// and each closed piece turns its kept side outward (its volume from the outward
// windings is positive). Vertices at the same place are taken as one (sharp edges have
// a vertex per side).
TEST_F(GeneratedMeshes, SurfacesAreClosedAndShowTheirOutside) {
    for (auto& [base, mesh] : DrawnSurfaces()) {
        SCOPED_TRACE(base);
        std::vector<Vec> p = Positions(mesh);
        std::vector<int> same = WeldedIndices(mesh);
        std::map<std::pair<int, int>, int> edges;
        for (const Face& f : mesh.faces) {
            int v[3] = {same[f.a], same[f.b], same[f.c]};
            for (int e = 0; e < 3; ++e) {
                edges[{v[e], v[(e + 1) % 3]}] += 1;
            }
        }
        for (auto& [edge, uses] : edges) {
            ASSERT_EQ(uses, 1) << "edge used twice the same way";
            ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "open edge";
        }
        std::vector<int> piece = PieceOfFaces(mesh, same);
        std::map<int, double> volume;
        for (size_t i = 0; i < mesh.faces.size(); ++i) {
            const Face& f = mesh.faces[i];
            volume[piece[i]] += Dot(p[f.a], OutwardOfWinding(f, p)) / 6.0;
        }
        for (auto& [piece, v] : volume) {
            EXPECT_GT(v, 0.0) << "a piece shows its inside";
        }
    }
}

// Normals point out of the surface and follow it: each vertex normal leans the same
// way as the outward direction of the faces that use it.
TEST_F(GeneratedMeshes, NormalsFollowTheOutwardSurface) {
    for (auto& [base, mesh] : DrawnSurfaces()) {
        SCOPED_TRACE(base);
        std::vector<Vec> p = Positions(mesh);
        std::vector<Vec> around(p.size());
        for (const Face& f : mesh.faces) {
            Vec n = OutwardOfWinding(f, p);
            for (int v : {f.a, f.b, f.c}) {
                around[v] = around[v] + n;
            }
        }
        for (size_t i = 0; i < p.size(); ++i) {
            double cosine = Dot(around[i], mesh.Normal(int(i))) / (Length(around[i]) * Length(mesh.Normal(int(i))));
            ASSERT_GT(cosine, 0.9) << "vertex " << i;
        }
    }
}

// The morph runs through the keyframes in a loop, blending vertex by vertex: every
// keyframe has the vertex count of "tq3dk00", and no face of a keyframe or of the blend
// halfway to the next one turns its back outward (the shapes are star-shaped about the
// object's middle, so each face looks away from it).
TEST_F(GeneratedMeshes, MorphKeyframesAndBlendsKeepEveryFaceOutward) {
    Mesh morph = ReadMesh(archive(), "tq3dk00", true);
    std::vector<std::vector<Vec>> keys;
    for (int k = 0; k < kKeyframes; ++k) {
        Mesh keyframe = ReadMesh(archive(), KeyframeName(k), false);
        ASSERT_EQ(keyframe.rawVertices.size(), morph.rawVertices.size()) << KeyframeName(k);
        keys.push_back(Positions(keyframe));
    }
    for (int k = 0; k < kKeyframes; ++k) {
        for (double blend : {0.0, 0.5}) {
            SCOPED_TRACE(KeyframeName(k) + (blend > 0 ? " blended halfway to the next" : ""));
            std::vector<Vec> p(keys[k].size());
            for (size_t i = 0; i < p.size(); ++i) {
                p[i] = keys[k][i] * (1.0 - blend) + keys[(k + 1) % kKeyframes][i] * blend;
            }
            Vec middle = Centroid(p);
            for (const Face& f : morph.faces) {
                Vec centre = (p[f.a] + p[f.b] + p[f.c]) * (1.0 / 3.0);
                ASSERT_GT(Dot(OutwardOfWinding(f, p), centre - middle), 0.0);
            }
        }
    }
}

// Texture coordinates tile the texture at an even density: on each face the texels per
// world unit are nearly the same in every direction, and they vary little over a mesh.
TEST_F(GeneratedMeshes, TexturesAreLaidWithoutStretching) {
    struct Case {
        const char* base;
        double maxAnisotropy;  // ratio of the largest to the smallest stretch on a face
        double maxSpread;      // ratio of the densest to the sparsest face
    } cases[] = {
        {"tq3dk", 1.6, 1.6},
        {"tq3dk00", 1.8, 1.8},
        {"tq3dl1", 1.3, 1.3},
        {"tq3dl2", 1.3, 1.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        Mesh mesh = ReadMesh(archive(), c.base, true);
        std::vector<Vec> p = Positions(mesh);
        double densest = 0.0, sparsest = 1e9;
        for (size_t i = 0; i < mesh.faces.size(); ++i) {
            const Face& f = mesh.faces[i];
            const Mapping& m = mesh.mapping[i];
            // The face in its own plane: e1 along a-b, e2 across.
            Vec ab = p[f.b] - p[f.a], ac = p[f.c] - p[f.a];
            Vec e1 = ab * (1.0 / Length(ab));
            Vec e2 = Cross(Cross(ab, ac), ab);
            e2 = e2 * (1.0 / Length(e2));
            double x1 = Dot(ab, e1), x2 = Dot(ac, e1), y2 = Dot(ac, e2);  // b = (x1, 0)
            double du1 = (m.uB - m.uA) / kFixedOne, dv1 = (m.vB - m.vA) / kFixedOne;
            double du2 = (m.uC - m.uA) / kFixedOne, dv2 = (m.vC - m.vA) / kFixedOne;
            // Texels per unit: the 2x2 map J with J (x1, 0) = (du1, dv1), J (x2, y2) = (du2, dv2).
            double j11 = du1 / x1, j21 = dv1 / x1;
            double j12 = (du2 - j11 * x2) / y2, j22 = (dv2 - j21 * x2) / y2;
            double t = j11 * j11 + j12 * j12 + j21 * j21 + j22 * j22;
            double d = std::abs(j11 * j22 - j12 * j21);
            double root = std::sqrt(std::max(0.0, t * t / 4.0 - d * d));
            double big = std::sqrt(t / 2.0 + root), small = std::sqrt(std::max(0.0, t / 2.0 - root));
            ASSERT_GT(small, 0.0) << "face " << i << " has a texture of no area";
            for (int32_t t : {m.uA, m.vA, m.uB, m.vB, m.uC, m.vC}) {
                ASSERT_GE(t, 0) << "face " << i;  // small, non-negative texel coordinates
                ASSERT_LT(t, 1024 * 65536) << "face " << i;
            }
            EXPECT_LT(big / small, c.maxAnisotropy) << "face " << i;
            densest = std::max(densest, std::sqrt(d));
            sparsest = std::min(sparsest, std::sqrt(d));
        }
        EXPECT_LT(densest / sparsest, c.maxSpread);
    }
}

// Each pass stays within the Scene's 30000 vertices and faces even if near-plane clipping
// cut every face (a cut adds at most two vertices and one face; a face made by a cut is
// never cut again), and the draw list's 29999 entries hold every face that can be kept.
TEST_F(GeneratedMeshes, PassesFitTheSceneEvenWhenEveryFaceIsCut) {
    const std::vector<std::vector<std::string>> passes = {{"tq3dk"}, {"tq3dk00", "tq3dl1", "tq3dl2"}};
    for (const auto& pass : passes) {
        size_t vertices = 0, faces = 0;
        for (const std::string& base : pass) {
            Mesh mesh = ReadMesh(archive(), base, true);
            vertices += mesh.rawVertices.size();
            faces += mesh.faces.size();
        }
        SCOPED_TRACE(pass.front());
        EXPECT_LE(vertices + 2 * faces, size_t(kCapacity));
        EXPECT_LE(2 * faces, size_t(kCapacity - 1));
    }
}

// The camera path: about one loop in the part's length at two steps per point, closed
// from the last point to the first, at an even speed and without sharp turns.
TEST_F(GeneratedMeshes, CameraPathIsOneSmoothClosedLoop) {
    std::vector<Vec> p = CameraPath(archive());
    ASSERT_GE(p.size(), 3u);
    EXPECT_NEAR(double(p.size() * 2), kPartTicks, 2.0);
    double shortest = 1e9, longest = 0.0, sharpest = 1.0;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec step = p[(i + 1) % p.size()] - p[i];
        Vec next = p[(i + 2) % p.size()] - p[(i + 1) % p.size()];
        shortest = std::min(shortest, Length(step));
        longest = std::max(longest, Length(step));
        sharpest = std::min(sharpest, Dot(step, next) / (Length(step) * Length(next)));
    }
    EXPECT_GT(shortest, 0.0);
    EXPECT_LT(longest, 2.0);              // world units per two ticks
    EXPECT_LT(longest / shortest, 1.2);   // even speed, the closing step included
    EXPECT_GT(sharpest, std::cos(0.05));  // under 3 degrees of turn per point
}

// The flight never comes near enough to an object for the near plane (8.0 in front of the
// camera) to cut into it: every camera position keeps 20 units from every vertex, the
// morph's keyframes included.
TEST_F(GeneratedMeshes, FlightKeepsClearOfEveryObject) {
    std::vector<Vec> path = CameraPath(archive());
    std::vector<Vec> points;
    for (const char* base : {"tq3dk", "tq3dl1", "tq3dl2"}) {
        std::vector<Vec> p = Positions(ReadMesh(archive(), base, true));
        points.insert(points.end(), p.begin(), p.end());
    }
    for (int k = 0; k < kKeyframes; ++k) {
        std::vector<Vec> p = Positions(ReadMesh(archive(), KeyframeName(k), false));
        points.insert(points.end(), p.begin(), p.end());
    }
    double nearest = 1e9;
    for (int step = 0; step < int(path.size()) * 2; step += 3) {
        Vec eye = CameraAfter(path, step);
        for (const Vec& p : points) {
            nearest = std::min(nearest, Length(p - eye));
        }
    }
    EXPECT_GT(nearest, 20.0);
}

// The ring is painted first and everything else over it, with no depth test between the
// two: so wherever the camera is, no line of sight to the morphing object or the
// companions may pass through a stone of the ring. The morph is taken at the keyframe of
// the moment (one step per tick, fifty steps per keyframe).
TEST_F(GeneratedMeshes, RingNeverStandsInFrontOfTheObjectsPaintedOverIt) {
    std::vector<Vec> path = CameraPath(archive());
    Mesh ring = ReadMesh(archive(), "tq3dk", true);
    std::vector<Vec> stone = Positions(ring);
    std::vector<int> piece = PieceOfFaces(ring, WeldedIndices(ring));
    // One box around each stone, to skip the stones a line of sight does not come near.
    std::map<int, std::pair<Vec, Vec>> boxes;
    for (size_t i = 0; i < ring.faces.size(); ++i) {
        auto [it, fresh] = boxes.emplace(piece[i], std::make_pair(stone[ring.faces[i].a], stone[ring.faces[i].a]));
        for (int v : {ring.faces[i].a, ring.faces[i].b, ring.faces[i].c}) {
            Vec& low = it->second.first;
            Vec& high = it->second.second;
            low = {std::min(low.x, stone[v].x), std::min(low.y, stone[v].y), std::min(low.z, stone[v].z)};
            high = {std::max(high.x, stone[v].x), std::max(high.y, stone[v].y), std::max(high.z, stone[v].z)};
        }
    }
    std::map<int, std::vector<int>> facesOfPiece;
    for (size_t i = 0; i < ring.faces.size(); ++i) {
        facesOfPiece[piece[i]].push_back(int(i));
    }
    auto segmentNearBox = [](Vec p, Vec q, std::pair<Vec, Vec> box) {
        double lo = 0.0, hi = 1.0;
        double from[3] = {p.x, p.y, p.z}, d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
        double bl[3] = {box.first.x, box.first.y, box.first.z};
        double bh[3] = {box.second.x, box.second.y, box.second.z};
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(d[axis]) < 1e-12) {
                if (from[axis] < bl[axis] || from[axis] > bh[axis]) {
                    return false;
                }
                continue;
            }
            double t0 = (bl[axis] - from[axis]) / d[axis], t1 = (bh[axis] - from[axis]) / d[axis];
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        }
        return lo <= hi;
    };
    std::vector<Vec> companions;
    for (const char* base : {"tq3dl1", "tq3dl2"}) {
        std::vector<Vec> p = Positions(ReadMesh(archive(), base, true));
        companions.insert(companions.end(), p.begin(), p.end());
    }
    std::vector<std::vector<Vec>> keys;
    for (int k = 0; k < kKeyframes; ++k) {
        keys.push_back(Positions(ReadMesh(archive(), KeyframeName(k), false)));
    }
    int blocked = 0;
    for (int step = 0; step < int(path.size()) * 2; step += 10) {
        Vec eye = CameraAfter(path, step);
        std::vector<Vec> targets = companions;
        const std::vector<Vec>& morph = keys[(step / 50) % kKeyframes];
        targets.insert(targets.end(), morph.begin(), morph.end());
        for (size_t t = 0; t < targets.size(); t += 4) {
            bool hit = false;
            for (auto& [id, box] : boxes) {
                if (hit || !segmentNearBox(eye, targets[t], box)) {
                    continue;
                }
                for (int i : facesOfPiece[id]) {
                    const Face& f = ring.faces[i];
                    hit = hit || SegmentHitsTriangle(eye, targets[t], stone[f.a], stone[f.b], stone[f.c]);
                }
            }
            blocked += hit ? 1 : 0;
        }
    }
    EXPECT_EQ(blocked, 0);
}

// The scene looks from the camera toward (80 - 50 sin, -300 - 50 sin, 30), with the sine
// of 5 t sixteen-thousandths of a turn. Its pitch turn is not of unit length (the
// heading and pitch pairs share one divisor), which squeezes the picture as the view
// tilts: the flight keeps the view within 25 degrees of level.
TEST_F(GeneratedMeshes, ViewStaysNearlyLevel) {
    std::vector<Vec> path = CameraPath(archive());
    double steepest = 0.0;
    for (int t = 1; t <= kPartTicks; ++t) {
        double sway = 50.0 * std::sin(2.0 * M_PI * ((5 * t) & 0x3FFF) / 16384.0);
        Vec look = Vec{80.0 - sway, -300.0 - sway, 30.0} - CameraAfter(path, t - 1);
        steepest = std::max(steepest, std::asin(std::abs(look.y) / Length(look)));
    }
    EXPECT_LT(steepest * 180.0 / M_PI, 25.0);
}

}  // namespace

// The flight is composed around the morphing object: the view, which sways up to 70 units
// to the side of the object, never loses it (its middle stays inside the circle the
// screen's height spans, whatever the roll), and it is seen large: more than 200 pixels
// across for most of the part and more than 240 for a good share of it (the close passes).
TEST_F(GeneratedMeshes, MorphingObjectStaysInViewAndLarge) {
    std::vector<Vec> path = CameraPath(archive());
    std::vector<Vec> sphere = Positions(ReadMesh(archive(), "tq3dk00", true));
    Vec middle = Centroid(sphere);
    double radius = 0.0;
    for (const Vec& p : sphere) {
        radius = std::max(radius, Length(p - middle));
    }
    std::vector<double> across;
    double widest = 0.0;
    for (int t = 1; t <= kPartTicks; ++t) {
        double sway = 50.0 * std::sin(2.0 * M_PI * ((5 * t) & 0x3FFF) / 16384.0);
        Vec eye = CameraAfter(path, t - 1);
        Vec look = Vec{80.0 - sway, -300.0 - sway, 30.0} - eye;
        Vec toObject = middle - eye;
        widest = std::max(widest, std::acos(Dot(look, toObject) / (Length(look) * Length(toObject))));
        across.push_back(2.0 * 512.0 * radius / Length(toObject));
    }
    EXPECT_LT(std::tan(widest) * 512.0, 240.0);
    std::sort(across.begin(), across.end());
    EXPECT_GT(across[across.size() / 2], 200.0);      // the median
    EXPECT_GT(across[across.size() * 4 / 5], 240.0);  // the largest fifth
}
