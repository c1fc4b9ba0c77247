// Placeholder: the meshes of the 3D scene are not generated yet.
#include "datagen/generators.h"

namespace datagen {
std::vector<toolkit::Member> MakeMeshes() { return {}; }
}  // namespace datagen
