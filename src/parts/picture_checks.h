// Loading of full-size pictures into fixed buffers, refusing any of another size.
#pragma once
#include "core/types.h"

namespace parts {

// Decodes a 640 x 480 picture into a buffer with rows of 640 pixels. A
// picture of any other size (a replaced member, say) would run past the
// buffer, so it ends the program with ErrorCode 2 and its name instead.
void LoadFullScreenPicture(const char* name, Pixel* destination);

}  // namespace parts
