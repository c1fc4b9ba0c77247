// Show frames as video pictures: planar 4:2:0 YCbCr in limited range, enlarged by whole factors on black.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace fx {

// The integer weights of one colour matrix, in limited ("TV") range: black
// gives Y 16, white Y 235, every grey Cb = Cr = 128.
//   Y  = (yR R + yG G + yB B + 16.5 x 2^16) >> 16, of one pixel;
//   Cb = (cbR SR + cbG SG + cbB SB + 128.5 x 2^18) >> 18, Cr alike, where SR,
//        SG, SB are the sums of the channels over the 2 x 2 pixels a chroma
//        sample covers.
// The shifts round down (toward minus infinity); results are clamped to 0..255.
struct ColourWeights {
    int32_t yR, yG, yB;
    int32_t cbR, cbG, cbB;
    int32_t crR, crG, crB;
};

// The weights for the luma factors Kr and Kb (BT.601: 0.299 and 0.114; BT.709:
// 0.2126 and 0.0722), rounded so that the luma weights add up to 219/255 and
// the chroma weights of each row add up to 0.
ColourWeights WeightsFor(double kr, double kb);
// BT.601 (SMPTE 170M), the matrix of standard-definition video.
const ColourWeights& Bt601Weights();
// BT.709, the matrix of high-definition video.
const ColourWeights& Bt709Weights();

// A picture in planar 4:2:0: width x height luma bytes, then width/2 x
// height/2 bytes each of Cb and Cr, rows without gaps. Width and height are even.
struct Yuv420Picture {
    uint8_t* y = nullptr;
    uint8_t* cb = nullptr;
    uint8_t* cr = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Where a frame goes in the picture: each frame pixel becomes factor x
// factor picture pixels (nearest neighbour), the enlarged frame's top left
// corner at (left, top). left, top and the enlarged size are even, and the
// enlarged frame lies inside the picture.
struct Placement {
    int32_t factor = 1;
    int32_t left = 0;
    int32_t top = 0;
};

// Pixels the fast conversion needs as scratch for a frame of this width.
inline int32_t Yuv420ScratchPixels(int32_t frameWidth, int32_t factor) { return 2 * frameWidth * factor; }

// The whole picture: the enlarged frame (width x height pixels of 0x00RRGGBB,
// the spare byte ignored) at its place, black (Y 16, Cb = Cr = 128) around it.
// scratch holds Yuv420ScratchPixels pixels; it is not needed for factor 1.
void FrameToYuv420(const Pixel* frame, int32_t width, int32_t height, const Placement& placement,
                   const ColourWeights& weights, const Yuv420Picture& picture, Pixel* scratch);

// The same, pixel by pixel straight from the rules (yuv420_reference.cpp).
void FrameToYuv420Reference(const Pixel* frame, int32_t width, int32_t height, const Placement& placement,
                            const ColourWeights& weights, const Yuv420Picture& picture);

}  // namespace fx
