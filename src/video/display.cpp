// The show's display mode: a 640 x 480 window of 0x00RRGGBB pixels, and the way back to the console.
#include "video/display.h"

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/screen.h"
#include "core/system.h"
#include "video/display_backend.h"

namespace video {

namespace {
// The frame buffer of the show's mode, like the adapter's memory: always there.
alignas(64) Pixel frameMemory[core::kShowWidth * core::kShowHeight];
Pixel* FrameBufferMapping = nullptr;
const DisplayBackend* backend = nullptr;
// The back end that SetVesaMode opened, until the mode closes.
const DisplayBackend* shown = nullptr;

void ReleaseMapping() {
    if (shown) shown->close();
    shown = nullptr;
}

[[noreturn]] void NoDisplay(const std::string& reason) {
    core::ReportError(stderr, "morva: no display: " + reason + "\n");
    core::FatalError(core::kErrorVesa);
}

void QueryVesaMode(int32_t mode) {
    if (mode != kShowMode) NoDisplay("mode " + std::to_string(mode) + " is not offered");
}
}  // namespace

void SetBiosMode(int32_t mode) {
    core::Screen.pixels = nullptr;  // no picture memory outside the show's mode
    core::RemoveCleanup(RestoreTextMode);
    if (mode > kTextMode) core::PushCleanup(RestoreTextMode);
}

void RestoreTextMode() { SetBiosMode(kTextMode); }

void SetVesaMode(int32_t mode) {
    if (!FrameBufferMapping) {
        core::PushCleanup(CloseVesaMode);
    } else {
        ReleaseMapping();
        FrameBufferMapping = nullptr;
    }
    QueryVesaMode(mode);
    if (!backend) NoDisplay("no display chosen");
    std::string reason;
    if (!backend->open(reason)) NoDisplay(reason);
    shown = backend;
    std::memset(frameMemory, 0, sizeof frameMemory);
    FrameBufferMapping = core::Screen.pixels = frameMemory;
}

void CloseVesaMode() {
    core::RemoveCleanup(CloseVesaMode);
    ReleaseMapping();
    SetBiosMode(kTextMode);
    FrameBufferMapping = nullptr;
}

void PresentScreen() {
    // A frame run without drawing (core::DrawingSkipped) shows nothing new.
    if (core::DrawingSkipped) return;
    if (shown && core::Screen.pixels) shown->present(core::Screen.pixels);
}

void SetCaption(const char* text) {
    if (shown && shown->caption) shown->caption(text);
}

void PollKeys() {
    if (shown) shown->pumpEvents();
}

void UseDisplay(const DisplayBackend& display) { backend = &display; }
}  // namespace video
