// The picture makers of the generator, one per part of the show, and the layout they share.
#pragma once
#include <vector>

#include "common/archive_pack.h"
#include "datagen/paint.h"

namespace datagen {

// "flat1.png", "flat2.png", "gleb1.png", "tlo1.png", "napis1.png", "mo01sth.png".
std::vector<toolkit::Member> MakeOpeningPictures();
// "flat2.png" as a canvas: the valley at sunrise, never darker than before dawn.
Canvas SunriseValley();
// The captions "code.png", "graphics.png", "music.png" and the credit layers
// "xywad*", "xywap*", "xywat*".
std::vector<toolkit::Member> MakeCreditPictures();
// "thanxtlo.png", the rows "xywy11".."xywy43", "thanx2.png", "hungry*", "full*".
std::vector<toolkit::Member> MakeThanksPictures();
// The textures of the 3D scene and the flash "short.png".
std::vector<toolkit::Member> MakeScenePictures();

// The title word MORVA as the screen shows it: the mask and its top-left
// corner in the 640 x 480 frame. The glow mask and the title share it, so the
// glowing letters give way to the carved ones in the same place.
struct PlacedMask {
    Mask mask;
    int x = 0;
    int y = 0;
};
PlacedMask TitleWord();

// The valley of the opening and of the thanks: the ridge line of layer
// 0 (far) to kValleyLayers - 1 (near) at column x of a 640-wide frame.
constexpr int kValleyLayers = 5;
float RidgeY(int layer, float x);
// The nearest layer whose ridge lies above pixel (x, y), or -1 for sky.
int ValleyLayerAt(int x, int y);

}  // namespace datagen
