// The opening: first pictures, the rippling background out of the glow, the title and the credit screens.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "parts/timeline.h"

namespace parts {

void LoadOpeningAssets();
void OpeningFrame();
// Back to the state before the part's first call: clocks, levels, the flat
// height field and the credit groups' drift.
void ResetOpening();

// Exposed for tests: the part's clocks and levels.
struct OpeningState {
    bool started = false;
    int32_t openingLevel = 0;
    int32_t glowLevel = 0;
    int32_t rippleClock = 0;
};
extern OpeningState Opening;

// The tables built at load time.
extern int32_t* WarpHeight;   // 640 x 480 heights
extern Pixel* WarpTexture;    // 1024 x 512 texels
extern int32_t* RippleStamp;  // 256 x 256 radial wave

// Makes the ripple stamps due at tick t, catching up in steps of 4 ticks.
void StampRipples(int32_t t);
// Where stamp n (0, 1, 2) of the set made at tick t lies.
void RipplePosition(int32_t t, int stamp, int32_t* x, int32_t* y);
// Builds the radial wave into a 256 x 256 block.
void BuildRippleStamp(int32_t* stamp);
// The flat height field that maps pixel (x, y) to texel (x + 1, y + 1).
void BuildWarpHeight(int32_t* field);
// 23 x blue of each pixel, then smoothed twice in place with wrap-around.
void BuildGlowPlane(int32_t* plane);

}  // namespace parts
