// Mesh side files: loading, and damaged files reported by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/archive.h"
#include "engine_fixture.h"

namespace {

using namespace engine3d;
using engine3d_test::EngineTest;
using engine3d_test::FatalOutcome;
using Words = std::vector<int32_t>;

// Side files are written into a fresh directory, which is the current one
// during the test; no Archive is open, so only plain files are found.
class MeshFiles : public EngineTest {
protected:
    // Records the starting directory, then makes a fresh directory with mkdtemp and moves into it,
    // so the relative side file names used by the tests land there. It also clears
    // core::ArchiveReady so that loads read the plain files.
    void SetUp() override {
        EngineTest::SetUp();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDirectory_ = cwd;
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern has to be a writable
        // array rather than a string literal.
        char pattern[] = "/tmp/morva-mesh-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        ASSERT_EQ(chdir(directory_.c_str()), 0);
        // The flag is a global, so its value is kept here and put back in TearDown; later tests
        // then see it as it was.
        archiveWasReady_ = core::ArchiveReady;
        core::ArchiveReady = false;
    }
    // Undoes SetUp in reverse order. The test leaves the directory before removing it, and the
    // flag is restored first.
    void TearDown() override {
        core::ArchiveReady = archiveWasReady_;
        EXPECT_EQ(chdir(oldDirectory_.c_str()), 0);
        std::filesystem::remove_all(directory_);
        EngineTest::TearDown();
    }
    // Writes the words as raw host-order bytes and drops cutBytes from the end. For example, {3}
    // with cutBytes 2 leaves a 2-byte file. cutBytes must not exceed four times the word count, or
    // the size_t length wraps around.
    static void Write(const std::string& name, const Words& words, size_t cutBytes = 0) {
        FILE* file = std::fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(words.data(), 1, words.size() * 4 - cutBytes, file);
        std::fclose(file);
    }
    // A tetrahedron-like fixture: 4 vertices, 2 faces, with their mapping and normals.
    static void WriteGoodMesh(const std::string& base) {
        // The first word is the vertex count, 4, followed by four x, y, z triples. Vertex 3 is (0,
        // 0, 65536), which the test reads back.
        Write(base + ".onv", {4, 0, 0, 0, 65536, 0, 0, 0, 65536, 0, 0, 0, 65536});
        // The count 2 is followed by faces (0,1,2) and (0,2,3). The trailing 99 lies past the
        // counted faces, so loading must leave it unread.
        Write(base + ".onf", {2, 0, 1, 2, 0, 2, 3, /* ignored tail */ 99});
        // There are six words per face, so two faces take twelve; mapping[1].vC is the last word,
        // 12.
        Write(base + ".omm", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        // There is one triple per vertex; the first normal's z is -8388608.
        Write(base + ".onw", {0, 0, -8388608, 1, 1, 1, 2, 2, 2, 3, 3, 3});
    }

private:
    std::string oldDirectory_, directory_;
    bool archiveWasReady_ = false;
};

TEST_F(MeshFiles, LoadsAllFourFiles) {
    WriteGoodMesh("cube");
    Mesh mesh;
    // The third argument is stored unchanged as mesh.type.
    LoadMesh("cube", mesh, 103);
    ASSERT_EQ(mesh.vertexCount, 4);
    ASSERT_EQ(mesh.faceCount, 2);
    EXPECT_EQ(mesh.vertices[3].z, 65536);
    EXPECT_EQ(mesh.faces[1].c, 3);
    EXPECT_EQ(mesh.mapping[1].vC, 12);
    EXPECT_EQ(mesh.normals[0].z, -8388608);
    EXPECT_EQ(mesh.type, 103);

    Mesh shape, copy;
    // LoadMeshShape loads the vertices only: faceCount stays 0 and the face and mapping arrays
    // stay null.
    LoadMeshShape("cube", shape, 100);
    EXPECT_EQ(shape.faceCount, 0);
    EXPECT_EQ(shape.faces, nullptr);
    EXPECT_EQ(shape.mapping, nullptr);
    EXPECT_EQ(shape.vertexCount, 4);
    // Loads the same files a second time to check that the two meshes do not share vertex storage.
    LoadMesh("cube", copy, 103);
    copy.vertices[0].x = 5;  // independent arrays
    EXPECT_EQ(mesh.vertices[0].x, 0);
}

TEST_F(MeshFiles, DamagedFilesEndTheProgramNamingTheFile) {
    struct Case {
        const char* what;
        std::map<std::string, Words> files;
        size_t cutBytes;  // taken off the end of the (one) file
        std::function<void(Mesh&)> load;
        const char* outcome;
    };
    auto vertices = [](Mesh& m) { ReadVertexFile("bad", m); };
    auto faces = [](Mesh& m) { ReadFaceFile("bad", m); };
    auto full = [](Mesh& m) { LoadMesh("bad", m, 101); };
    const Words threeVertices = {3, 0, 0, 0, 1, 1, 1, 2, 2, 2};
    // A missing set fails on bad.onf first, so a full load reads the faces before the other files.
    // Data of 8 words for 3 vertices falls one word short of the 9 needed. Index 3 is past
    // vertices 0 to 2. Five mapping words fall short of the six one face needs. Six normal words
    // fall short of the nine three vertices need. A zero count reports ErrorCode 6 and names no
    // file.
    const Case cases[] = {
        {"missing file", {}, 0, full, "ErrorCode 2 bad.onf"},
        {"negative vertex count", {{"bad.onv", {-1, 0, 0, 0}}}, 0, vertices, "ErrorCode 2 bad.onv"},
        {"vertex count above the Scene", {{"bad.onv", {30001, 0, 0, 0}}}, 0, vertices, "ErrorCode 2 bad.onv"},
        {"vertex count beyond the data",
         {{"bad.onv", {3, 0, 0, 0, 1, 1, 1, 2, 2}}},
         0,
         vertices,
         "ErrorCode 2 bad.onv"},
        {"count word cut short", {{"bad.onv", {3}}}, 2, vertices, "ErrorCode 2 bad.onv"},
        {"negative face count", {{"bad.onf", {INT32_MIN}}}, 0, faces, "ErrorCode 2 bad.onf"},
        {"vertex count 0", {{"bad.onv", {0}}}, 0, vertices, "ErrorCode 6"},
        {"face count 0", {{"bad.onf", {0}}}, 0, faces, "ErrorCode 6"},
        {"face index past the vertices",
         {{"bad.onf", {1, 0, 1, 3}}, {"bad.onv", threeVertices}},
         0,
         full,
         "ErrorCode 2 bad.onf"},
        {"negative face index",
         {{"bad.onf", {1, 0, -1, 2}}, {"bad.onv", threeVertices}},
         0,
         full,
         "ErrorCode 2 bad.onf"},
        {"mapping shorter than the faces",
         {{"bad.onf", {1, 0, 1, 2}}, {"bad.onv", threeVertices}, {"bad.omm", {1, 2, 3, 4, 5}}},
         0,
         full,
         "ErrorCode 2 bad.omm"},
        {"normals shorter than the vertices",
         {{"bad.onf", {1, 0, 1, 2}},
          {"bad.onv", threeVertices},
          {"bad.omm", {1, 2, 3, 4, 5, 6}},
          {"bad.onw", {0, 0, 0, 1, 1, 1}}},
         0,
         full,
         "ErrorCode 2 bad.onw"},
    };
    // Every bad.* file is removed first, so no file from an earlier case is read by the next.
    for (const Case& c : cases) {
        for (const char* extension : {".onv", ".onf", ".omm", ".onw"}) {
            std::filesystem::remove(std::string("bad") + extension);
        }
        // cutBytes is applied to every file of a case; only single-file cases set it.
        for (const auto& [name, words] : c.files) Write(name, words, c.cutBytes);
        Mesh mesh;
        EXPECT_EQ(FatalOutcome([&] { c.load(mesh); }), c.outcome) << c.what;
        // The error code is a global, so it is reset here and each case starts from kErrorNone.
        core::ErrorCode = core::kErrorNone;
    }
}

}  // namespace
