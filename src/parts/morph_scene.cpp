// The 3D flight: a camera path through four lit, textured objects, one of them morphing.
#include "parts/morph_scene.h"

#include <algorithm>
#include <cstdlib>

#include "core/errors.h"
#include "core/screen.h"
#include "core/system.h"
#include "core/timeline.h"
#include "engine3d/engine.h"
#include "engine3d/lightmap.h"
#include "fx/blit.h"
#include "fx/fade.h"
#include "fx/frame.h"
#include "image/png.h"

namespace parts {

// ResetMorphScene clears this; MorphSceneFrame and StepMorph advance it.
MorphSceneState MorphScene;
engine3d::Mesh MorphKeyframes[kKeyframeCount];
// Each entry is first loaded with the shape of the next keyframe, and BuildMorphDeltas then turns
// it into a per-step difference.
engine3d::Mesh MorphDeltas[kKeyframeCount];
engine3d::Mesh MorphMesh;  // type 100, bump-mapped, pass 2

namespace {

using engine3d::Mesh;

// Faces closer than 8 units are clipped before drawing.
constexpr Fixed16 kNearZ = 8 * kFixedOne;
// 256 x 256 pixels at 4 bytes each.
constexpr uint32_t kSmallTextureBytes = 256 * 256 * 4;

Mesh Crystals;   // "tq3dl1", type 101, pass 2
Mesh Tiles;      // "tq3dl2", type 102, pass 2
Mesh Sculpture;  // "tq3dk", type 103, pass 1
engine3d::CameraPath Camera;
Image Flash;

// In morph order. The delta of the last keyframe leads back to tq3dk00 through the index (i + 1) %
// 12.
const char* const kKeyframeNames[kKeyframeCount] = {
    "tq3dk00", "tq3dk01", "tq3dk02", "tq3dk03", "tq3dk04", "tq3dk05",
    "tq3dk06", "tq3dk07", "tq3dk08", "tq3dk09", "tq3dk10", "tq3dk11",
};

// Decodes the PNG, copies it into a buffer of the given size and frees the decoded picture. The
// caller keeps the returned buffer.
Pixel* LoadSmallTexture(const char* name, uint32_t bytes) {
    auto* texture = static_cast<Pixel*>(core::AllocChecked(bytes));
    uint8_t* picture = image::LoadPng(name);
    image::CopyPictureToSmallTexture(picture, texture);
    std::free(picture);
    return texture;
}

// Adds one mesh's geometry to the scene built since the last ResetScene.
void AddMesh(const Mesh& mesh) {
    engine3d::AddMeshFaces(mesh);
    engine3d::AddMeshVertices(mesh);
    engine3d::AddMeshMapping(mesh);
    engine3d::AddMeshNormals(mesh);
    engine3d::SetMeshFaceTypes(mesh);
}

// Moves the world so the camera sits at the origin, then undoes heading, pitch and roll in that
// order with negated sines. The normals are turned with the vertices so the lighting follows the
// view. Translating first keeps the rotations about the camera.
void ViewTransform(const engine3d::ViewOrientation& view, const engine3d::Vec3& position, AngleUnit roll) {
    engine3d::TranslateScene(-position.x, -position.y, -position.z);
    engine3d::RotateSceneY(-view.headingSine, view.headingCosine);
    engine3d::RotateNormalsY(-view.headingSine, view.headingCosine);
    engine3d::RotateSceneX(-view.pitchSine, view.pitchCosine);
    engine3d::RotateNormalsX(-view.pitchSine, view.pitchCosine);
    engine3d::RotateSceneZ(roll);
    engine3d::RotateNormalsZ(roll);
}

// Each pass rebuilds the scene from its own meshes and draws over whatever the BackBuffer already
// holds. That is how the second pass lands on top of the Sculpture.
void DrawPass(std::initializer_list<const Mesh*> meshes, const engine3d::ViewOrientation& view,
              const engine3d::Vec3& position, AngleUnit roll) {
    engine3d::ResetScene();
    for (const Mesh* mesh : meshes) AddMesh(*mesh);
    ViewTransform(view, position, roll);
    engine3d::ClipNearPlane(kNearZ);
    engine3d::DrawScene(core::BackBuffer);
}

// Picks the screen effect for tick t. The effect goes through five ranges: 0-299 fade in from
// white, 300-454 plain copy, 455-479 flash and inverted copy, 480-4504 copy, 4505-4804 fade to
// black. Example: t = 100 gives level 12800 and a fade argument of 19967; the fade is complete at
// t = 256. From 4805 on, the screen is not written.
void Present(int32_t t) {
    Pixel* screen = core::Screen.pixels;
    if (t < 300) {
        int32_t level = std::min(128 * t, 32767);
        fx::FadeToWhite(32767 - level, core::BackBuffer, screen);
    } else if (t < 455) {
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 480) {
        fx::BlitLevel = 32767;
        // The flash is added into the BackBuffer itself, centred on (320, 240), before the
        // inverted copy.
        fx::BlitAdd(320 - Flash.width / 2, 240 - Flash.height / 2, Flash, core::BackBuffer);
        fx::InvertCopy(core::BackBuffer, screen);
    } else if (t < 4505) {
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 4805) {
        // The brightness reaches 0 at t = 4761, where 128 * 256 reaches the cap.
        int32_t level = std::min(128 * (t - 4505), 32767);
        fx::ScaleBrightness(32767 - level, core::BackBuffer, screen);
    }
}

}  // namespace

// Turns each entry into (next shape - this shape) / 50, in place. Example: an x of 1000 in
// keyframe 0 and 6000 in keyframe 1 gives 100 per step. A second call would subtract and divide
// the deltas again.
void BuildMorphDeltas() {
    for (int i = 0; i < kKeyframeCount; ++i) {
        engine3d::SubtractVectors(MorphDeltas[i].vertices, MorphKeyframes[i].vertices, MorphKeyframes[i].vertexCount);
        engine3d::DivideVectors(MorphDeltas[i].vertices, kStepsPerKeyframe, MorphDeltas[i].vertexCount);
        engine3d::SubtractVectors(MorphDeltas[i].normals, MorphKeyframes[i].normals, MorphKeyframes[i].vertexCount);
        engine3d::DivideVectors(MorphDeltas[i].normals, kStepsPerKeyframe, MorphDeltas[i].vertexCount);
    }
}

// The mesh is reset to the stored keyframe at each keyframe start, so rounding in the deltas
// doesn't carry from one keyframe to the next. After step k of a keyframe the mesh holds keyframe
// + (k + 1) deltas. Example: stepCount 575 uses key 11 and its delta toward keyframe 0; step 600
// copies keyframe 0 again.
void StepMorph() {
    int key = (MorphScene.stepCount / kStepsPerKeyframe) % kKeyframeCount;
    const Mesh& keyframe = MorphKeyframes[key];
    // The byte count comes from the keyframe's own count. This is valid only because
    // LoadMorphSceneAssets checks that it equals MorphMesh's count.
    uint32_t bytes = uint32_t(keyframe.vertexCount) * sizeof(engine3d::Vec3);
    if (MorphScene.stepCount % kStepsPerKeyframe == 0) {
        engine3d::CopyBytes(keyframe.vertices, MorphMesh.vertices, bytes);
        engine3d::CopyBytes(keyframe.normals, MorphMesh.normals, bytes);
    }
    engine3d::AddVectors(MorphMesh.vertices, MorphDeltas[key].vertices, keyframe.vertexCount);
    engine3d::AddVectors(MorphMesh.normals, MorphDeltas[key].normals, keyframe.vertexCount);
    MorphScene.stepCount += 1;
}

// Loads in a set order: keyframe shapes, next shapes into the deltas, full meshes, the count
// check, the deltas, then the camera path and the tables. SetSceneTables runs only after every
// table is built.
void LoadMorphSceneAssets() {
    for (int i = 0; i < kKeyframeCount; ++i)
        engine3d::LoadMeshShape(kKeyframeNames[i], MorphKeyframes[i], engine3d::kMeshBump);
    for (int i = 0; i < kKeyframeCount; ++i) {
        engine3d::LoadMeshShape(kKeyframeNames[(i + 1) % kKeyframeCount], MorphDeltas[i], engine3d::kMeshBump);
    }
    // ResetMorphScene relies on this mesh starting as keyframe 0.
    engine3d::LoadMesh("tq3dk00", MorphMesh, engine3d::kMeshBump);
    engine3d::LoadMesh("tq3dl1", Crystals, engine3d::kMeshTexture7);
    engine3d::LoadMesh("tq3dl2", Tiles, engine3d::kMeshTiles);
    engine3d::LoadMesh("tq3dk", Sculpture, engine3d::kMeshTexture6);
    // Every keyframe must match the morphing mesh vertex for vertex; a shape
    // of another count would be read or written past its arrays.
    for (int i = 0; i < kKeyframeCount; ++i) {
        if (MorphKeyframes[i].vertexCount != MorphMesh.vertexCount) {
            core::FatalError(core::kErrorIo, kKeyframeNames[i]);
        }
    }
    BuildMorphDeltas();

    // Only the vertices of the path file are used, as the camera's points, with kStepsPerPathPoint
    // steps per segment.
    Mesh path;
    engine3d::ReadVertexFile("tq3dpath", path);
    Camera.points = path.vertices;
    Camera.pointCount = path.vertexCount;
    Camera.step = 0;
    Camera.segment = 0;
    Camera.stepsPerSegment = kStepsPerPathPoint;

    engine3d::SceneTables tables;
    // The bump texture is loaded with raster's size and then rewritten in place by BuildBumpMap.
    // The const_cast is needed because the table field is const.
    tables.bumpTexture = LoadSmallTexture("txtk.png", raster::kBumpTextureBytes);
    engine3d::BuildBumpMap(25.0, 25.0, const_cast<Pixel*>(tables.bumpTexture));
    tables.tiles = LoadSmallTexture("txtl.png", kSmallTextureBytes);
    tables.texture6 = LoadSmallTexture("texture6.png", kSmallTextureBytes);
    tables.texture7 = LoadSmallTexture("texture7.png", kSmallTextureBytes);
    image::LoadImage("short.png", &Flash);
    // Two light maps are built with different parameters: lightA becomes lightMapLit and lightB
    // becomes lightMapBump.
    auto* lightA = static_cast<Pixel*>(core::AllocChecked(raster::kLightMapBytes));
    engine3d::BuildLightMap(470, 470, 470, 40, 20, lightA);
    auto* lightB = static_cast<Pixel*>(core::AllocChecked(raster::kLightMapBytes));
    engine3d::BuildLightMap(510, 510, 510, 0, 17, lightB);
    tables.lightMapLit = lightA;
    tables.lightMapBump = lightB;
    engine3d::SetSceneTables(tables);
}

// Leaves the deltas as they are, since StepMorph only reads them.
void ResetMorphScene() {
    MorphScene = MorphSceneState{};
    Camera.position = {};
    Camera.step = 0;
    Camera.segment = 0;
    // The mesh was loaded from the file of keyframe 0.
    const Mesh& first = MorphKeyframes[0];
    uint32_t bytes = uint32_t(first.vertexCount) * sizeof(engine3d::Vec3);
    engine3d::CopyBytes(first.vertices, MorphMesh.vertices, bytes);
    engine3d::CopyBytes(first.normals, MorphMesh.normals, bytes);
}

namespace {

// Steps 2 to 6 of a frame: the BackBuffer cleared, the camera oriented, and
// the two passes of the scene drawn into it.
void DrawSceneAt(int32_t t) {
    // The frame is cleared once here, so both passes draw into the same image.
    fx::ClearFrame(core::BackBuffer);

    const auto& trig = engine3d::TrigTables;
    // The sine table is indexed modulo 16384. The roll turns at 4 index steps per tick and the
    // sway at 5. Example: t = 1000 reads entries 4000 and 5000.
    AngleUnit roll = trig.sine[(4 * t) & 0x3FFF] / 32;
    Fixed16 sway = trig.sine[(5 * t) & 0x3FFF];
    engine3d::Vec3 position = Camera.position;
    engine3d::ViewOrientation view;
    // The camera looks toward a fixed point, swayed equally in x and y, measured from the camera
    // position.
    view.direction = {kLookAtX * kFixedOne - kLookSway * sway - position.x,
                      kLookAtY * kFixedOne - kLookSway * sway - position.y, kLookAtZ * kFixedOne - position.z};
    engine3d::OrientTowards(view);

    DrawPass({&Sculpture}, view, position, roll);
    DrawPass({&MorphMesh, &Crystals, &Tiles}, view, position, roll);
}

}  // namespace

void MorphSceneFrame() {
    // The first call restarts TickCount, sets the geometry and draws nothing.
    if (!MorphScene.started) {
        core::TickCount = 0;
        MorphScene.started = true;
        core::SetScreenGeometry(core::kShowWidth, core::kShowHeight);
        MorphScene.clock = core::TickCount.load();
        return;
    }
    int32_t t = core::TickCount.load();
    // Makes one step per tick and stops one tick behind t. Example: clock 10 and t = 14 step at
    // 11, 12 and 13, leaving the clock at 13.
    while (t - MorphScene.clock > 1) {
        MorphScene.clock += 1;
        engine3d::StepCameraPath(Camera);
        StepMorph();
    }
    // The scene leaves nothing behind but pixels: a frame not drawn skips it.
    if (!core::DrawingSkipped) DrawSceneAt(t);
    // Runs even for a skipped frame and works from whatever the BackBuffer holds.
    Present(t);

    // TickCount is read again. Subtracting the length carries the overshoot into the next part.
    if (core::TickCount.load() > kMorphSceneLength) {
        core::PartIndex.fetch_add(1);
        core::TickCount.fetch_sub(kMorphSceneLength);
    }
}

}  // namespace parts
