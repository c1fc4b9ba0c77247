// Mesh submission, the draw dispatch, a small scene through the whole frame, and the byte-block moves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine3d/lightmap.h"
#include "engine_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::FatalOutcome;
using engine3d_test::Fx;

// A Mesh over arrays owned by the test.
struct MeshData {
    // The Mesh below points into these vectors, so a MeshData must not be copied: the implicit
    // copy would keep pointers into the source's arrays. Strip's return and the initialisations in
    // the tests construct each object in place.
    std::vector<Vec3> vertices, normals;
    std::vector<Face> faces;
    std::vector<FaceMapping> mapping;
    Mesh mesh;
    MeshData(std::vector<Vec3> v, std::vector<Vec3> n, std::vector<Face> f, std::vector<FaceMapping> m, int32_t type)
        : vertices(std::move(v)), normals(std::move(n)), faces(std::move(f)), mapping(std::move(m)) {
        // Counts and pointers are taken only after the members hold the moved-in arrays, so the
        // Mesh sees this object's own storage.
        mesh.vertexCount = int32_t(vertices.size());
        mesh.faceCount = int32_t(faces.size());
        mesh.vertices = vertices.data();
        mesh.normals = normals.data();
        // An empty face or mapping list is passed as a null pointer with a zero count; vertices
        // and normals always take data() as it is.
        mesh.faces = faces.empty() ? nullptr : faces.data();
        mesh.mapping = mapping.empty() ? nullptr : mapping.data();
        mesh.type = type;
    }
};

// Adds every part of one Mesh to the Scene in this fixed order. The expectations below hold for
// this order, such as a later Mesh's face indices growing by the number of vertices already
// present.
void Submit(const Mesh& mesh) {
    AddMeshFaces(mesh);
    AddMeshVertices(mesh);
    AddMeshMapping(mesh);
    AddMeshNormals(mesh);
    SetMeshFaceTypes(mesh);
}

// Builds vertexCount vertices and vertexCount - 2 faces {i, i+1, i+2}. Each vertex x and each
// mapping uA carry type, and each y and vA carry the index; the normals negate type and index. A
// test can then tell which Mesh and which element landed in a Scene slot. Strip(4, 101) gives
// faces {0,1,2} and {1,2,3}.
MeshData Strip(int32_t vertexCount, int32_t type) {
    std::vector<Vec3> v, n;
    std::vector<Face> f;
    std::vector<FaceMapping> m;
    for (int32_t i = 0; i < vertexCount; ++i) {
        v.push_back({type, i, 0});
        n.push_back({-type, -i, 0});
    }
    // The bound leaves no face when vertexCount is 2 or less; the faceless Mesh of the first test
    // relies on this.
    for (int32_t i = 0; i + 2 < vertexCount; ++i) {
        f.push_back({i, i + 1, i + 2});
        m.push_back({type, i, 0, 0, 0, 0});
    }
    return MeshData(v, n, f, m, type);
}

TEST_F(EngineTest, SubmissionOffsetsTheSecondMesh) {
    MeshData first = Strip(4, 101), second = Strip(6, 102);
    Submit(first.mesh);
    Submit(second.mesh);
    // That is 4 + 6 vertices and 2 + 4 faces; the last counts hold the second Mesh's own 6 and 4.
    EXPECT_EQ(Scene.vertexCount, 10);
    EXPECT_EQ(Scene.faceCount, 6);
    EXPECT_EQ(Scene.lastVertexCount, 6);
    EXPECT_EQ(Scene.lastFaceCount, 4);
    EXPECT_EQ(Scene.faces[1].c, 3);  // the first Mesh's indices as they were
    EXPECT_EQ(Scene.faces[2].a, 4);  // the second's grow by 4
    // The second Mesh's last face {3, 4, 5} lands in slot 5 as {7, 8, 9}.
    EXPECT_EQ(Scene.faces[5].c, 9);
    EXPECT_EQ(Scene.faceMapping[2].uA, 102);  // the second's mapping starts after the first's faces
    EXPECT_EQ(Scene.faceMapping[2].vA, 0);
    EXPECT_EQ(Scene.faceTypes[1], 101);
    EXPECT_EQ(Scene.faceTypes[2], 102);
    // Slot 4 is the second Mesh's vertex 0, whose x is its type 102; normal 9 is its vertex 5,
    // whose y is -5.
    EXPECT_EQ(Scene.vertices[4].x, 102);
    EXPECT_EQ(Scene.normals[9].y, -5);

    // A Mesh without faces adds vertices and normals only.
    MeshData shape = Strip(2, 100);
    // Slot 6 is cleared first, so any face type the faceless Mesh wrote there would show up in the
    // check below.
    Scene.faceTypes[6] = 0;
    Submit(shape.mesh);
    EXPECT_EQ(Scene.vertexCount, 12);
    EXPECT_EQ(Scene.faceCount, 6);
    EXPECT_EQ(Scene.faceTypes[6], 0);
    // Normal 11 is the faceless Mesh's vertex 1, whose x is -type.
    EXPECT_EQ(Scene.normals[11].x, -100);
}

// Strip(6) needs 6 vertex slots and 4 face slots. With 5 and 3 free it is one short and ends with
// error code 6; with 6 and 4 free it fits exactly and the statement returns.
TEST_F(EngineTest, SubmissionPastTheSceneCapacityIsFatal) {
    MeshData strip = Strip(6, 101);
    Scene.vertexCount = kSceneVertexCapacity - 5;
    EXPECT_EQ(FatalOutcome([&] { AddMeshVertices(strip.mesh); }), "ErrorCode 6");
    ResetScene();
    Scene.faceCount = kSceneFaceCapacity - 3;
    EXPECT_EQ(FatalOutcome([&] { AddMeshFaces(strip.mesh); }), "ErrorCode 6");
    ResetScene();
    Scene.vertexCount = kSceneVertexCapacity - 6;
    Scene.faceCount = kSceneFaceCapacity - 4;
    EXPECT_EQ(FatalOutcome([&] { Submit(strip.mesh); }), "");  // exactly full
}

// Points the six scene tables at distinct single Pixels, so a test can tell from the address alone
// which table a face picked.
class DrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneTables t;
        t.bumpTexture = texels_ + 0;
        t.texture7 = texels_ + 1;
        t.tiles = texels_ + 2;
        t.texture6 = texels_ + 3;
        t.lightMapBump = texels_ + 4;
        t.lightMapLit = texels_ + 5;
        SetSceneTables(t);
    }
    // The tables are emptied before the fixture and its texels_ are destroyed, so no later test is
    // left holding pointers into this fixture.
    void TearDown() override {
        SetSceneTables({});
        EngineTest::TearDown();
    }
    Pixel texels_[6] = {};
};

TEST_F(DrawTest, FaceTypesChooseFillerTextureAndLightMap) {
    const SceneTables& t = CurrentSceneTables();
    struct Case {
        int32_t type;
        FaceFiller filler;
        const Pixel *texture, *lightMap;
    } cases[] = {
        {100, FaceFiller::kBump, t.bumpTexture, t.lightMapBump},
        {101, FaceFiller::kLit, t.texture7, t.lightMapLit},
        {102, FaceFiller::kLit, t.tiles, t.lightMapLit},
        {103, FaceFiller::kLit, t.texture6, t.lightMapLit},
        {104, FaceFiller::kNone, nullptr, nullptr},
    };
    // Slots 7 to 9 are used rather than 0 to 2, so the expectations show that PrepareFace follows
    // the face's indices.
    Scene.vertices[7] = {Fx(1.5), Fx(2.5), 9};
    Scene.normals[7] = {0, 0, Fx(-128.0)};
    Scene.vertices[8] = {3, 4, 9};
    Scene.normals[8] = {Fx(-128.0), Fx(127.5), 0};
    Scene.vertices[9] = {5, 6, 9};
    Scene.normals[9] = {1, -1, 0};
    // Slot a reads vertex 8, b reads vertex 9 and c reads vertex 7.
    Scene.faces[0] = {8, 9, 7};
    // The (u, v) pairs for corners A, B and C are (11, 12), (21, 22) and (31, 32), and they reach
    // the setup vertices unchanged.
    Scene.faceMapping[0] = {11, 12, 21, 22, 31, 32};
    Pixel target[1];
    for (const Case& c : cases) {
        Scene.faceTypes[0] = c.type;
        // A fresh zeroed setup for each case stops the null pointers expected for type 104 from
        // passing on values left by an earlier case.
        raster::TriangleSetup setup{};
        EXPECT_EQ(PrepareFace(0, target, setup), c.filler) << c.type;
        EXPECT_EQ(setup.texture, c.texture) << c.type;
        EXPECT_EQ(setup.lightMap, c.lightMap) << c.type;
        EXPECT_EQ(setup.target, target);
        // Slots a, b, c become vertices 1, 2, 3; light-map coordinates are normal + 128.0.
        const raster::SetupVertex expected[3] = {
            {3, 4, 11, 12, 0, Fx(255.5)},
            {5, 6, 21, 22, Fx(128.0) + 1, Fx(128.0) - 1},
            {Fx(1.5), Fx(2.5), 31, 32, Fx(128.0), Fx(128.0)},  // facing the viewer: the map's middle
        };
        // Vertex 8's normal (-128.0, 127.5) gives light-map coordinates (0, 255.5), and vertex 9's
        // raw (1, -1) gives 128.0 + 1 and 128.0 - 1; the source depth 9 is in none of the six
        // compared fields.
        for (int k = 0; k < 3; ++k) {
            const raster::SetupVertex &got = setup.vertex[k], &want = expected[k];
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.u == want.u && got.v == want.v && got.nx == want.nx &&
                        got.ny == want.ny)
                << "type " << c.type << " vertex " << k;
        }
    }
}

// Both scenes pass a null target and must finish with nothing to draw.
TEST_F(DrawTest, EmptyOrWhollyCulledScenesDrawNothing) {
    // No faces: not even the projection runs.
    Scene.vertices[0] = {Fx(1.0), Fx(1.0), Fx(512.0)};
    Scene.vertexCount = 1;
    // drawCount starts at 17, so any reset of or write to the draw list would show up.
    Scene.drawCount = 17;
    DrawScene(nullptr);
    EXPECT_EQ(Scene.vertices[0].x, Fx(1.0));
    EXPECT_EQ(Scene.drawCount, 17);

    // One face seen from behind: projected, nothing collected.
    Scene.vertices[1] = {Fx(0.0), Fx(100.0), Fx(512.0)};
    Scene.vertices[2] = {Fx(100.0), Fx(0.0), Fx(512.0)};
    Scene.vertexCount = 3;
    Scene.faces[0] = {0, 1, 2};
    Scene.faceTypes[0] = 101;
    Scene.faceCount = 1;
    DrawScene(nullptr);
    // Projection moved vertex 0 to 320 + 1.0 × 512 / 512 = 321.0 pixels.
    EXPECT_EQ(Scene.vertices[0].x, Fx(321.0));
    // Nothing is collected because the fixture turns Scene.cullBackFaces on for every test.
    EXPECT_EQ(Scene.drawCount, 0);
}

// Two Meshes through a whole frame: a square facing the camera (with one face
// wound the wrong way) and a triangle that reaches in front of the near plane.
TEST_F(DrawTest, SmallSceneThroughTheWholeFrame) {
    // This normal points back along -z toward the camera, which puts the light-map coordinates at
    // the map's middle, as in the previous test.
    const Vec3 facing = {0, 0, Fx(-128.0)};
    // Faces {0,1,3} and {1,2,3} cover the square; {0,3,1} is the first face with its winding
    // reversed, the one culling must drop.
    MeshData square({{Fx(-10.0), Fx(-10.0), Fx(118.0)},
                     {Fx(10.0), Fx(-10.0), Fx(118.0)},
                     {Fx(10.0), Fx(10.0), Fx(118.0)},
                     {Fx(-10.0), Fx(10.0), Fx(118.0)}},
                    {facing, facing, facing, facing}, {{0, 1, 3}, {1, 2, 3}, {0, 3, 1}},
                    {{0, 0, Fx(255.0), 0, 0, Fx(255.0)}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}, 101);
    // The tip sits at z -6 and the other corners at 10; after the camera shift these become 4 and
    // 20.
    MeshData spike({{0, Fx(-5.0), Fx(-6.0)}, {Fx(5.0), Fx(5.0), Fx(10.0)}, {Fx(-5.0), Fx(5.0), Fx(10.0)}},
                   {{Fx(-64.0), 0, 0}, {Fx(64.0), 0, 0}, {0, Fx(64.0), 0}}, {{0, 1, 2}},
                   {{0, 0, Fx(64.0), 0, 0, Fx(64.0)}}, 100);
    // Translating by the negated camera adds 10.0 to every z, so the square's depth becomes 118 +
    // 10 = 128.
    const Vec3 camera = {0, 0, Fx(-10.0)};

    ResetScene();
    Submit(square.mesh);
    Submit(spike.mesh);
    TranslateScene(-camera.x, -camera.y, -camera.z);
    // Looking straight along +z, OrientTowards yields sines of 0 and cosines of one, as OrientX87
    // in the extended tests computes, so the rotations leave the translated scene as it is.
    ViewOrientation view{{0, 0, Fx(1.0)}, 0, 0, 0, 0};
    OrientTowards(view);
    // Normals are turned at each step along with the vertices, so the light-map coordinates stay
    // tied to the view.
    RotateSceneY(-view.headingSine, view.headingCosine);
    RotateNormalsY(-view.headingSine, view.headingCosine);
    RotateSceneX(-view.pitchSine, view.pitchCosine);
    RotateNormalsX(-view.pitchSine, view.pitchCosine);
    RotateSceneZ(0);
    RotateNormalsZ(0);
    // The cut lies (8 - 4) / (20 - 4) = 1/4 along each edge from the tip. P's normal x is then -64
    // + 128 / 4 = -32.0, and Q's v is 0 + 64 / 4 = 16.0.
    ClipNearPlane(Fx(8.0));
    // The spike's tip (z 4.0) is cut: P and Q a quarter of the way to the far corners.
    ASSERT_EQ(Scene.vertexCount, 9);
    ASSERT_EQ(Scene.faceCount, 5);
    EXPECT_EQ(Scene.faces[3].a, 7);
    EXPECT_EQ(Scene.faces[4].a, 7);
    EXPECT_EQ(Scene.faces[4].c, 8);
    EXPECT_EQ(Scene.normals[7].x, Fx(-32.0));
    EXPECT_EQ(Scene.faceMapping[4].uC, 0);
    EXPECT_EQ(Scene.faceMapping[4].vC, Fx(16.0));

    // Full-size tables: a patterned texture and the show's two light maps.
    std::vector<Pixel> bump(raster::kBumpTextureBytes / 4), texture(raster::kTextureWords),
        lit(raster::kLightMapBytes / 4), bumpLight(raster::kLightMapBytes / 4);
    // The same patterned words fill the texture and the first kTextureWords words of the bump
    // table; BuildBumpMap then completes the bump table.
    for (uint32_t i = 0; i < raster::kTextureWords; ++i) texture[i] = bump[i] = (i * 2654435761u) & 0x00FFFFFF;
    BuildBumpMap(25.0, 25.0, bump.data());
    BuildLightMap(470, 470, 470, 40, 20, lit.data());
    BuildLightMap(510, 510, 510, 0, 17, bumpLight.data());
    SceneTables tables;
    tables.bumpTexture = bump.data();
    tables.texture7 = tables.tiles = tables.texture6 = texture.data();
    tables.lightMapBump = bumpLight.data();
    tables.lightMapLit = lit.data();
    SetSceneTables(tables);

    // The frame uses the fixture's 640 x 480 geometry, and every pixel starts as 0x123456 so that
    // untouched pixels can be told apart.
    std::vector<Pixel> frame(size_t(core::ScreenConfig.size / 4), 0x123456);
    DrawScene(frame.data());
    // The square and the clipped spike cover the middle; pixels that no
    // face covers keep what the target held.
    EXPECT_NE(frame[240 * 640 + 320], 0x123456u);
    // (360, 279) lies inside the square, which spans x 280 to 360 and y 200 to 280.
    EXPECT_NE(frame[279 * 640 + 360], 0x123456u);
    EXPECT_EQ(frame[240 * 640 + 100], 0x123456u);
    // (320, 400) lies below the spike, whose lowest corners project to y 368.
    EXPECT_EQ(frame[400 * 640 + 320], 0x123456u);
    EXPECT_EQ(frame[10 * 640 + 10], 0x123456u);
    uint64_t checksum = 0;
    // A multiply-and-add over every pixel ties the whole frame, including texture and light-map
    // blending, to one value.
    for (Pixel p : frame) checksum = checksum * 1099511628211u + p;
    EXPECT_EQ(checksum, 11112523825824688691u) << "frame checksum";
    // Depth 128.0 for the square: 512 / 128 = 4 pixels per unit around (320, 240).
    const Fixed16 projected[9][2] = {{280, 200}, {360, 200}, {360, 280}, {280, 280}, {320, 80},
                                     {448, 368}, {192, 368}, {400, 80},  {240, 80}};
    for (int v = 0; v < 9; ++v) {
        if (v == 4) continue;  // the tip, behind the plane: projected, used by no face
        EXPECT_EQ(Scene.vertices[v].x, Fx(projected[v][0])) << "vertex " << v;
        EXPECT_EQ(Scene.vertices[v].y, Fx(projected[v][1])) << "vertex " << v;
    }
    // Wrong-way face 2 culled; the square's equal keys in partition order, then by depth.
    ASSERT_EQ(Scene.drawCount, 4);
    // Each key is twice the sum of its face's three depths. Both square faces get 2 × 3 × 128.0 =
    // 768.0. The spike's halves get 2 × (8 + 20 + 20) = 96.0 and 2 × (8 + 8 + 20) = 72.0. Larger
    // keys come first.
    const DrawEntry expected[4] = {{Fx(768.0), 1}, {Fx(768.0), 0}, {Fx(96.0), 3}, {Fx(72.0), 4}};
    for (int n = 0; n < 4; ++n) {
        // Entries are read from index 1 on; slot 0 is not checked.
        EXPECT_EQ(Scene.drawList[n + 1].key, expected[n].key) << "entry " << n + 1;
        EXPECT_EQ(Scene.drawList[n + 1].face, expected[n].face) << "entry " << n + 1;
    }
}

// Copies and fills start at offset 1, off word alignment, with 0xEE guard bytes on both sides. The
// counts cover zero, sub-word and multi-word lengths.
TEST(ByteBlocks, CopyAndFillExactlyCountBytes) {
    for (uint32_t count : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 13u, 16u, 31u}) {
        unsigned char source[40], copy[40], filled[40];
        // Source bytes run from 1 upward, so no copied byte equals zero or the guard value.
        for (int i = 0; i < 40; ++i) source[i] = static_cast<unsigned char>(i + 1);
        std::memset(copy, 0xEE, sizeof copy);
        std::memset(filled, 0xEE, sizeof filled);
        CopyBytes(source, copy + 1, count);
        // Only the fill value's low byte, 0xAB, is expected in each byte.
        FillBytes(filled + 1, count, 0x1234AB);
        EXPECT_EQ(copy[0], 0xEE) << count;
        EXPECT_EQ(filled[0], 0xEE) << count;
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(copy[1 + i], source[i]) << count << " byte " << i;
            EXPECT_EQ(filled[1 + i], 0xAB) << count << " byte " << i;
        }
        EXPECT_EQ(copy[1 + count], 0xEE) << count;
        EXPECT_EQ(filled[1 + count], 0xEE) << count;
    }
}

}  // namespace
