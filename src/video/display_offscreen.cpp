// The offscreen display of the offline renderer and the tests: the frame buffer alone.
#include "video/display_backend.h"

namespace video {

namespace {
bool OpenNothing(std::string&) { return true; }
void Nothing() {}
void PresentNothing(const Pixel*) {}
}  // namespace

const DisplayBackend kOffscreenDisplay = {OpenNothing, Nothing, PresentNothing, Nothing, nullptr};

}  // namespace video
