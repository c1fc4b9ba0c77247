// The show's display mode: a 640 x 480 window of 0x00RRGGBB pixels, and the way back to the console.
#include "video/display.h"

#include <csignal>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/system.h"
#include "video/keyboard.h"
#include "core/screen.h"
#include "video/window.h"

namespace video {

namespace {
// The frame buffer of the show's mode, like the adapter's memory: always there.
alignas(64) Pixel frameMemory[core::kShowWidth * core::kShowHeight];
Pixel* FrameBufferMapping = nullptr;
bool offscreen = false;
bool windowOpen = false;

void ReleaseMapping() {
    if (windowOpen) CloseWindow();
    windowOpen = false;
}

[[noreturn]] void NoDisplay(const std::string& reason) {
    core::ReportError(stderr, "morva: no display: " + reason + "\n");
    core::FatalError(core::kErrorVesa);
}

void QueryVesaMode(int32_t mode) {
    if (mode != kShowMode) NoDisplay("mode " + std::to_string(mode) + " is not offered");
}

void OnSignal(int) { RequestEscape(); }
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
    if (!offscreen) {
        std::string reason;
        if (!OpenWindow(reason)) NoDisplay(reason);
        windowOpen = true;
    }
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
    if (windowOpen && core::Screen.pixels) PresentWindow(core::Screen.pixels);
}

void PollKeys() {
    if (windowOpen) PumpWindowEvents();
}

void UseOffscreenDisplay(bool on) { offscreen = on; }

void InstallSignalHandlers() {
    LeaveSignalsToShow();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // a closed terminal or a dropped SSH session
}

}  // namespace video
