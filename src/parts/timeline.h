// The show's timeline in ticks of 1/100 s, as the parts play it and as the data generator and the
// tests fit pictures, meshes and music to it. Plain numbers only: tools/datagen includes it too.
#pragma once
#include <cstdint>

namespace parts {

// How long each demo part runs.
constexpr int32_t kOpeningLength = 7143;
constexpr int32_t kMorphSceneLength = 4815;
constexpr int32_t kThanksLength = 2910;

// At one frame per tick (100 frames a second): frame 0 waits for the first
// tick and frame 1 hands over to the opening. A part's first call starts its
// clock at 0, and its end test passes at tick length + 1, so each part takes
// length + 2 frames; the end of the show comes on the frame after the last.
constexpr int32_t FramesOfPart(int32_t length) { return length + 2; }
constexpr int32_t kOpeningFirstFrame = 2;
constexpr int32_t kShowFramesAt100 =
    kOpeningFirstFrame + FramesOfPart(kOpeningLength) + FramesOfPart(kMorphSceneLength) + FramesOfPart(kThanksLength);

// The opening: the title fades in from here, then the three credit screens
// start 1000 ticks apart.
constexpr int32_t kTitleTick = 2733;
constexpr int32_t kFirstCreditTick = 3733;
constexpr int32_t kCreditInterval = 1000;

// The flight: the camera takes two steps (ticks) from one path point to the
// next, and looks toward (80, -300, 30), swaying by up to 50 along x and y.
constexpr int32_t kStepsPerPathPoint = 2;
constexpr int32_t kPathPointCount = (kMorphSceneLength + kStepsPerPathPoint - 1) / kStepsPerPathPoint;
constexpr int32_t kLookAtX = 80;
constexpr int32_t kLookAtY = -300;
constexpr int32_t kLookAtZ = 30;
constexpr int32_t kLookSway = 50;

}  // namespace parts
