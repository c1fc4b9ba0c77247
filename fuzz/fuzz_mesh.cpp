// Fuzz target: the four mesh side files and the three ways the show loads them.
#include <cstdlib>
#include <string>

#include "core/archive.h"
#include "core/byte_order.h"
#include "engine3d/mesh.h"
#include "harness.h"

// Input: one byte choosing the loader (LoadMesh, LoadMeshShape or
// ReadVertexFile alone), then the face, vertex, mapping and normal files,
// each a little-endian 32-bit length and that many bytes; a side file the
// input does not reach is missing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzharness::StartHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int loader = data[0] % 3;
    size_t at = 1;
    for (const char* name : {"m.onf", "m.onv", "m.omm", "m.onw"}) {
        if (at + 4 > size) {
            fuzzharness::RemoveInput(name);
            continue;
        }
        size_t length = core::GetLittleEndian32(data + at);
        at += 4;
        if (length > size - at) length = size - at;
        fuzzharness::WriteInput(name, data + at, length);
        at += length;
    }
    core::ArchiveReady = false;  // loose files only
    static const std::string base = fuzzharness::InputPath("m");
    engine3d::Mesh mesh;
    int status = fuzzharness::RunUntilEnd([&] {
        if (loader == 0) engine3d::LoadMesh(base.c_str(), mesh, engine3d::kMeshBump);
        if (loader == 1) engine3d::LoadMeshShape(base.c_str(), mesh, engine3d::kMeshBump);
        if (loader == 2) engine3d::ReadVertexFile(base.c_str(), mesh);
    });
    if (status == -1) {
        // Loaded: every face names vertices of this Mesh, every array is whole.
        for (int32_t i = 0; i < mesh.faceCount; ++i) {
            const engine3d::Face& f = mesh.faces[i];
            if (f.a < 0 || f.a >= mesh.vertexCount || f.b < 0 || f.b >= mesh.vertexCount || f.c < 0 ||
                f.c >= mesh.vertexCount) {
                std::abort();
            }
            volatile int32_t u = mesh.mapping[i].uC;
            (void)u;
        }
        if (mesh.vertexCount > 0) {
            volatile int32_t last = mesh.vertices[mesh.vertexCount - 1].z;
            (void)last;
            if (mesh.normals) last = mesh.normals[mesh.vertexCount - 1].z;
        }
    }
    // The arrays read before a failure too: the show ends there, the fuzzer goes on.
    std::free(mesh.vertices);
    std::free(mesh.faces);
    std::free(mesh.mapping);
    std::free(mesh.normals);
    return 0;
}
