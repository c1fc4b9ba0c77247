// Where the objects of the 3D flight stand, and the generators of each mesh and the path.
#pragma once
#include <vector>

#include "datagen/mesh_build.h"
#include "parts/timeline.h"

namespace datagen {

// The scene part looks toward (80, -300, 30), swaying by up to 50 along x and y. The
// morphing object stands there; the rest is laid out in a local frame around it:
// `along` points from the centre to the stone ring (horizontal), `across` is the
// horizontal direction at right angles to it, and y is the world's y (down).
struct SceneFrame {
    Vec centre{double(parts::kLookAtX), double(parts::kLookAtY), double(parts::kLookAtZ)};
    Vec along{0.6, 0.0, -0.8};
    Vec across{0.8, 0.0, 0.6};

    // World position of the local point (u along, w across, y down).
    Vec World(double u, double w, double y) const { return centre + along * u + across * w + Vec{0.0, y, 0.0}; }
};
inline const SceneFrame kScene{};

// The stone ring: its centre lies kRingDistance along from the centre, its axis is
// `along`; the flight passes through its opening twice a loop.
constexpr double kRingDistance = 330.0;
constexpr double kRingInner = 160.0;
constexpr double kRingOuter = 215.0;
constexpr double kRingDepth = 50.0;  // thickness along the axis

// The companions float in a loose belt around the morphing object, between it and the
// wider parts of the flight: clusters of crystals, and a spiral of tiles that winds
// outward around the object's vertical axis. Both keep clear of the flight and of the
// morph's widest keyframe.
constexpr double kFlightClearance = 28.0;  // from the flight to any object's surface
constexpr double kTileSize = 42.0;

// The morphing object: base radius and the cube-sphere grid (cells per cube edge).
constexpr double kMorphRadius = 55.0;
constexpr double kMorphReach = 1.65 * kMorphRadius;  // the spikiest keyframe's reach
constexpr int kMorphGrid = 22;
constexpr int kMorphKeyframes = 12;

// Points of the camera path: one loop in about the part's length, at the show's
// steps per point and one step per tick.
constexpr int kPathPoints = parts::kPathPointCount;

// Where the tiles of the spiral stand (their centres), in order up the spiral.
struct TilePlace {
    Vec centre, outward;
};
std::vector<TilePlace> TilePlaces();
// Distance from p to the nearest point of the camera path.
double DistanceToFlight(Vec p);
// Distance from p to the nearest line of sight from a point of the camera path to the morphing
// object's middle.
double DistanceToSightLines(Vec p);

MeshBuild MakeStoneRing();
MeshBuild MakeCrystals();
MeshBuild MakeTileSpiral();
// The morphing object's faces and mapping with keyframe 0's positions and normals.
MeshBuild MakeMorphMesh();
// Positions and normals of keyframe k (0..11), vertex for vertex like MakeMorphMesh().
MeshBuild MakeMorphKeyframe(int k);
std::vector<Vec> MakeCameraPath();

}  // namespace datagen
