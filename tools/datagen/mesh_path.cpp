// The camera path of the 3D flight: a closed spline at even speed, sampled into points.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "datagen/mesh_scene.h"

namespace datagen {

namespace {

// The flight, as (angle in degrees about the vertical axis through the morphing object,
// counted from the ring's direction toward `across`; distance from that axis; y, down).
// It comes in through the ring's opening and goes twice around the object. It swings
// wide, past the crystals and tiles of the belt around the object, while the view sways
// far to the side, and it dives in close to the object while the view is steady (the
// sway passes through zero at ticks 1638 and 3277), so the object then fills the screen.
// At the end it goes out through the ring again and turns just beyond it. Beyond the ring
// the flight stays close to the opening, so the objects are always seen through it: the
// ring is drawn under them and must never stand in front of them on screen.
struct PolarPoint {
    double degrees, distance, y;
};
const PolarPoint kControl[] = {
    {-0.4, 452, -12}, {-5.2, 439, -8}, {-7.9, 402, -2},  {-11, 330, 5},    {-15, 265, 10},   {-35, 222, 15},
    {-60, 225, 5},    {-85, 225, -5},  {-110, 220, -10}, {-130, 200, -10}, {-150, 150, -5},  {-175, 128, 0},
    {-200, 135, 5},   {-225, 175, 10}, {-250, 216, 10},  {-275, 227, 0},   {-300, 228, -10}, {-325, 226, -15},
    {-350, 225, -10}, {-375, 222, -5}, {-400, 211, 0},   {-420, 175, 5},   {-440, 138, 5},   {-462, 128, 0},
    {-485, 145, 5},   {-510, 195, 5},  {-535, 220, 0},   {-565, 228, -8},  {-595, 227, -12}, {-625, 226, -8},
    {-655, 228, -3},  {-680, 234, -5}, {-700, 300, -5},  {-710, 345, -5},  {-713, 401, -9},  {-715.6, 438, -12},
};
constexpr int kControlCount = sizeof(kControl) / sizeof(kControl[0]);

Vec ControlPoint(int k) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    const PolarPoint& c = kControl[(k + kControlCount) % kControlCount];
    return kScene.World(c.distance * std::cos(c.degrees * kDegree), c.distance * std::sin(c.degrees * kDegree), c.y);
}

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
        auto at = ControlPoint;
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
    // Start the loop beyond the ring, looking in through its opening as the scene comes
    // out of the white fade, so that the camera comes through the opening right after the
    // flash of ticks 455 to 479 and the two close passes fall where the view's sway is
    // small: the crossing of the ring's plane on the way in lies 470 ticks (two per point)
    // after the first point. The part ends heading out toward the ring again.
    constexpr int kRingPassTick = 470;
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

namespace {

// The camera path, made once for the placement queries below.
const std::vector<Vec>& FlightPoints() {
    static const std::vector<Vec> path = MakeCameraPath();
    return path;
}

}  // namespace

double DistanceToFlight(Vec p) {
    double nearest = 1e30;
    for (const Vec& q : FlightPoints()) {
        nearest = std::min(nearest, Length(p - q));
    }
    return nearest;
}

double DistanceToSightLines(Vec p) {
    double nearest = 1e30;
    for (const Vec& q : FlightPoints()) {
        Vec sight = kScene.centre - q;
        double f = std::clamp(Dot(p - q, sight) / Dot(sight, sight), 0.0, 1.0);
        nearest = std::min(nearest, Length(p - (q + sight * f)));
    }
    return nearest;
}

}  // namespace datagen
