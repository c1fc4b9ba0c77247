// The morphing 3D scene part over the built data: first call, catch-up, the morph sequence, presentation, hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine3d/draw.h"
#include "engine3d/scene.h"
#include "parts/morph_scene.h"
#include "show_fixture.h"

namespace {

using engine3d::Vec3;

// SetUp starts the runtime with the part's loader and reapplies the captured scene tables. The
// first call at tick 77 runs only while MorphScene.started is false, and that flag carries over
// from one test to the next.
struct MorphSceneTest : ::testing::Test {
    void SetUp() override {
        testing_show::StartShowRuntime(parts::LoadMorphSceneAssets);
        // The part's textures and light maps as its loader set them: the
        // engine's tests draw with tables of their own.
        static const engine3d::SceneTables loaded = engine3d::CurrentSceneTables();
        engine3d::SetSceneTables(loaded);
        core::PartIndex = 2;
        if (!parts::MorphScene.started) {
            core::TickCount = 77;
            parts::MorphSceneFrame();
        }
    }
    // One later call at tick t with no catch-up due.
    void FrameAt(int32_t t) {
        core::TickCount = t;
        core::PartIndex = 2;
        // With the clock one tick behind t, the call does no catch-up stepping, so only the frame
        // at t is drawn.
        parts::MorphScene.clock = t - 1;
        parts::MorphSceneFrame();
    }
    static std::vector<Vec3> Vertices(const engine3d::Mesh& mesh) {
        return std::vector<Vec3>(mesh.vertices, mesh.vertices + mesh.vertexCount);
    }
    static int32_t Count() { return parts::MorphMesh.vertexCount; }
    Pixel* screen() { return core::Screen.pixels; }
};

bool SameVectors(const std::vector<Vec3>& a, const Vec3* b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    }
    return true;
}

// keyframe + n deltas, component by component.
std::vector<Vec3> Blend(const engine3d::Mesh& keyframe, const engine3d::Mesh& delta, int n) {
    std::vector<Vec3> out(keyframe.vertices, keyframe.vertices + keyframe.vertexCount);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].x += n * delta.vertices[i].x;
        out[i].y += n * delta.vertices[i].y;
        out[i].z += n * delta.vertices[i].z;
    }
    return out;
}

// The first call must zero both the tick count and the part's clock and must leave the screen
// untouched.
TEST_F(MorphSceneTest, FirstCallResetsTheClockAndDrawsNothing) {
    std::fill(screen(), screen() + 640 * 480, 0x00ABCDEF);
    parts::MorphScene.started = false;
    core::TickCount = 321;
    parts::MorphSceneFrame();
    EXPECT_EQ(core::TickCount.load(), 0);
    EXPECT_EQ(parts::MorphScene.clock, 0);
    EXPECT_TRUE(std::all_of(screen(), screen() + 640 * 480, [](Pixel p) { return p == 0x00ABCDEF; }));
}

// From clock 10, tick 11 causes no step. Tick 15 causes four steps (11 to 14), so the clock ends
// one behind the tick count.
TEST_F(MorphSceneTest, CatchUpStepsOncePerTickAndStaysOneBehind) {
    parts::MorphScene.clock = 10;
    int32_t steps = parts::MorphScene.stepCount;
    core::TickCount = 11;
    parts::MorphSceneFrame();
    EXPECT_EQ(parts::MorphScene.clock, 10);
    EXPECT_EQ(parts::MorphScene.stepCount, steps);
    core::TickCount = 15;
    parts::MorphSceneFrame();
    EXPECT_EQ(parts::MorphScene.clock, 14);
    EXPECT_EQ(parts::MorphScene.stepCount, steps + 4);
}

TEST_F(MorphSceneTest, DeltasAreKeyframeDifferencesOverFifty) {
    for (int key : {0, 5, 11}) {
        const engine3d::Mesh& from = parts::MorphKeyframes[key];
        // The modulo makes keyframe 11 morph back toward keyframe 0.
        const engine3d::Mesh& to = parts::MorphKeyframes[(key + 1) % 12];
        // Only every 97th vertex is checked. Integer division by 50 truncates each difference.
        for (int i = 0; i < Count(); i += 97) {
            EXPECT_EQ(parts::MorphDeltas[key].vertices[i].x, (to.vertices[i].x - from.vertices[i].x) / 50);
            EXPECT_EQ(parts::MorphDeltas[key].normals[i].z, (to.normals[i].z - from.normals[i].z) / 50);
        }
    }
}

TEST_F(MorphSceneTest, StepsCopyTheKeyframeEveryFiftyAndAddOneDelta) {
    struct Case {
        int32_t stepCount;
        int key;      // the keyframe the step works toward from
        bool copies;  // the stored keyframe is copied first
    } cases[] = {{0, 0, true}, {49, 0, false}, {50, 1, true}, {599, 11, false}, {600, 0, true}};
    for (const Case& c : cases) {
        parts::MorphScene.stepCount = c.stepCount;
        std::vector<Vec3> before = Vertices(parts::MorphMesh);
        parts::StepMorph();
        std::vector<Vec3> expected =
            c.copies ? Blend(parts::MorphKeyframes[c.key], parts::MorphDeltas[c.key], 1) : before;
        if (!c.copies) {
            for (int i = 0; i < Count(); ++i) {
                expected[i].x += parts::MorphDeltas[c.key].vertices[i].x;
                expected[i].y += parts::MorphDeltas[c.key].vertices[i].y;
                expected[i].z += parts::MorphDeltas[c.key].vertices[i].z;
            }
        }
        EXPECT_TRUE(SameVectors(expected, parts::MorphMesh.vertices)) << "step " << c.stepCount;
        EXPECT_EQ(parts::MorphScene.stepCount, c.stepCount + 1);
    }
}

// At t = 0 every channel is at least 254, so the scene starts from white. From t = 256 on, the
// screen must equal the back buffer exactly.
TEST_F(MorphSceneTest, ComesOutOfWhite) {
    FrameAt(0);
    for (int i = 0; i < 640 * 480; ++i) {
        for (int c = 0; c < 3; ++c) ASSERT_GE(testing_show::Channel(screen()[i], c), 254) << i;
    }
    for (int32_t t : {256, 299, 480}) {
        FrameAt(t);
        ASSERT_TRUE(std::equal(screen(), screen() + 640 * 480, core::BackBuffer)) << "t " << t;
    }
}

// For ticks 455 to 479 the screen must be the bitwise complement of the back buffer.
TEST_F(MorphSceneTest, FlashShowsTheNegativeOfTheFrame) {
    for (int32_t t : {455, 479}) {
        FrameAt(t);
        for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(screen()[i], ~core::BackBuffer[i]) << "t " << t << " at " << i;
    }
    // The flash picture was added in the middle of the frame.
    EXPECT_NE(core::BackBuffer[240 * 640 + 320] & 0xFFFFFF, 0u);
}

// At tick 4820 the part moves on to part 3 and sets the tick count to 5. The screen keeps its
// fill, so the frame was not presented.
TEST_F(MorphSceneTest, HandsOverWithoutPresenting) {
    std::fill(screen(), screen() + 640 * 480, 0x00123456);
    FrameAt(4820);
    EXPECT_EQ(core::PartIndex.load(), 3);
    EXPECT_EQ(core::TickCount.load(), 5);
    EXPECT_EQ(screen()[1000], 0x00123456u);
}

}  // namespace
