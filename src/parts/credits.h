// Credit groups with drifting three-layer pictures, and captions that zoom as they fade.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/types.h"

namespace parts {

// Drift fields are written by the timer's OpeningTick and read by the frame
// function, so each is an atomic word. Drift units are 1/32767 pixel.
struct CreditGroup {
    std::atomic<int32_t> targetX{0};
    std::atomic<int32_t> targetY{0};
    std::atomic<int32_t> driftX{0};
    std::atomic<int32_t> driftY{0};
    std::atomic<int32_t> offsetX{0};  // driftX / 32767: whole pixels
    std::atomic<int32_t> offsetY{0};
    Image layers[3];
    Image caption;
};

constexpr int kCreditGroupCount = 3;
extern CreditGroup CreditGroups[kCreditGroupCount];
// Set by the opening's timeline when the first credit screen begins.
extern std::atomic<bool> DriftEnabled;

// Tick function of the opening: moves the groups' drift toward their targets.
void OpeningTick();

// Centre (x, y) in pixels; sets BlitLevel to level and adds the three layers.
void DrawCreditGroup(int32_t x, int32_t y, int32_t level, const CreditGroup& group, Pixel* destination);
// The drawn size in half-pixels of a w x h caption at a BlitLevel.
void ZoomCaptionSize(int32_t w, int32_t h, int32_t level, int32_t* width, int32_t* height);
// Centre (x, y) in half-pixels; the caption grows by up to a fifth as BlitLevel falls.
void DrawZoomCaption(int32_t x, int32_t y, const Image& caption, Pixel* destination);
// Top-left corner and size in half-pixels; each pixel gets up to 2 x 2 samples.
void DrawHalfPixelSprite(int32_t x, int32_t y, int32_t width, int32_t height, const Image& picture, Pixel* destination);

}  // namespace parts
