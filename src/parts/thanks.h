// The thanks part: shaking picture sprites over a dimmed night background.
#pragma once
#include <cstdint>

#include "parts/timeline.h"

namespace parts {

void LoadThanksAssets();
void ThanksFrame();
// Back to the state before the part's first call.
void ResetThanks();

// Exposed for tests: the part's clocks, pose and jitter.
struct ThanksState {
    bool started = false;
    int32_t poseClock = 0;
    int32_t jitterClock = 0;
    int32_t poseChangeTick = 0;
    int32_t poseVariant = 0;
    int32_t jitter[10] = {};
    int32_t level = 0;
};
extern ThanksState Thanks;

// Pose changes and jitter renewals due at tick t (steps 1 and 2 of a frame).
void AdvanceThanksClocks(int32_t t);

}  // namespace parts
