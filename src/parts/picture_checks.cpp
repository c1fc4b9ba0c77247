// Loading of full-size pictures into fixed buffers, refusing any of another size.
#include "parts/picture_checks.h"

#include <cstdlib>

#include "core/errors.h"
#include "core/screen.h"
#include "image/png.h"

namespace parts {

void LoadFullScreenPicture(const char* name, Pixel* destination) {
    uint8_t* picture = image::LoadPng(name);
    if (core::Screen.width != core::kShowWidth || core::Screen.height != core::kShowHeight) {
        std::free(picture);
        core::FatalError(core::kErrorIo, name);
    }
    image::CopyPictureToFrame(picture, destination);
    std::free(picture);
}

}  // namespace parts
