// Placeholder display back end until the SDL one lands: no window, no events.
#include "video/keyboard.h"

namespace video {

void PollKeys() {}

}  // namespace video
