// Perspective projection of the Scene, with face culling and the draw list.
#pragma once

namespace engine3d {

// Scale 512 pixels (Fixed16 33554432) and 256 pixels (Fixed16 16777216).
void ProjectSceneWide();
void ProjectSceneNarrow();
void ProjectAndCollectWide();
void ProjectAndCollectNarrow();

}  // namespace engine3d
