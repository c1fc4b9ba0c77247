// Where the objects of the 3D flight stand, and the generators of each mesh and the path.
#pragma once
#include <vector>

#include "datagen/mesh_build.h"

namespace datagen {

// The scene part looks toward (80, -300, 30), swaying by up to 50 along x and y. The
// morphing object stands there; the rest is laid out in a local frame around it:
// `along` points from the centre to the stone ring (horizontal), `across` is the
// horizontal direction at right angles to it, and y is the world's y (down).
struct SceneFrame {
    Vec centre{80.0, -300.0, 30.0};
    Vec along{0.6, 0.0, -0.8};
    Vec across{0.8, 0.0, 0.6};

    // World position of the local point (u along, w across, y down).
    Vec World(double u, double w, double y) const {
        return centre + along * u + across * w + Vec{0.0, y, 0.0};
    }
};
inline const SceneFrame kScene{};

// The stone ring: its centre lies kRingDistance along from the centre, its axis is
// `along`; the flight passes through its opening twice a loop.
constexpr double kRingDistance = 330.0;
constexpr double kRingInner = 160.0;
constexpr double kRingOuter = 215.0;
constexpr double kRingDepth = 50.0;  // thickness along the axis

// The companions, in local coordinates, on either side of the morphing object.
constexpr double kCrystalsU = -30.0, kCrystalsW = 190.0, kCrystalsY = -35.0;
constexpr double kTilesU = -30.0, kTilesW = -200.0, kTilesY = 30.0;

// The morphing object: base radius and the cube-sphere grid (cells per cube edge).
constexpr double kMorphRadius = 42.0;
constexpr int kMorphGrid = 24;
constexpr int kMorphKeyframes = 12;

// Points of the camera path: two steps per point at one step per tick, one loop in
// about the part's 4815 ticks.
constexpr int kPathPoints = 2408;

MeshBuild MakeStoneRing();
MeshBuild MakeCrystals();
MeshBuild MakeTileSpiral();
// The morphing object's faces and mapping with keyframe 0's positions and normals.
MeshBuild MakeMorphMesh();
// Positions and normals of keyframe k (0..11), vertex for vertex like MakeMorphMesh().
MeshBuild MakeMorphKeyframe(int k);
std::vector<Vec> MakeCameraPath();

}  // namespace datagen
