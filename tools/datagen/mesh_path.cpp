// The camera path of the 3D flight: a closed spline at even speed, sampled into points.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "datagen/mesh_scene.h"

namespace datagen {

namespace {

// The flight, in the scene's local frame (u along toward the ring, w across, y down).
// It comes in through the ring's opening from far beyond it (looking through it),
// passes between the morphing object and the crystals, swings around the far side,
// passes between the object and the tiles, goes out through the ring again (still looking
// back at the object), and turns far beyond the ring to close the loop. Beyond the ring
// the flight keeps near its axis, so the objects are always seen through the opening:
// the ring is drawn under them and must never stand in front of them on screen.
const Vec kControl[] = {
    {540.0, 5.0, -20.0}, {505.0, 64.0, -16.0}, {430.0, 80.0, -10.0},
    {330.0, 70.0, 0.0}, {180.0, 95.0, 8.0}, {-10.0, 100.0, -10.0},
    {-170.0, 150.0, -30.0}, {-320.0, 40.0, -45.0}, {-260.0, -150.0, -10.0},
    {-10.0, -102.0, -25.0}, {180.0, -95.0, -12.0}, {330.0, -70.0, 0.0},
    {430.0, -80.0, -10.0}, {505.0, -60.0, -16.0},
};
constexpr int kControlCount = sizeof(kControl) / sizeof(kControl[0]);

// Centripetal Catmull-Rom between p1 and p2 at t in 0..1: smooth, no loops or overshoot.
Vec CatmullRom(Vec p0, Vec p1, Vec p2, Vec p3, double t) {
    auto knot = [](Vec a, Vec b) { return std::sqrt(Length(b - a)); };
    double t0 = 0.0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    double x = t1 + (t2 - t1) * t;
    auto mix = [](Vec a, Vec b, double ta, double tb, double at) {
        return a * ((tb - at) / (tb - ta)) + b * ((at - ta) / (tb - ta));
    };
    Vec a1 = mix(p0, p1, t0, t1, x), a2 = mix(p1, p2, t1, t2, x), a3 = mix(p2, p3, t2, t3, x);
    Vec b1 = mix(a1, a2, t0, t2, x), b2 = mix(a2, a3, t1, t3, x);
    return mix(b1, b2, t1, t2, x);
}

}  // namespace

std::vector<Vec> MakeCameraPath() {
    // Sample the closed spline finely, then walk it at even spacing.
    constexpr int kFine = 400;  // samples per control segment
    std::vector<Vec> fine;
    for (int i = 0; i < kControlCount; ++i) {
        auto at = [](int k) {
            const Vec& c = kControl[(k + kControlCount) % kControlCount];
            return kScene.World(c.x, c.y, c.z);
        };
        for (int s = 0; s < kFine; ++s) {
            fine.push_back(CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), double(s) / kFine));
        }
    }
    fine.push_back(fine.front());
    std::vector<double> distance(fine.size(), 0.0);
    for (size_t i = 1; i < fine.size(); ++i) {
        distance[i] = distance[i - 1] + Length(fine[i] - fine[i - 1]);
    }
    double total = distance.back();
    std::vector<Vec> path;
    size_t k = 0;
    for (int n = 0; n < kPathPoints; ++n) {
        double want = total * n / kPathPoints;
        while (distance[k + 1] < want) {
            ++k;
        }
        double f = (want - distance[k]) / (distance[k + 1] - distance[k]);
        path.push_back(fine[k] + (fine[k + 1] - fine[k]) * f);
    }
    // Start the loop so that the ring frames the view as the scene comes out of the white
    // fade and through the flash at tick 455, and the camera comes through its opening at
    // tick 900: the crossing of the ring's plane on the way in lies 900 ticks (two per
    // point) after the first point.
    constexpr int kRingPassTick = 900;
    auto along = [](Vec p) { return Dot(p - kScene.centre, kScene.along); };
    int crossing = -1;
    for (int n = 0; n < kPathPoints && crossing < 0; ++n) {
        if (along(path[n]) >= kRingDistance && along(path[(n + 1) % kPathPoints]) < kRingDistance) {
            crossing = n;
        }
    }
    if (crossing < 0) {
        throw std::runtime_error("the camera path does not pass the ring");
    }
    int first = (crossing - kRingPassTick / 2 + kPathPoints) % kPathPoints;
    std::rotate(path.begin(), path.begin() + first, path.end());
    return path;
}

}  // namespace datagen
