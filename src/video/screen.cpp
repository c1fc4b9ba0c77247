// The screen geometry record, the visible frame buffer and the BackBuffer.
#include "video/screen.h"

#include "engine3d/projection.h"

namespace video {

// At program start the geometry is 320 x 200, so the narrow projections.
ScreenConfigRecord ScreenConfig = [] {
    ScreenConfigRecord config;
    config.projectVertices = engine3d::ProjectSceneNarrow;
    config.projectFaces = engine3d::ProjectAndCollectNarrow;
    return config;
}();
ScreenRecord Screen;
Pixel* BackBuffer = nullptr;

void SetScreenGeometry(int32_t width, int32_t height) {
    bool wide = width >= 640;
    ScreenConfig.projectVertices = wide ? engine3d::ProjectSceneWide : engine3d::ProjectSceneNarrow;
    ScreenConfig.projectFaces = wide ? engine3d::ProjectAndCollectWide : engine3d::ProjectAndCollectNarrow;
    ScreenConfig.width = width;
    ScreenConfig.height = height;
    ScreenConfig.pitch = width * 4;
    ScreenConfig.size = width * height * 4;
    ScreenConfig.heightFixed = height * kFixedOne;
    ScreenConfig.centreX = (width / 2) * kFixedOne;
    ScreenConfig.centreY = (height / 2) * kFixedOne;
}

}  // namespace video
