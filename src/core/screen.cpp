// The screen geometry record, the visible frame buffer and the BackBuffer.
#include "core/screen.h"

namespace core {

namespace {
ProjectionPair narrowProjections;
ProjectionPair wideProjections;

void FillProjectionSlots() {
    const ProjectionPair& chosen = ScreenConfig.width >= 640 ? wideProjections : narrowProjections;
    ScreenConfig.projectVertices = chosen.projectVertices;
    ScreenConfig.projectFaces = chosen.projectFaces;
}
}  // namespace

// At program start the geometry is 320 x 200 (the narrow projections, once
// the engine has installed them).
ScreenConfigRecord ScreenConfig;
ScreenRecord Screen;
bool DrawingSkipped = false;
Pixel* BackBuffer = nullptr;

void InstallProjections(const ProjectionPair& narrow, const ProjectionPair& wide) {
    narrowProjections = narrow;
    wideProjections = wide;
    FillProjectionSlots();
}

void SetScreenGeometry(int32_t width, int32_t height) {
    ScreenConfig.width = width;
    ScreenConfig.height = height;
    FillProjectionSlots();
    ScreenConfig.pitch = width * 4;
    ScreenConfig.size = width * height * 4;
    ScreenConfig.heightFixed = height * kFixedOne;
    ScreenConfig.centreX = (width / 2) * kFixedOne;
    ScreenConfig.centreY = (height / 2) * kFixedOne;
}

}  // namespace core
