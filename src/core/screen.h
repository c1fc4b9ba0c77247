// The screen geometry record, the visible frame buffer and the BackBuffer.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace core {

using ProjectionOperation = void (*)();

struct ScreenConfigRecord {
    int32_t width = 320;
    int32_t height = 200;
    int32_t pitch = 1280;
    int32_t size = 256000;
    Fixed16 heightFixed = 200 * kFixedOne;
    Fixed16 centreX = 160 * kFixedOne;
    Fixed16 centreY = 100 * kFixedOne;
    ProjectionOperation projectVertices = nullptr;  // ProjectScene, wide or narrow
    ProjectionOperation projectFaces = nullptr;     // ProjectAndCollect, wide or narrow
};

// Laid out as an Image. Only pixels is the screen's: width and height are
// where the picture loader reports the size of the picture decoded last.
struct ScreenRecord {
    Pixel* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

constexpr int32_t kShowWidth = 640;
constexpr int32_t kShowHeight = 480;
constexpr int32_t kShowPitch = kShowWidth * 4;
constexpr int32_t kShowFrameBytes = kShowWidth * kShowHeight * 4;

extern ScreenConfigRecord ScreenConfig;
extern ScreenRecord Screen;
// 2 x ScreenConfig size bytes: the off-screen frame, then the GlowPlane.
extern Pixel* BackBuffer;

// While true, the drawing operations (whole-frame effects and copies, blits,
// spans, the warp, the 3D scene) leave every pixel as it is; the rest of a
// frame happens as when it is drawn: levels, clocks, ripples, drift and the
// random sequence move on. The show is brought to a later moment this way,
// fast, and drawn from there.
extern bool DrawingSkipped;

// The two projection slots for one side of the width rule.
struct ProjectionPair {
    ProjectionOperation projectVertices = nullptr;
    ProjectionOperation projectFaces = nullptr;
};
// The 3D engine hands over its projection variants once, at program start:
// the slots are filled at once for the current width, and again by every
// SetScreenGeometry. Until then they stay empty.
void InstallProjections(const ProjectionPair& narrow, const ProjectionPair& wide);

// Wide projections (scale 512) from a width of 640 up, narrow ones (256) below.
void SetScreenGeometry(int32_t width, int32_t height);

// The second half of the BackBuffer: one 32-bit value per pixel.
inline Pixel* GlowPlane() { return BackBuffer + ScreenConfig.size / 4; }

}  // namespace core
