// Moments of the show as a person names them ("76", "1:15.98", "1:16") and the show's length.
#pragma once
#include <cstdint>
#include <string>

#include "parts/runtime.h"
#include "parts/timeline.h"

namespace show {

// Ticks of 1/100 s from the show's first tick: the time its sound has played.
constexpr int32_t kTicksPerSecond = parts::kTicksPerSecond;
// The three demo parts one after the other. The show ends a few ticks later
// (each part hands over on the tick after its length, and waits for its
// first frame), so a moment before this one is always shown.
constexpr int32_t kShowLengthTicks = parts::kOpeningLength + parts::kMorphSceneLength + parts::kThanksLength;

// "SECONDS" or "M:SS", each with up to two decimals ("76", "75.98",
// "1:16", "1:15.98"), into ticks. False, with what is wrong in `problem`, for
// anything else (signs, spaces, empty fields, seconds of 60 or more after a
// colon, more than two decimals, a time too large to count).
bool ParseShowTime(const std::string& text, int32_t& ticks, std::string& problem);

}  // namespace show
