// The morphing object: a cube-sphere of fixed topology and its twelve keyframe shapes.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "datagen/maths.h"
#include "datagen/mesh_scene.h"

namespace datagen {

namespace {

// The cube-sphere: every cube face is a grid of kMorphGrid x kMorphGrid cells whose
// corners are pushed out to the unit sphere with an equal-angle warp, so the cells are
// nearly the same size everywhere. Vertices on cube edges are shared; one texture repeat
// covers each cube face.
struct CubeSphere {
    std::vector<Vec> directions;
    std::vector<Triangle> triangles;
};

CubeSphere BuildCubeSphere() {
    CubeSphere sphere;
    const int n = kMorphGrid;
    std::map<std::array<int, 3>, int> indexOf;
    auto vertex = [&](std::array<int, 3> lattice) {
        auto found = indexOf.find(lattice);
        if (found != indexOf.end()) {
            return found->second;
        }
        double c[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = std::abs(lattice[i]) == n ? (lattice[i] > 0 ? 1.0 : -1.0) : std::tan(kPi / 4.0 * lattice[i] / n);
        }
        sphere.directions.push_back(Normalised(Vec{c[0], c[1], c[2]}));
        int index = static_cast<int>(sphere.directions.size()) - 1;
        indexOf[lattice] = index;
        return index;
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {1, -1}) {
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;  // ua x va = axis, right-handed
            auto lattice = [&](int i, int j) {
                std::array<int, 3> l{};
                l[axis] = sign * n;
                l[ua] = 2 * i - n;
                l[va] = 2 * j - n;
                return vertex(l);
            };
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    int q[4] = {lattice(i, j), lattice(i + 1, j), lattice(i + 1, j + 1), lattice(i, j + 1)};
                    TexelPoint t[4] = {{i * 256.0 / n, j * 256.0 / n},
                                       {(i + 1) * 256.0 / n, j * 256.0 / n},
                                       {(i + 1) * 256.0 / n, (j + 1) * 256.0 / n},
                                       {i * 256.0 / n, (j + 1) * 256.0 / n}};
                    if (sign < 0) {  // on the negative face the grid runs clockwise
                        std::swap(q[1], q[3]);
                        std::swap(t[1], t[3]);
                    }
                    int s = (i + j) % 2;
                    int k[4] = {s, s + 1, s + 2, (s + 3) % 4};
                    sphere.triangles.push_back({q[k[0]], q[k[1]], q[k[2]], t[k[0]], t[k[1]], t[k[2]]});
                    sphere.triangles.push_back({q[k[0]], q[k[2]], q[k[3]], t[k[0]], t[k[2]], t[k[3]]});
                }
            }
        }
    }
    return sphere;
}

const CubeSphere& TheCubeSphere() {
    static const CubeSphere sphere = BuildCubeSphere();
    return sphere;
}

// Directions of the spiky ball's spikes: evenly spread on the sphere.
std::vector<Vec> SpikeDirections(int count) {
    std::vector<Vec> out;
    double golden = kPi * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        double y = 1.0 - 2.0 * (i + 0.5) / count;
        double ring = std::sqrt(1.0 - y * y);
        out.push_back({ring * std::cos(golden * i), y, ring * std::sin(golden * i)});
    }
    return out;
}

double PowAbs(double value, double power) { return std::pow(std::abs(value), power); }

// The twisted column as an inside test: a rounded square section that turns by about
// 120 degrees from bottom to top. Inside where the value is below 1.
double TwistedColumn(Vec p) {
    double turn = 0.72 * p.y;
    double x = p.x * std::cos(turn) - p.z * std::sin(turn);
    double z = p.x * std::sin(turn) + p.z * std::cos(turn);
    double section = std::pow(PowAbs(x, 4) + PowAbs(z, 4), 0.25) / 0.62;
    double height = std::abs(p.y) / 1.45;
    return std::pow(std::pow(section, 8) + std::pow(height, 8), 0.125);
}

// Distance along d to the first point where the inside test reaches 1.
double RayToSurface(double (*inside)(Vec), Vec d) {
    double low = 0.0, high = 0.0;
    for (double r = 0.01; r < 4.0; r += 0.01) {
        if (inside(d * r) >= 1.0) {
            high = r;
            break;
        }
        low = r;
    }
    if (high == 0.0) {
        throw std::runtime_error("morph shape does not close");
    }
    for (int i = 0; i < 40; ++i) {
        double mid = (low + high) / 2.0;
        (inside(d * mid) >= 1.0 ? high : low) = mid;
    }
    return (low + high) / 2.0;
}

// Keyframe k's surface as a distance from the middle along each unit direction, in
// units of the base radius. Every shape is star-shaped about the middle, so the same
// directions give every keyframe and each blend between them a surface without folds.
double ShapeRadius(int k, Vec d) {
    double flat = std::sqrt(std::max(0.0, 1.0 - d.y * d.y));  // distance from the y axis
    double around = std::atan2(d.z, d.x);
    switch (k) {
        case 0:  // sphere
            return 1.0;
        case 1: {  // rounded cube
            double s = std::pow(PowAbs(d.x, 6) + PowAbs(d.y, 6) + PowAbs(d.z, 6), 1.0 / 6.0);
            return 0.92 / s;
        }
        case 2: {  // six-pointed star
            double m = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
            return 0.72 + 0.85 * std::pow(m, 10);
        }
        case 3:  // twisted column
            return RayToSurface(TwistedColumn, d);
        case 4: {  // ribbed shell: a thick disc standing in the x-y plane
            double inPlane = std::sqrt(d.x * d.x + d.y * d.y);
            double ribs = std::cos(12.0 * std::atan2(d.y, d.x));
            double reach = 1.22 + 0.10 * ribs, thickness = 0.52 + 0.05 * ribs;
            return 1.0 / std::sqrt(std::pow(inPlane / reach, 2) + std::pow(d.z / thickness, 2));
        }
        case 5: {  // spiky ball
            static const std::vector<Vec> spikes = SpikeDirections(26);
            double m = 0.0;
            for (const Vec& s : spikes) {
                m = std::max(m, Dot(d, s));
            }
            return 0.9 + 0.7 * std::pow(m, 40);
        }
        case 6:  // pinched, torus-like: wide at the waist, drawn in at both poles
            return 0.25 + 1.1 * std::pow(flat, 3);
        case 7:  // spinning top: two rounded cones
            return 1.0 / std::pow(PowAbs(d.y / 1.35, 1.4) + PowAbs(flat / 1.15, 1.4), 1.0 / 1.4);
        case 8: {  // two lobes: two balls along x, joined by a soft waist
            double along = std::sqrt(d.x * d.x + 0.01);
            return 0.6 * along + std::sqrt(0.2025 + 0.36 * d.x * d.x);
        }
        case 9: {  // rounded octahedron
            double s = std::pow(PowAbs(d.x, 1.25) + PowAbs(d.y, 1.25) + PowAbs(d.z, 1.25), 0.8);
            return 1.3 / s;
        }
        case 10:  // wavy blob
            return 1.0 + 0.15 * std::cos(5.0 * around) * flat * flat + 0.12 * (3.0 * d.y * d.y - 1.0) / 2.0;
        case 11:  // almost the sphere again, for a smooth loop
            return 1.0 + 0.05 * std::cos(4.0 * around) * flat * flat;
        default:
            throw std::runtime_error("no such keyframe");
    }
}

// Keyframe k turns by a twelfth of a turn about the vertical axis from the one before,
// so the object also spins once around in each six-second loop.
MeshBuild KeyframeMesh(int k) {
    const CubeSphere& sphere = TheCubeSphere();
    MeshBuild mesh;
    double turn = 2.0 * kPi * k / kMorphKeyframes;
    double c = std::cos(turn), s = std::sin(turn);
    for (const Vec& d : sphere.directions) {
        Vec p = d * (ShapeRadius(k, d) * kMorphRadius);
        mesh.AddVertex(kScene.centre + Vec{p.x * c - p.z * s, p.y, p.x * s + p.z * c});
    }
    mesh.triangles = sphere.triangles;
    SmoothNormals(mesh, 0, static_cast<int>(mesh.positions.size()));
    return mesh;
}

}  // namespace

MeshBuild MakeMorphMesh() { return KeyframeMesh(0); }

MeshBuild MakeMorphKeyframe(int k) { return KeyframeMesh(k); }

}  // namespace datagen
