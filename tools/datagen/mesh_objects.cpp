// The still objects of the 3D flight: the stone ring, the crystal cluster, the tile spiral.
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "datagen/maths.h"
#include "datagen/mesh_scene.h"

namespace datagen {

namespace {

// A small fixed-seed generator, so the layout is the same on every build.
class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed) {}
    double Uniform(double low, double high) {
        state_ = state_ * 1664525u + 1013904223u;
        return low + (high - low) * ((state_ >> 8) / 16777216.0);
    }

private:
    uint32_t state_;
};

// One flat triangle with its own three vertices (a sharp facet), facing away from inside;
// the texture is laid flat on the facet's plane, `texelsPerUnit` texels per world unit.
void AddFacet(MeshBuild& mesh, Vec p0, Vec p1, Vec p2, Vec inside, double texelsPerUnit, TexelPoint offset) {
    Vec n = Cross(p1 - p0, p2 - p0);
    if (Dot(n, (p0 + p1 + p2) * (1.0 / 3.0) - inside) < 0.0) {
        std::swap(p1, p2);
        n = n * -1.0;
    }
    Vec e1 = Normalised(p1 - p0);
    Vec e2 = Normalised(Cross(n, e1));
    auto texel = [&](Vec p) {
        return TexelPoint{offset.u + Dot(p - p0, e1) * texelsPerUnit, offset.v + Dot(p - p0, e2) * texelsPerUnit};
    };
    int a = mesh.AddVertex(p0), b = mesh.AddVertex(p1), c = mesh.AddVertex(p2);
    Vec unit = Normalised(n);
    mesh.normals[a] = mesh.normals[b] = mesh.normals[c] = unit;
    mesh.triangles.push_back({a, b, c, texel(p0), texel(p1), texel(p2)});
}

// A box patch by patch: `corner(s, t)` with s, t in 0..1 spans one face from its origin
// along two edges; `columns` x `rows` quads per face.
void AddBox(MeshBuild& mesh, Vec centre, Vec ex, Vec ey, Vec ez, int columns, int rows, double texelsPerUnit,
            TexelPoint offset, bool wholeTextureOnBigFaces) {
    // The six faces: origin corner and the two spanning edges.
    struct Side {
        Vec origin, s, t;
    };
    Vec o = centre - (ex + ey + ez) * 0.5;
    const Side sides[6] = {
        {o, ex, ey}, {o + ez, ex, ey},  // the two big faces (normal along ez)
        {o, ex, ez}, {o + ey, ex, ez},  // the edges
        {o, ey, ez}, {o + ex, ey, ez},
    };
    for (int i = 0; i < 6; ++i) {
        const Side& side = sides[i];
        double ls = Length(side.s), lt = Length(side.t);
        bool big = i < 2;
        int c = columns, r = big ? rows : 1;
        AddPatch(
            mesh, c, r,
            [&](int column, int row) {
                double fs = double(column) / c, ft = double(row) / r;
                TexelPoint texel;
                if (big && wholeTextureOnBigFaces) {
                    texel = {offset.u + fs * 256.0, offset.v + ft * 256.0};
                } else {
                    texel = {offset.u + fs * ls * texelsPerUnit, offset.v + ft * lt * texelsPerUnit};
                }
                return PatchPoint{side.origin + side.s * fs + side.t * ft, texel};
            },
            centre);
    }
}

}  // namespace

// Fourteen stone blocks in a ring that stands across the flight, axis along `along`.
MeshBuild MakeStoneRing() {
    MeshBuild mesh;
    constexpr int kBlocks = 14;
    constexpr double kGap = 2.5 * kPi / 180.0;
    constexpr double kTexelsPerUnit = 3.0;  // sandstone strata repeat about every 85 units
    constexpr int kArcCells = 6, kRadialCells = 3, kDepthCells = 2;
    const Vec centre = kScene.World(kRingDistance, 0.0, 0.0);
    const Vec side = kScene.across, up = {0.0, 1.0, 0.0}, axis = kScene.along;
    Dice dice(7);
    for (int block = 0; block < kBlocks; ++block) {
        double start = (block + 0.5) * 2.0 * kPi / kBlocks + kGap / 2.0;
        double span = 2.0 * kPi / kBlocks - kGap;
        double middle = start + span / 2.0;
        // Every other block stands a little deeper and wider: a slow rhythm around the ring.
        bool proud = block % 2 == 0;
        double inner = kRingInner;
        double outer = kRingOuter + (proud ? 8.0 : 0.0);
        double depth = kRingDepth + (proud ? 8.0 : 0.0);
        auto point = [&](double angle, double radius, double along) {
            return centre + side * (radius * std::cos(angle)) + up * (radius * std::sin(angle)) + axis * along;
        };
        Vec inside = point(middle, (inner + outer) / 2.0, 0.0);
        TexelPoint offset{dice.Uniform(0.0, 256.0), dice.Uniform(0.0, 256.0)};
        const double k = kTexelsPerUnit;
        // Front and back: flat annulus sectors, the texture laid flat on them.
        for (double along : {-depth / 2.0, depth / 2.0}) {
            AddPatch(
                mesh, kArcCells, kRadialCells,
                [&](int column, int row) {
                    double angle = start + span * column / kArcCells;
                    double radius = inner + (outer - inner) * row / kRadialCells;
                    return PatchPoint{point(angle, radius, along),
                                      {offset.u + radius * std::sin(angle - middle) * k,
                                       offset.v + radius * std::cos(angle - middle) * k}};
                },
                inside);
        }
        // Inner and outer faces: cylinder strips, the texture follows the arc.
        for (double radius : {inner, outer}) {
            AddPatch(
                mesh, kArcCells, kDepthCells,
                [&](int column, int row) {
                    double angle = start + span * column / kArcCells;
                    double along = -depth / 2.0 + depth * row / kDepthCells;
                    return PatchPoint{point(angle, radius, along),
                                      {offset.u + radius * (angle - middle) * k, offset.v + along * k}};
                },
                inside);
        }
        // The two ends of the block.
        for (double angle : {start, start + span}) {
            AddPatch(
                mesh, kRadialCells, kDepthCells,
                [&](int column, int row) {
                    double radius = inner + (outer - inner) * column / kRadialCells;
                    double along = -depth / 2.0 + depth * row / kDepthCells;
                    return PatchPoint{point(angle, radius, along), {offset.u + radius * k, offset.v + along * k}};
                },
                inside);
        }
    }
    return mesh;
}

std::vector<TilePlace> TilePlaces() {
    // The spiral winds out from near the object to the belt's outer edge in two and a
    // quarter turns, rising as it goes; tiles that would stand in the flight's way, in front
    // of the object's middle at any point of the flight (it stays the clear subject), too near
    // the object or toward the ring are left out.
    constexpr int kSteps = 64;
    constexpr double kTurns = 2.25;
    constexpr double kInner = 120.0, kOuter = 270.0;
    constexpr double kLow = 110.0, kHigh = -110.0;  // y grows downward: the spiral rises
    const double halfDiagonal = kTileSize * 0.75;
    std::vector<TilePlace> places;
    for (int i = 0; i < kSteps; ++i) {
        double f = double(i) / (kSteps - 1);
        double angle = 2.0 * kPi * kTurns * f + 2.2;
        double radius = kInner + (kOuter - kInner) * f;
        Vec outward = kScene.along * std::cos(angle) + kScene.across * std::sin(angle);
        Vec centre = kScene.World(0.0, 0.0, kLow + (kHigh - kLow) * f) + outward * radius;
        if (Dot(centre - kScene.centre, kScene.along) > 190.0 ||
            Length(centre - kScene.centre) < kMorphReach + halfDiagonal + 15.0 ||
            DistanceToFlight(centre) < kFlightClearance + halfDiagonal ||
            DistanceToSightLines(centre) < halfDiagonal + 10.0) {
            continue;
        }
        places.push_back({centre, outward});
    }
    return places;
}

// Clusters of hexagonal crystals with pointed ends, floating in the belt around the
// morphing object: each cluster is one large crystal with smaller ones around it. The
// clusters stand at even intervals along the flight, each just inside it (toward the
// object the camera looks at) and above or below the line of sight, so that the camera
// passes close by one every few seconds and sees it large in the foreground.
MeshBuild MakeCrystals() {
    MeshBuild mesh;
    constexpr int kClusters = 12, kSmallPerCluster = 3;
    constexpr double kTexelsPerUnit = 5.0;
    const std::vector<TilePlace> tiles = TilePlaces();
    Dice dice(11);
    struct Placed {
        Vec position;
        double reach;
    };
    std::vector<Placed> placed;
    // A crystal of this reach may stand at p: clear of the flight but not far from it,
    // clear of the object, the tiles and the crystals placed so far, and not toward the ring.
    auto fits = [&](Vec p, double reach, double farthestFromFlight) {
        double flight = DistanceToFlight(p);
        if (flight < reach + kFlightClearance || flight > reach + farthestFromFlight) {
            return false;
        }
        if (Dot(p - kScene.centre, kScene.along) > 190.0 || Length(p - kScene.centre) < kMorphReach + reach + 15.0) {
            return false;
        }
        for (const TilePlace& t : tiles) {
            if (Length(p - t.centre) < reach + kTileSize * 0.75 + 8.0) {
                return false;
            }
        }
        for (const Placed& q : placed) {
            if (Length(p - q.position) < reach + q.reach + 6.0) {
                return false;
            }
        }
        return true;
    };
    auto addCrystal = [&](Vec position, double length, double radius) {
        // Axis: mostly upright with a random lean; two directions across it.
        Vec axis = Normalised(Vec{dice.Uniform(-0.6, 0.6), -1.0, dice.Uniform(-0.6, 0.6)});
        Vec e1 = Normalised(Cross(axis, Vec{0.3, 0.1, 1.0}));
        Vec e2 = Cross(axis, e1);
        double twist = dice.Uniform(0.0, kPi / 3.0);
        double body = length * 0.62, tip = length * 0.26, foot = length * 0.12;
        Vec bottom = position - axis * (body / 2.0), top = position + axis * (body / 2.0);
        auto rim = [&](Vec base, int i) {
            double a = twist + i * kPi / 3.0;
            return base + e1 * (radius * std::cos(a)) + e2 * (radius * std::sin(a));
        };
        TexelPoint offset{dice.Uniform(0.0, 256.0), dice.Uniform(0.0, 256.0)};
        for (int i = 0; i < 6; ++i) {
            Vec b0 = rim(bottom, i), b1 = rim(bottom, i + 1);
            Vec t0 = rim(top, i), t1 = rim(top, i + 1);
            double width = Length(b1 - b0);
            AddPatch(
                mesh, 1, 3,
                [&](int column, int row) {
                    Vec lower = column == 0 ? b0 : b1, upper = column == 0 ? t0 : t1;
                    double f = row / 3.0;
                    return PatchPoint{
                        lower + (upper - lower) * f,
                        {offset.u + column * width * kTexelsPerUnit, offset.v + f * body * kTexelsPerUnit}};
                },
                position);
            AddFacet(mesh, t0, t1, top + axis * tip, position, kTexelsPerUnit, offset);
            AddFacet(mesh, b0, b1, bottom - axis * foot, position, kTexelsPerUnit, offset);
        }
    };
    auto reachOf = [](double length, double radius) { return 0.57 * length + 0.5 * radius; };
    // The stretch of the flight inside the ring (the rest is out beyond the ring's opening).
    const std::vector<Vec> path = MakeCameraPath();
    std::vector<int> inside;
    for (int n = 0; n < int(path.size()); ++n) {
        if (Dot(path[n] - kScene.centre, kScene.along) < 150.0) {
            inside.push_back(n);
        }
    }
    for (int cluster = 0; cluster < kClusters; ++cluster) {
        // The large crystal: beside its own stretch of the flight (a twelfth of it), mostly
        // toward the object, above or below the line of sight (in turn), within 55 units of
        // the flight.
        double length = dice.Uniform(80.0, 105.0), radius = length * 0.15;
        const double reach = reachOf(length, radius);
        const double side = cluster % 2 == 0 ? -1.0 : 1.0;
        Vec centre;
        bool found = false;
        for (int attempt = 0; attempt < 4000 && !found; ++attempt) {
            // Where its own stretch is crowded, anywhere along the flight.
            const double f = attempt < 3000 ? (cluster + dice.Uniform(0.0, 1.0)) / kClusters : dice.Uniform(0.0, 1.0);
            const Vec anchor = path[inside[size_t(f * double(inside.size() - 1))]];
            Vec inward = kScene.centre - anchor;
            inward.y = 0.0;
            inward = Normalised(inward);
            const Vec tangent = Cross(inward, Vec{0.0, 1.0, 0.0});
            Vec away = Normalised(inward * dice.Uniform(-0.5, 1.0) + tangent * dice.Uniform(-0.6, 0.6) +
                                  Vec{0.0, side * dice.Uniform(0.3, 1.0), 0.0});
            centre = anchor + away * dice.Uniform(reach + kFlightClearance, reach + 55.0);
            found = fits(centre, reach, 55.0);
        }
        if (!found) {
            throw std::runtime_error("no room for a crystal cluster");
        }
        placed.push_back({centre, reach});
        addCrystal(centre, length, radius);
        // The small ones around it.
        for (int n = 0; n < kSmallPerCluster; ++n) {
            double smallLength = dice.Uniform(35.0, 55.0), smallRadius = smallLength * 0.16;
            double reach = reachOf(smallLength, smallRadius);
            for (int attempt = 0; attempt < 400; ++attempt) {
                Vec p = centre + Vec{dice.Uniform(-80, 80), dice.Uniform(-80, 80), dice.Uniform(-80, 80)};
                if (Length(p - centre) < 90.0 && fits(p, reach, 100.0)) {
                    placed.push_back({p, reach});
                    addCrystal(p, smallLength, smallRadius);
                    break;
                }
            }
        }
    }
    return mesh;
}

// Thin square tiles on a spiral around the morphing object, each facing out from the
// spiral's axis.
MeshBuild MakeTileSpiral() {
    MeshBuild mesh;
    constexpr double kThickness = 3.5;
    Dice dice(23);
    std::vector<TilePlace> places = TilePlaces();
    for (size_t i = 0; i < places.size(); ++i) {
        Vec up{0.0, -1.0, 0.0};
        // Each tile leans back a little and turns about its own normal along the spiral.
        double lean = 0.35, turn = 0.12 * double(i);
        Vec normal = Normalised(places[i].outward * std::cos(lean) + up * std::sin(lean));
        Vec across = Normalised(Cross(up, normal));
        Vec upright = Cross(normal, across);
        Vec ex = (across * std::cos(turn) + upright * std::sin(turn)) * kTileSize;
        Vec ey = (upright * std::cos(turn) - across * std::sin(turn)) * kTileSize;
        TexelPoint offset{std::floor(dice.Uniform(0.0, 4.0)) * 64.0, 0.0};
        AddBox(mesh, places[i].centre, ex, ey, normal * kThickness, 2, 2, 256.0 / kTileSize, offset, true);
    }
    return mesh;
}

}  // namespace datagen
