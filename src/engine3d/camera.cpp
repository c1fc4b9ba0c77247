// Camera orientation towards a direction, and the step along a closed camera path.
#include "engine3d/camera.h"

#include "engine3d/extended.h"
#include "engine3d/transform.h"

namespace engine3d {

void OrientTowards(ViewOrientation& view) {
    const Vec3& d = view.direction;
    // The squares and their sum are exact (below 3 x 2^62); the square root and
    // each quotient are rounded to a 64-bit significand, then truncated.
    auto square = [](int32_t v) { return uint64_t(int64_t(v) * v); };
    const uint64_t sumOfSquares = square(d.x) + square(d.y) + square(d.z);
    if (sumOfSquares == 0) {
        // No direction to look along: keep the view as it is.
        view.headingSine = 0;
        view.headingCosine = kFixedOne;
        view.pitchSine = 0;
        view.pitchCosine = kFixedOne;
        return;
    }
    const Extended length = SquareRoot(sumOfSquares);
    // Each quotient is at most 65536 in size, so the truncation fits.
    auto share = [&](int64_t v) { return TruncateToInt32(Divide(v * kFixedOne, length)); };
    view.headingSine = share(-int64_t(d.x));
    view.headingCosine = share(d.z);
    Vec3 turned = d;
    RotateArrayY(-view.headingSine, view.headingCosine, &turned, 1);
    // The same length divides the pitch pair: the turned z is not renormalised.
    view.pitchSine = share(-int64_t(turned.y));
    view.pitchCosine = share(turned.z);
}

void StepCameraPath(CameraPath& path) {
    path.segment += path.step / path.stepsPerSegment;
    path.step %= path.stepsPerSegment;
    path.segment %= path.pointCount;
    const Vec3& p0 = path.points[path.segment];
    const Vec3& p1 = path.points[(path.segment + 1) % path.pointCount];
    // (P1 - P0) x step in 32 bits, then divided, truncating toward zero.
    auto along = [&](int32_t a, int32_t b) {
        int32_t scaled = int32_t((uint32_t(b) - uint32_t(a)) * uint32_t(path.step));
        return int32_t(uint32_t(a) + uint32_t(scaled / path.stepsPerSegment));
    };
    path.position = {along(p0.x, p1.x), along(p0.y, p1.y), along(p0.z, p1.z)};
    path.step += 1;
}

}  // namespace engine3d
