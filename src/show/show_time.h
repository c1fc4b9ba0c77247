// Moments of the show as a person names them ("76", "1:16.5") and as the frames of a clock of N frames a second meet
// them.
#pragma once
#include <cstdint>
#include <string>

#include "parts/timeline.h"

namespace show {

// Ticks of 1/100 s from the show's first tick: the time its sound has played.
constexpr int32_t kTicksPerSecond = 100;
// The three demo parts one after the other. The show ends a few ticks later
// (each part hands over on the tick after its length, and waits for its
// first frame), so a moment before this one is always shown.
constexpr int32_t kShowLengthTicks = parts::kOpeningLength + parts::kMorphSceneLength + parts::kThanksLength;

// "SECONDS" or "M:SS", each with up to two decimals ("76", "75.98",
// "1:16", "1:15.98"), into ticks. False, with what is wrong in `problem`, for
// anything else (signs, spaces, empty fields, seconds of 60 or more after a
// colon, more than two decimals, a time too large to count).
bool ParseShowTime(const std::string& text, int32_t& ticks, std::string& problem);

// The first frame of a clock of framesPerSecond frames that begins at or
// after the tick: frame n begins n / framesPerSecond seconds after the start.
int64_t FirstFrameAt(int32_t ticks, int32_t framesPerSecond);

// Frames that present nothing (a part's first call, the last ticks of a part
// after its last picture, the hand-over) follow each other for at most this
// many ticks.
constexpr int32_t kLongestUndrawnTicks = 20;
// The first frame to draw so that, with the frames before it run without
// drawing (core::DrawingSkipped), frame `frame` and every frame after it are
// drawn exactly as in a whole run: every frame that presents rewrites the
// whole Screen from buffers it rewrites first, so only the last picture
// presented before `frame` must be drawn.
int64_t FirstFrameToDraw(int64_t frame, int32_t framesPerSecond);

}  // namespace show
