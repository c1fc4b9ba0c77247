// Rotations of Vec3 arrays, OrientTowards and the camera path.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::Fx;

// Exact equality on every component: the rotations below are expected to land on whole fixed-point
// values with no rounding slack.
bool Same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// With 65536 as 1.0, 4096 angle units make a quarter turn. The z component stays put under a z
// turn. In the half-pair case, values 0 and 32768 halve both coordinates.
TEST_F(EngineTest, RotationsTurnQuarterTurnsExactly) {
    struct Case {
        const char* what;
        void (*rotate)(Vec3*);
        Vec3 in, out;
    } cases[] = {
        {"z by 4096", [](Vec3* v) { RotateArrayZByAngle(4096, 1, v); }, {65536, 0, 7}, {0, 65536, 7}},
        {"z by -4096", [](Vec3* v) { RotateArrayZByAngle(-4096, 1, v); }, {65536, 0, 7}, {0, -65536, 7}},
        {"y, s = 1", [](Vec3* v) { RotateArrayY(65536, 0, v, 1); }, {65536, 9, 0}, {0, 9, 65536}},
        {"x, s = 1", [](Vec3* v) { RotateArrayX(65536, 0, v, 1); }, {9, 65536, 0}, {9, 0, 65536}},
        // A pair shorter than 1.0 scales as it turns.
        {"z, half pair", [](Vec3* v) { RotateArrayZ(0, 32768, v, 1); }, {Fx(3.0), Fx(-4.0), 1}, {Fx(1.5), Fx(-2.0), 1}},
        // Both new values come from the old ones.
        {"z, both from old",
         [](Vec3* v) { RotateArrayZ(65536, 65536, v, 1); },
         {Fx(1.0), Fx(2.0), 0},
         {Fx(-1.0), Fx(3.0), 0}},
    };
    // In the both-from-old case x becomes 1 − 2 = −1 and y becomes 1 + 2 = 3. Computing y from the
    // already turned x would give 1 instead.
    for (const Case& c : cases) {
        Vec3 v = c.in;
        c.rotate(&v);
        EXPECT_TRUE(Same(v, c.out)) << c.what << ": got " << v.x << ", " << v.y << ", " << v.z;
    }
}

// vertexCount = 1 limits both calls to slot 0, so vertex 1 keeps its value. RotateSceneZ leaves
// the normals alone, and RotateNormalsY then turns only the normal.
TEST_F(EngineTest, SceneRotationsTurnVerticesOrNormalsInUse) {
    Scene.vertexCount = 1;
    Scene.vertices[0] = {65536, 0, 0};
    Scene.normals[0] = {65536, 0, 0};
    Scene.vertices[1] = {65536, 0, 0};
    RotateSceneZ(4096);
    EXPECT_TRUE(Same(Scene.vertices[0], {0, 65536, 0}));
    EXPECT_TRUE(Same(Scene.normals[0], {65536, 0, 0}));
    EXPECT_TRUE(Same(Scene.vertices[1], {65536, 0, 0}));
    RotateNormalsY(65536, 0);
    EXPECT_TRUE(Same(Scene.normals[0], {0, 0, 65536}));
}

// For (0, −3, 4) the length is 5. The heading cosine is 4/5 = 52428 and the pitch sine is 3/5 =
// 39321, with y's sign flipped. The pitch cosine is the turned z, 4 × 0.8 = 3.2, over 5, which is
// 0.64 = 41942.
TEST(OrientTowards, TellingDirections) {
    struct Case {
        Vec3 direction;
        Fixed16 headingSine, headingCosine, pitchSine, pitchCosine;
    } cases[] = {
        {{0, 0, Fx(100.0)}, 0, 65536, 0, 65536},
        {{Fx(100.0), 0, Fx(100.0)}, -46340, 46340, 0, 65534},  // turned z not renormalised
        {{0, Fx(-3.0), Fx(4.0)}, 0, 52428, 39321, 41942},      // 3-4-5: turned z 3.2, divided by 5.0
        {{0, 0, 0}, 0, 65536, 0, 65536},                       // no direction: no rotation
    };
    for (const Case& c : cases) {
        // Every field starts at 1, so each case shows that all four are overwritten, the zero
        // direction included.
        ViewOrientation view{c.direction, 1, 1, 1, 1};
        OrientTowards(view);
        EXPECT_EQ(view.headingSine, c.headingSine);
        EXPECT_EQ(view.headingCosine, c.headingCosine);
        EXPECT_EQ(view.pitchSine, c.pitchSine);
        EXPECT_EQ(view.pitchCosine, c.pitchCosine);
    }
}

// Each segment takes two steps, each at p + (q − p)·step/2 truncated toward zero. From z 0 to −7
// the midpoint is −3, and from −7 back to 0 it is −7 + 3 = −4. The fourth segment leads back to
// the first point.
TEST(StepCameraPath, VisitsPointsAndMidpointsAndCloses) {
    const Vec3 points[] = {{0, 0, 0}, {100, 0, 0}, {100, 200, 0}, {0, 200, -7}};
    CameraPath path{{}, 0, 0, 2, 4, points};
    const Vec3 expected[] = {
        {0, 0, 0},     {50, 0, 0},   {100, 0, 0},  {100, 100, 0}, {100, 200, 0},
        {50, 200, -3}, {0, 200, -7}, {0, 100, -4}, {0, 0, 0},
    };
    for (const Vec3& e : expected) {
        StepCameraPath(path);
        EXPECT_TRUE(Same(path.position, e)) << "segment " << path.segment << " step " << path.step;
    }
}

}  // namespace
