// The mesh side files of the 3D flight and its camera path, as archive members.
#include <cstdio>

#include "datagen/generators.h"
#include "datagen/mesh_scene.h"

namespace datagen {

// Which files each name needs follows the scene's loader: the drawn meshes ("tq3dk",
// "tq3dk00", "tq3dl1", "tq3dl2") all four, the keyframes "tq3dk01".."tq3dk11" only
// positions and normals, and the camera path only a vertex file.
std::vector<toolkit::Member> MakeMeshes() {
    std::vector<toolkit::Member> members;
    AddMeshMembers(members, "tq3dk", MakeStoneRing());
    AddMeshMembers(members, "tq3dk00", MakeMorphMesh());
    for (int k = 1; k < kMorphKeyframes; ++k) {
        char base[16];
        std::snprintf(base, sizeof base, "tq3dk%02d", k);
        MeshBuild keyframe = MakeMorphKeyframe(k);
        members.push_back({std::string(base) + ".onv", VertexFile(keyframe.positions)});
        members.push_back({std::string(base) + ".onw", NormalFile(keyframe.normals)});
    }
    AddMeshMembers(members, "tq3dl1", MakeCrystals());
    AddMeshMembers(members, "tq3dl2", MakeTileSpiral());
    members.push_back({"tq3dpath.onv", VertexFile(MakeCameraPath())});
    return members;
}

}  // namespace datagen
