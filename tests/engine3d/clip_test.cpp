// Near-plane clipping: the slot rules of shortened and split faces, removal, and the Scene's room.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "engine_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::FatalOutcome;
using engine3d_test::Fx;

constexpr Fixed16 kNear = Fx(8.0);

// Corner k of the test triangle: vertex k sits in slot k. Behind corners get
// z = 0, front ones 16.0, so with the plane at 8.0 every cut is a midpoint.
const Vec3 kPositions[3] = {{0, 0, 0}, {Fx(16.0), 0, 0}, {0, Fx(16.0), 0}};
// Normals and mapping pairs differ per corner and halve evenly, so a new vertex carrying the wrong
// corner's value fails exactly.
const Vec3 kNormals[3] = {{0, 0, 0}, {Fx(32.0), 0, Fx(-64.0)}, {0, Fx(32.0), Fx(64.0)}};
const Fixed16 kPairs[3][2] = {{0, 0}, {Fx(64.0), 0}, {0, Fx(64.0)}};

// Fills a reset scene with the single triangle 0-1-2 of the given type. Its mapping slots A, B and
// C get the pairs of corners 0, 1 and 2.
void PutTriangle(std::array<bool, 3> behind, int32_t type) {
    ResetScene();
    for (int k = 0; k < 3; ++k) {
        Scene.vertices[k] = kPositions[k];
        Scene.vertices[k].z = behind[k] ? 0 : Fx(16.0);
        Scene.normals[k] = kNormals[k];
    }
    Scene.vertexCount = 3;
    Scene.faces[0] = {0, 1, 2};
    Scene.faceMapping[0] = {kPairs[0][0], kPairs[0][1], kPairs[1][0], kPairs[1][1], kPairs[2][0], kPairs[2][1]};
    Scene.faceTypes[0] = type;
    Scene.faceCount = 1;
}

// Sign of the x-y cross product, −1, 0 or 1, so a clipped face can be checked to keep the
// original's orientation whatever its size.
int64_t Winding(const Face& f) {
    const Vec3 &a = Scene.vertices[f.a], &b = Scene.vertices[f.b], &c = Scene.vertices[f.c];
    int64_t cross = int64_t(b.x - a.x) * (c.y - a.y) - int64_t(c.x - a.x) * (b.y - a.y);
    return (cross > 0) - (cross < 0);
}

// With two corners behind, the face is shortened onto new vertices 3 and 4. With one corner
// behind, a second face is added as well. Either way, every case ends with five vertices.
TEST_F(EngineTest, CrossingFacesFollowTheSlotRules) {
    struct Case {
        const char* what;
        std::array<bool, 3> behind;
        std::array<int, 2> vertex3, vertex4;  // the corners each new vertex lies midway between
        Face face, added;                     // added.a < 0: no new face
    } cases[] = {
        {"a, b behind", {true, true, false}, {0, 2}, {1, 2}, {3, 4, 2}, {-1, 0, 0}},
        {"a, c behind", {true, false, true}, {0, 1}, {2, 1}, {3, 1, 4}, {-1, 0, 0}},
        {"b, c behind", {false, true, true}, {2, 0}, {1, 0}, {0, 4, 3}, {-1, 0, 0}},
        {"a only", {true, false, false}, {0, 1}, {0, 2}, {3, 1, 2}, {3, 2, 4}},
        {"b only", {false, true, false}, {1, 0}, {1, 2}, {0, 3, 2}, {3, 4, 2}},
        {"c only", {false, false, true}, {2, 0}, {2, 1}, {0, 1, 3}, {3, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutTriangle(c.behind, 102);
        const int64_t winding = Winding(Scene.faces[0]);
        ClipNearPlane(kNear);
        EXPECT_EQ(Scene.nearZ, kNear);
        ASSERT_EQ(Scene.vertexCount, 5);
        ASSERT_EQ(Scene.faceCount, c.added.a < 0 ? 1 : 2);

        // Position, normal and mapping pair every vertex should carry.
        Vec3 position[5], normal[5];
        Fixed16 pair[5][2];
        // The original corners' positions are taken as the scene now holds them, and their normals
        // and pairs as PutTriangle gave them.
        for (int k = 0; k < 3; ++k) {
            position[k] = Scene.vertices[k];
            normal[k] = kNormals[k];
            pair[k][0] = kPairs[k][0];
            pair[k][1] = kPairs[k][1];
        }
        for (int n : {3, 4}) {
            const std::array<int, 2>& ends = n == 3 ? c.vertex3 : c.vertex4;
            const Vec3 &p = position[ends[0]], &q = position[ends[1]];
            const Vec3 &np = normal[ends[0]], &nq = normal[ends[1]];
            // Behind at 0 and front at 16.0 put every cut at the midpoint, so position, normal and
            // pair are plain averages and the order of the two ends does not matter.
            position[n] = {(p.x + q.x) / 2, (p.y + q.y) / 2, kNear};
            normal[n] = {(np.x + nq.x) / 2, (np.y + nq.y) / 2, (np.z + nq.z) / 2};
            pair[n][0] = (pair[ends[0]][0] + pair[ends[1]][0]) / 2;
            pair[n][1] = (pair[ends[0]][1] + pair[ends[1]][1]) / 2;
            const Vec3 &v = Scene.vertices[n], &vn = Scene.normals[n];
            EXPECT_EQ(v.x, position[n].x) << "vertex " << n;
            EXPECT_EQ(v.y, position[n].y) << "vertex " << n;
            EXPECT_EQ(v.z, kNear) << "vertex " << n;
            EXPECT_EQ(vn.x, normal[n].x) << "normal " << n;
            EXPECT_EQ(vn.y, normal[n].y) << "normal " << n;
            EXPECT_EQ(vn.z, normal[n].z) << "normal " << n;
        }
        for (int32_t f = 0; f < Scene.faceCount; ++f) {
            const Face& got = Scene.faces[f];
            const Face& want = f == 0 ? c.face : c.added;
            EXPECT_EQ(got.a, want.a) << "face " << f;
            EXPECT_EQ(got.b, want.b) << "face " << f;
            EXPECT_EQ(got.c, want.c) << "face " << f;
            const FaceMapping& m = Scene.faceMapping[f];
            // Each mapping slot must carry the pair of the vertex in the matching corner of the
            // face, for new and old vertices alike.
            const Fixed16 slots[3][2] = {{m.uA, m.vA}, {m.uB, m.vB}, {m.uC, m.vC}};
            const int32_t corners[3] = {want.a, want.b, want.c};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(slots[k][0], pair[corners[k]][0]) << "face " << f << " slot " << k;
                EXPECT_EQ(slots[k][1], pair[corners[k]][1]) << "face " << f << " slot " << k;
            }
            EXPECT_EQ(Scene.faceTypes[f], 102);
            // The shortened face and the added one keep the type and still wind the same way as
            // the triangle they came from.
            EXPECT_EQ(Winding(got), winding) << "face " << f;
        }
    }
}

// A corner exactly at the near depth counts as in front, so a face lying on the plane is left
// untouched.
TEST_F(EngineTest, FacesOnOrBeyondThePlaneStay) {
    PutTriangle({false, false, false}, 101);
    for (int k = 0; k < 3; ++k) Scene.vertices[k].z = kNear;
    ClipNearPlane(kNear);
    EXPECT_EQ(Scene.vertexCount, 3);
    EXPECT_EQ(Scene.faceCount, 1);
    EXPECT_EQ(Scene.faces[0].a, 0);
}

// Slot 0 is behind and takes the last face, 2, which is also behind, so slot 0 is checked again
// and takes face 1. The count goes 3, 2, 1, and face 1's mapping (uA = 1) and type (101) move with
// it.
TEST_F(EngineTest, FacesWhollyBehindAreReplacedByTheLast) {
    // Vertices 0..2 behind, 3..5 in front; faces: behind, front, behind.
    for (int k = 0; k < 6; ++k) Scene.vertices[k] = {k, 0, k < 3 ? 0 : Fx(16.0)};
    Scene.vertexCount = 6;
    const Face faces[3] = {{0, 1, 2}, {3, 4, 5}, {2, 1, 0}};
    for (int f = 0; f < 3; ++f) {
        Scene.faces[f] = faces[f];
        Scene.faceMapping[f] = {f, f, f, f, f, f};
        Scene.faceTypes[f] = 100 + f;
    }
    Scene.faceCount = 3;
    ClipNearPlane(kNear);
    ASSERT_EQ(Scene.faceCount, 1);
    EXPECT_EQ(Scene.faces[0].a, 3);
    EXPECT_EQ(Scene.faceMapping[0].uA, 1);
    EXPECT_EQ(Scene.faceTypes[0], 101);
    EXPECT_EQ(Scene.vertexCount, 6);  // vertices of removed faces stay

    // The last face behind is copied onto itself and the pass ends.
    Scene.faces[1] = {0, 1, 2};
    Scene.faceCount = 2;
    ClipNearPlane(kNear);
    EXPECT_EQ(Scene.faceCount, 1);
}

// Face 1 has only corner 0 behind, so both faces split. Each split adds two vertices and one face,
// giving 4 + 4 = 8 vertices and 2 + 2 = 4 faces.
TEST_F(EngineTest, SharedCrossingEdgesAreCutOncePerFace) {
    PutTriangle({true, false, false}, 101);
    Scene.vertices[3] = {Fx(-16.0), 0, Fx(16.0)};
    Scene.vertexCount = 4;
    Scene.faces[1] = {1, 0, 3};  // shares the crossing edge 0-1
    Scene.faceCount = 2;
    ClipNearPlane(kNear);
    EXPECT_EQ(Scene.vertexCount, 8);
    EXPECT_EQ(Scene.faceCount, 4);
    EXPECT_EQ(Scene.faces[0].a, 4);  // P of face 0 on 0 -> 1
    EXPECT_EQ(Scene.faces[1].b, 6);  // P of face 1 on 0 -> 1: a vertex of its own
    EXPECT_EQ(Scene.vertices[4].x, Scene.vertices[6].x);
}

// With the plane at 1.0 between depths 0 and 3.0, the cut lies a third of the way along. That
// gives x = 65536/3, normal z = 3/3 = 1, u = 300.0/3 = 100.0 and v = −1/3, which becomes 0.
TEST_F(EngineTest, IntersectionsTruncateTowardZero) {
    Scene.nearZ = Fx(1.0);
    ClipCorner behind{{0, 0, 0}, {0, 0, 0}, 0, 0};
    ClipCorner front{{Fx(1.0), Fx(-1.0), Fx(3.0)}, {-2, 2, 3}, Fx(300.0), -1};
    ClipCorner cut = IntersectNear(behind, front);
    EXPECT_EQ(cut.position.x, 21845);  // 21845.33
    // Flooring would give −21846 here.
    EXPECT_EQ(cut.position.y, -21845);
    EXPECT_EQ(cut.position.z, Fx(1.0));
    EXPECT_EQ(cut.normal.x, 0);  // -0.67
    EXPECT_EQ(cut.normal.y, 0);
    EXPECT_EQ(cut.normal.z, 1);
    EXPECT_EQ(cut.u, Fx(100.0));
    EXPECT_EQ(cut.v, 0);
    // Depths far apart: the differences must not wrap at 32 bits.
    Scene.nearZ = Fx(8.0);
    // Here near.z − far.z is 2^31 + 2^19, beyond int32. The plane sits at the front corner, so the
    // cut must be that corner's x exactly.
    ClipCorner far{{0, 0, INT32_MIN}, {0, 0, 0}, 0, 0};
    ClipCorner near{{Fx(64.0), 0, Fx(8.0)}, {0, 0, 0}, 0, 0};
    EXPECT_EQ(IntersectNear(far, near).position.x, Fx(64.0));
}

// The fixed seed gives 600 separate triangles with depths from −16.0 to just under 32.0, so
// corners fall on both sides of 8.0.
TEST_F(EngineTest, EveryCornerEndsAtOrBeyondThePlane) {
    std::mt19937 random(11);
    const int32_t count = 600;
    for (int32_t k = 0; k < 3 * count; ++k) {
        Scene.vertices[k] = {int32_t(random() % Fx(64.0)), int32_t(random() % Fx(64.0)),
                             int32_t(random() % Fx(48.0)) - Fx(16.0)};
        Scene.normals[k] = {0, 0, 0};
    }
    for (int32_t f = 0; f < count; ++f) {
        Scene.faces[f] = {3 * f, 3 * f + 1, 3 * f + 2};
        Scene.faceTypes[f] = 101;
    }
    Scene.vertexCount = 3 * count;
    Scene.faceCount = count;
    ClipNearPlane(kNear);
    EXPECT_GT(Scene.faceCount, 0);
    for (int32_t f = 0; f < Scene.faceCount; ++f) {
        for (int32_t v : {Scene.faces[f].a, Scene.faces[f].b, Scene.faces[f].c}) {
            ASSERT_GE(Scene.vertices[v].z, kNear) << "face " << f;
        }
    }
    // Vertices past the original 1800 are the ones the clip added, and each must sit exactly on
    // the plane.
    for (int32_t v = 3 * count; v < Scene.vertexCount; ++v) ASSERT_EQ(Scene.vertices[v].z, kNear);
}

// FatalOutcome returns the fatal message, or an empty one when the call completes. One corner
// behind needs two vertices and a second face. With one vertex slot left, or the face array full,
// the clip fails.
TEST_F(EngineTest, ClippingPastTheSceneCapacityIsFatal) {
    PutTriangle({true, false, false}, 101);
    Scene.vertexCount = kSceneVertexCapacity - 1;  // no room for P and Q
    EXPECT_EQ(FatalOutcome([] { ClipNearPlane(kNear); }), "ErrorCode 6");

    PutTriangle({true, false, false}, 101);
    // These faces use only corners 1 and 2, which lie in front, so they fill the array without
    // being clipped.
    for (int32_t f = 1; f < kSceneFaceCapacity; ++f) Scene.faces[f] = {1, 2, 1};  // in front
    Scene.faceCount = kSceneFaceCapacity;                                         // no room for the split's second face
    EXPECT_EQ(FatalOutcome([] { ClipNearPlane(kNear); }), "ErrorCode 6");

    PutTriangle({true, true, false}, 101);
    Scene.faceCount = 1;
    Scene.vertexCount = kSceneVertexCapacity - 2;  // exactly room for a shortening
    Scene.faces[0] = {0, 1, 2};
    // Two corners behind need two vertices and no face, so two free slots are enough and the scene
    // ends exactly full.
    EXPECT_EQ(FatalOutcome([] { ClipNearPlane(kNear); }), "");
    EXPECT_EQ(Scene.vertexCount, kSceneVertexCapacity);
}

}  // namespace
