// One way of showing the frame buffer: the SDL window, or nothing for the offline renderer.
#pragma once
#include <string>

#include "core/types.h"

namespace video {

// What SetVesaMode, PresentScreen and PollKeys need from a display. Each back
// end is one file beside this one; the show's platform choice installs one
// with UseDisplay before start-up.
struct DisplayBackend {
    // Shows a 640 x 480 picture; false with the reason.
    bool (*open)(std::string& reason);
    void (*close)();
    // One frame of 640 x 480 0x00RRGGBB pixels, rows of 2560 bytes.
    void (*present)(const Pixel* pixels);
    // Key presses, window close and quit requests into the key queue.
    void (*pumpEvents)();
    // The window's title; nullptr where there is none to set.
    void (*caption)(const char* text);
};

// An SDL2 window, shaped by its WindowSettings (video/window_settings.h).
extern const DisplayBackend kWindowDisplay;
// No window, no events: the frame buffer alone.
extern const DisplayBackend kOffscreenDisplay;
// The web page's canvas and its keys (display_web.cpp; the web build only).
extern const DisplayBackend kCanvasDisplay;

// Tells SDL to leave SIGINT and SIGTERM to the show. Call before any SDL
// thread runs: SDL's hints are read by its threads without a lock.
void LeaveSignalsToShow();

}  // namespace video
