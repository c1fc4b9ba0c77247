// Picture blits and half-step sprite spans (the warp and its stamps: fx/warp.h).
#pragma once
#include <cstdint>

#include "core/types.h"

namespace fx {

// Strength of BlitAdd, BlitDarken and AddHalfStepSpan, 0..32767 for level/32768.
// Only the low 16 bits count, read as signed; a negative value acts as 0.
// Written by the demo parts' frame functions and read on the same thread.
extern int32_t BlitLevel;

// One row of a resampled picture for AddHalfStepSpan, filled by its caller.
// The span writes only pixels in [rowFirst, rowLimit): the caller gives the
// bounds of the target row there (an empty or null window draws nothing), and
// samples whose pixel lies outside are skipped, so target may lie outside it.
struct SpanSetupRecord {
    int32_t count = 0;              // samples; 0 or less draws nothing
    Pixel* target = nullptr;        // pixel of the first sample
    uint32_t u = 0;                 // 16.16 position of the first sample in the source row
    const Pixel* source = nullptr;  // first texel of the source row
    uint32_t du = 0;                // 16.16 step per sample
    Pixel* rowFirst = nullptr;      // first writable pixel of the target row
    Pixel* rowLimit = nullptr;      // one past the last writable pixel
};
extern SpanSetupRecord SpanSetup;

// Targets of BlitAdd and BlitDarken have ScreenConfig geometry
// (width x height elements, rows pitch bytes apart); whatever part of the
// picture or block lies outside is clipped away.

// Every byte of the target becomes min(255, target + floor(picture x L / 32768)).
void BlitAdd(int32_t x, int32_t y, const Image& image, Pixel* target);
// Every byte of the target becomes max(0, target - floor((255 - picture) x L / 32768)).
void BlitDarken(int32_t x, int32_t y, const Image& image, Pixel* target);
// Adds SpanSetup.count samples, each floor(texel x L / 131072) per byte, two per
// target pixel; phase 4 (instead of 0) puts the first sample alone in its pixel.
void AddHalfStepSpan(int32_t phase);

// The same three, written plainly from the rules; the tests hold the fast ones to them.
void BlitAddReference(int32_t x, int32_t y, const Image& image, Pixel* target);
void BlitDarkenReference(int32_t x, int32_t y, const Image& image, Pixel* target);
void AddHalfStepSpanReference(int32_t phase);

}  // namespace fx
