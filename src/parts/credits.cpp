// Credit groups with drifting three-layer pictures, and captions that zoom as they fade.
#include "parts/credits.h"

#include "core/random.h"
#include "core/screen.h"
#include "core/timeline.h"
#include "fx/blit.h"

namespace parts {

// The three groups whose pictures LoadOpeningAssets fills; ResetOpening zeroes their drift fields
// and OpeningFrame's first call seeds their targets.
CreditGroup CreditGroups[kCreditGroupCount];
// OpeningTick does nothing until this is true. DrawTimeline sets it at the first credit fade-in
// and ResetOpening clears it.
std::atomic<bool> DriftEnabled{false};

namespace {
// Seven pixels in drift units: the edge of the square the targets lie on.
constexpr int32_t kDriftEdge = 7 * 32767;

// Puts the target on one side of the square, with the other coordinate 7 times a random value.
// Example: a random 20000 gives k = 80000 / 32767 = 2, so targetX = -229369 (left side) and
// targetY is 7 times a second random value.
void Retarget(CreditGroup& group) {
    uint32_t k = (4u * uint32_t(core::NextRandom())) / 32767u;
    switch (k) {
        case 0:
            group.targetX = 7 * core::NextRandom();
            group.targetY = -kDriftEdge;
            break;
        case 1:
            group.targetX = 7 * core::NextRandom();
            group.targetY = kDriftEdge;
            break;
        case 2:
            group.targetX = -kDriftEdge;
            group.targetY = 7 * core::NextRandom();
            break;
        case 3:
            group.targetX = kDriftEdge;
            group.targetY = 7 * core::NextRandom();
            break;
        default:  // only for the largest random value: keep the target
            break;
    }
}
}  // namespace

void OpeningTick() {
    if (!DriftEnabled.load()) return;
    for (CreditGroup& group : CreditGroups) {
        // New targets come only on ticks whose count is a multiple of 8; between them the drift
        // keeps closing on the same target.
        if ((core::TickCount.load() & 7) == 0) Retarget(group);
        // Each tick covers an eighth of the remaining distance. Integer division truncates toward
        // zero, so the drift stops up to 7 units short of the target.
        group.driftX = group.driftX + (group.targetX - group.driftX) / 8;
        group.driftY = group.driftY + (group.targetY - group.driftY) / 8;
        group.offsetX = group.driftX / 32767;
        // Whole pixels for the frame function. Example: a drift of 229369 gives an offset of 7.
        group.offsetY = group.driftY / 32767;
    }
}

// The layers move by different amounts. The back layer stays centred, the middle one moves by half
// the offset and the front one by the full offset: an offset of 6 moves them 0, 3 and 6 pixels.
void DrawCreditGroup(int32_t x, int32_t y, int32_t level, const CreditGroup& group, Pixel* destination) {
    fx::BlitLevel = level;
    int32_t offsetX = group.offsetX.load();
    int32_t offsetY = group.offsetY.load();
    const Image& back = group.layers[0];
    const Image& middle = group.layers[1];
    const Image& front = group.layers[2];
    fx::BlitAdd(x - back.width / 2, y - back.height / 2, back, destination);
    fx::BlitAdd(x - middle.width / 2 + offsetX / 2, y - middle.height / 2 + offsetY / 2, middle, destination);
    fx::BlitAdd(x - front.width / 2 + offsetX, y - front.height / 2 + offsetY, front, destination);
}

// At level 32767, e is 0 and the size is 2w: one picture pixel per pixel. At level 0, w = 100
// gives 100 + 19.9994, truncated to 119, so the width is 238 half-pixels.
void ZoomCaptionSize(int32_t w, int32_t h, int32_t level, int32_t* width, int32_t* height) {
    double e = 32767 - level;
    *width = 2 * int32_t(w + w * e / 32768 / 5);
    *height = 2 * int32_t(h + h * e / 32768 / 5);
}

// The size comes from whatever BlitLevel the last drawing left, not from a level passed in.
void DrawZoomCaption(int32_t x, int32_t y, const Image& caption, Pixel* destination) {
    int32_t width, height;
    ZoomCaptionSize(caption.width, caption.height, fx::BlitLevel, &width, &height);
    DrawHalfPixelSprite(x - width / 2, y - height / 2, width, height, caption, destination);
}

// Steps through the source in 16.16 fixed point. Example: a 100-wide picture drawn 238 half-pixels
// wide gives du = 6553600 / 238 = 27536. The destination moves down one pixel row for every two
// half-pixel rows.
void DrawHalfPixelSprite(int32_t x, int32_t y, int32_t width, int32_t height, const Image& picture,
                         Pixel* destination) {
    // An empty size draws nothing and avoids a division by zero.
    if (width <= 0 || height <= 0) return;
    uint32_t du = uint32_t((int64_t(picture.width) * 65536) / width);
    uint32_t dv = uint32_t((int64_t(picture.height) * 65536) / height);
    int32_t rowPixels = core::ScreenConfig.width;
    int32_t pixelRow = y / 2;
    fx::SpanSetup.count = width;
    fx::SpanSetup.u = 0;
    fx::SpanSetup.du = du;
    fx::SpanSetup.target = destination + pixelRow * rowPixels + x / 2;
    // An odd x starts halfway into a pixel, so the span gets phase 4 instead of 0.
    int phase = (x & 1) ? 4 : 0;
    for (int32_t j = 0; j < height; ++j) {
        // The span writes only inside this row of the destination, so a
        // picture larger than its place is cut at the edges of the frame.
        bool rowInside = pixelRow >= 0 && pixelRow < core::ScreenConfig.height;
        // Rows outside the frame get null bounds, but the target still moves on, so the rows after
        // them land in place.
        fx::SpanSetup.rowFirst = rowInside ? destination + pixelRow * rowPixels : nullptr;
        fx::SpanSetup.rowLimit = rowInside ? fx::SpanSetup.rowFirst + rowPixels : nullptr;
        // Example: a 50-high picture drawn 238 high gives dv = 13768. Row j = 237 reads source row
        // 3263016 >> 16 = 49, the last row.
        uint32_t row = (uint32_t(j) * dv) >> 16;
        fx::SpanSetup.source = picture.pixels + size_t(row) * picture.width;
        fx::AddHalfStepSpan(phase);
        // For an even y, half-rows 0 and 1 share a pixel row. For an odd y, the first half-row is
        // alone and the move comes right after it.
        if ((j & 1) != (y & 1)) {
            fx::SpanSetup.target += rowPixels;
            ++pixelRow;
        }
    }
}

}  // namespace parts
