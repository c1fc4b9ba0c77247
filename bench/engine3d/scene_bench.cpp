// One frame of the 3D engine: submit, transform, clip, project, cull, sort and fill a few thousand faces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/screen.h"
#include "engine3d/draw.h"
#include "engine3d/engine.h"
#include "engine3d/lightmap.h"

namespace {

using namespace engine3d;

// A rippled grid of side x side quads (two faces each), facing the camera
// about 300 units away, with normals that sweep the light map.
struct Grid {
    // One vertex and one normal per grid point, (side + 1) squared of each, all in 16.16 fixed
    // point; side 40 gives 1681 of each.
    std::vector<Vec3> vertices, normals;
    std::vector<Face> faces;
    std::vector<FaceMapping> mapping;
    // Holds raw pointers into the vectors above, so a copied or moved Grid's mesh would still
    // point at the source Grid's storage.
    Mesh mesh;

    Grid(int side, int32_t type) {
        // Vertices per grid row; the index of point (x, y) is y * row + x.
        const int row = side + 1;
        for (int y = 0; y <= side; ++y) {
            for (int x = 0; x <= side; ++x) {
                double fx = -150.0 + 300.0 * x / side, fy = -150.0 + 300.0 * y / side;
                // Depth ripples between 280 and 320 units.
                double depth = 300.0 + 20.0 * std::sin(x * 0.4) * std::cos(y * 0.3);
                vertices.push_back({int32_t(fx * 65536), int32_t(fy * 65536), int32_t(depth * 65536)});
                normals.push_back({int32_t(100.0 * std::sin(x * 0.2) * 65536),
                                   int32_t(100.0 * std::cos(y * 0.2) * 65536), int32_t(-60.0 * 65536)});
            }
        }
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // With side 40 (row 41), cell (0, 1) gives tl 41, tr 42, bl 82 and br 83; side 40
                // yields 3200 faces in all.
                int32_t tl = y * row + x, tr = tl + 1, bl = tl + row, br = bl + 1;
                faces.push_back({tl, tr, bl});
                faces.push_back({tr, br, bl});
                // Each cell takes a 16-unit square of texture coordinates, so cell (2, 0) starts
                // at u = 32 * 65536.
                const Fixed16 u = x * 16 * 65536, v = y * 16 * 65536, s = 16 * 65536;
                mapping.push_back({u, v, u + s, v, u, v + s});
                mapping.push_back({u + s, v, u + s, v + s, u, v + s});
            }
        }
        // Pointers are taken only after every push_back, since a growing vector may move its
        // storage.
        mesh.vertexCount = int32_t(vertices.size());
        mesh.faceCount = int32_t(faces.size());
        mesh.vertices = vertices.data();
        mesh.normals = normals.data();
        mesh.faces = faces.data();
        mesh.mapping = mapping.data();
        mesh.type = type;
    }
};

void PrepareEngine() {
    static bool ready = false;
    if (ready) return;
    core::SetScreenGeometry(640, 480);
    InitEngine();
    // Static so the pointers handed to SetSceneTables stay valid after this function returns.
    static std::vector<Pixel> bump(raster::kBumpTextureBytes / 4), texture(raster::kTextureWords),
        lightBump(raster::kLightMapBytes / 4), lightLit(raster::kLightMapBytes / 4);
    // Texture and bump start from the same index-derived pattern with the top byte cleared.
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = bump[i] = Pixel(i * 2654435761u) & 0xFFFFFF;
    BuildBumpMap(25.0, 25.0, bump.data());
    BuildLightMap(510, 510, 510, 0, 17, lightBump.data());
    BuildLightMap(470, 470, 470, 40, 20, lightLit.data());
    SceneTables tables;
    tables.bumpTexture = bump.data();
    tables.texture7 = tables.tiles = tables.texture6 = texture.data();
    tables.lightMapBump = lightBump.data();
    tables.lightMapLit = lightLit.data();
    SetSceneTables(tables);
    ready = true;
}

void BM_DrawScene(benchmark::State& state) {
    PrepareEngine();
    // Arg 40 gives a lit grid of 3200 faces and a bumped grid of side 20 with 800, 4000 faces
    // before clipping.
    Grid lit(int(state.range(0)), kMeshTexture7), bumped(int(state.range(0)) / 2, kMeshBump);
    std::vector<Pixel> frame(size_t(core::kShowWidth) * core::kShowHeight);
    int64_t faces = 0;
    for (auto _ : state) {
        // Clears the previous iteration's submission so faces do not pile up across iterations.
        ResetScene();
        for (const Mesh* mesh : {&lit.mesh, &bumped.mesh}) {
            AddMeshFaces(*mesh);
            AddMeshVertices(*mesh);
            AddMeshMapping(*mesh);
            AddMeshNormals(*mesh);
            SetMeshFaceTypes(*mesh);
        }
        TranslateScene(0, 0, -40 * 65536);
        // Scene and normals get the same rotations so the normals keep matching the rotated faces.
        RotateSceneY(4000, 65414);
        RotateNormalsY(4000, 65414);
        RotateSceneZ(300);
        RotateNormalsZ(300);
        ClipNearPlane(8 * 65536);
        // Counted after clipping, which may change the face count.
        faces += Scene.faceCount;
        DrawScene(frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(faces);
    // These counters hold the last iteration's counts, not totals.
    state.counters["faces"] = double(Scene.faceCount);
    state.counters["drawn"] = double(Scene.drawCount);
}
BENCHMARK(BM_DrawScene)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
