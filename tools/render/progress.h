// The renderer's progress line on standard error: frame, part, share of the show done, frames per second.
#pragma once
#include <cstdint>

namespace render {

// expectedFrames: how many frames the whole render should take (an estimate
// is fine: the share shown stops at 99% until Done).
void StartProgress(int64_t expectedFrames);
// After each frame; redraws the line at most a few times a second (on a
// terminal in place, elsewhere as a new line every tenth of the way).
void ShowProgress(int64_t framesDone, int32_t part);
// The last line, at 100% when finished, and a line end.
void EndProgress(int64_t framesDone, int32_t part, bool finished);

}  // namespace render
