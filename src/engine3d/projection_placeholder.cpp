// Placeholder projections until the engine's own land: they do nothing.
#include "engine3d/projection.h"

namespace engine3d {

void ProjectSceneWide() {}
void ProjectSceneNarrow() {}
void ProjectAndCollectWide() {}
void ProjectAndCollectNarrow() {}

}  // namespace engine3d
