// The 3D flight: a camera path through four lit, textured objects, one of them morphing.
#pragma once
#include <cstdint>

#include "engine3d/mesh.h"
#include "parts/timeline.h"

namespace parts {

constexpr int kKeyframeCount = 12;
// Steps from one keyframe to the next: the morph loops every 600 steps.
constexpr int32_t kStepsPerKeyframe = 50;

void LoadMorphSceneAssets();
void MorphSceneFrame();
// Back to the state before the part's first call: the clock, the camera at
// the path's start and the morphing mesh in its first shape.
void ResetMorphScene();

// Turns the keyframe pairs into per-step deltas.
void BuildMorphDeltas();
// One step of the morph: the stored keyframe every 50 steps, then one delta.
void StepMorph();

// Exposed for tests.
struct MorphSceneState {
    bool started = false;
    int32_t clock = 0;      // the tick up to which camera and morph have stepped
    int32_t stepCount = 0;  // morph steps made so far
};
extern MorphSceneState MorphScene;

// The keyframe shapes, the per-step deltas from each to the next, and the
// morphing mesh whose vertices and normals they rewrite.
extern engine3d::Mesh MorphKeyframes[kKeyframeCount];
extern engine3d::Mesh MorphDeltas[kKeyframeCount];
extern engine3d::Mesh MorphMesh;

}  // namespace parts
