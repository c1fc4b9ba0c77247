// Bringing the show to any moment exactly: the parts put back to their start and played on undrawn, frame by frame.
#include "show/seek.h"

#include <algorithm>

#include "core/timeline.h"
#include "parts/runtime.h"
#include "show/loop.h"
#include "show/show_time.h"

namespace show {

std::atomic<int32_t> ShowTicks{0};

namespace {
// Part 0 sees ticks 0 and 1; the opening's first call comes on the frame after.
constexpr int32_t kOpeningStart = 2;
// After a part's length passes (tick length + 1) the next part's first call
// comes one frame later.
constexpr int32_t kHandOverFrames = 2;
constexpr int32_t kEndPart = core::kPartCount - 1;
}  // namespace

int32_t PartStartTick(int32_t part) {
    const int32_t lengths[] = {parts::kOpeningLength, parts::kMorphSceneLength};
    int32_t tick = kOpeningStart;
    for (int32_t p = 1; p < part && p <= 2; ++p) tick += lengths[p - 1] + kHandOverFrames;
    return tick;
}

int32_t PartAtTick(int32_t tick) {
    if (tick >= PartStartTick(3)) return 3;
    return tick >= PartStartTick(2) ? 2 : 1;
}

void BringShowTo(int32_t tick) {
    ShowTicks = 0;
    // The frames are the FrameFunctions alone: no key is read and nothing
    // goes to the display meanwhile.
    parts::ShowSteps steps{TimerTick, [] { FrameFunctions[core::PartIndex.load()](); }};
    parts::PlayShowTo(std::clamp(tick, 0, kShowLengthTicks - 1), steps,
                      [] { return core::PartIndex.load() == kEndPart; });
}

}  // namespace show
