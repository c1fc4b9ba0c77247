// Mesh side files: reading vertices, faces, mapping and normals, with their counts checked.
#include "engine3d/mesh.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/archive.h"
#include "core/errors.h"
#include "core/system.h"

namespace engine3d {

static_assert(std::endian::native == std::endian::little, "side files are read straight into the arrays");

namespace {

std::string SideFileName(const char* baseName, const char* extension) { return std::string(baseName) + extension; }

[[noreturn]] void BadFile(FILE* file, const std::string& name) {
    std::fclose(file);
    core::FatalError(core::kErrorIo, name.c_str());
}

// The leading count word, checked against the Scene's room for it.
int32_t ReadCount(FILE* file, const std::string& name, int32_t capacity) {
    int32_t count = 0;
    if (std::fread(&count, 1, kCountBytes, file) != size_t(kCountBytes)) BadFile(file, name);
    if (count < 0 || count > capacity) BadFile(file, name);
    return count;
}

// count records of T, all of which the file must hold.
template <typename T>
T* ReadRecords(FILE* file, const std::string& name, int32_t count) {
    // A count of 0 asks the allocator for 0 bytes, which fails with ErrorCode 6;
    // the file is closed first, like on every other way out.
    if (count == 0) {
        std::fclose(file);
        core::FatalError(core::kErrorInternalMemory);
    }
    auto* records = static_cast<T*>(core::AllocChecked(static_cast<uint32_t>(sizeof(T) * uint32_t(count))));
    if (std::fread(records, sizeof(T), size_t(count), file) != size_t(count)) {
        std::free(records);
        BadFile(file, name);
    }
    std::fclose(file);
    return records;
}

}  // namespace

void ReadVertexFile(const char* baseName, Mesh& mesh) {
    std::string name = SideFileName(baseName, kVertexFileExtension);
    FILE* file = core::OpenDataFile(name.c_str());
    mesh.vertexCount = ReadCount(file, name, kSceneVertexCapacity);
    mesh.vertices = ReadRecords<Vec3>(file, name, mesh.vertexCount);
}

void ReadFaceFile(const char* baseName, Mesh& mesh) {
    std::string name = SideFileName(baseName, kFaceFileExtension);
    FILE* file = core::OpenDataFile(name.c_str());
    mesh.faceCount = ReadCount(file, name, kSceneFaceCapacity);
    mesh.faces = ReadRecords<Face>(file, name, mesh.faceCount);
}

void ReadMappingFile(const char* baseName, Mesh& mesh) {
    std::string name = SideFileName(baseName, kMappingFileExtension);
    FILE* file = core::OpenDataFile(name.c_str());
    mesh.mapping = ReadRecords<FaceMapping>(file, name, mesh.faceCount);
}

void ReadNormalFile(const char* baseName, Mesh& mesh) {
    std::string name = SideFileName(baseName, kNormalFileExtension);
    FILE* file = core::OpenDataFile(name.c_str());
    mesh.normals = ReadRecords<Vec3>(file, name, mesh.vertexCount);
}

void LoadMesh(const char* baseName, Mesh& mesh, int32_t type) {
    ReadFaceFile(baseName, mesh);
    ReadVertexFile(baseName, mesh);
    // A face that names a vertex the Mesh does not have would read outside
    // the Scene's vertices at draw time: the face file is damaged.
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const Face& f = mesh.faces[i];
        if (uint32_t(f.a) >= uint32_t(mesh.vertexCount) || uint32_t(f.b) >= uint32_t(mesh.vertexCount) ||
            uint32_t(f.c) >= uint32_t(mesh.vertexCount)) {
            core::FatalError(core::kErrorIo, SideFileName(baseName, kFaceFileExtension).c_str());
        }
    }
    ReadMappingFile(baseName, mesh);
    ReadNormalFile(baseName, mesh);
    mesh.type = type;
}

void LoadMeshShape(const char* baseName, Mesh& mesh, int32_t type) {
    ReadVertexFile(baseName, mesh);
    ReadNormalFile(baseName, mesh);
    mesh.type = type;
}

}  // namespace engine3d
