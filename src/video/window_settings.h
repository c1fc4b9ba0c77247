// How the show's window opens: full screen or a window of a scale, with or without waiting for the display.
#pragma once

namespace video {

constexpr int kLargestWindowScale = 16;

struct WindowSettings {
    bool fullscreen = false;  // at the desktop's resolution, the picture's aspect kept
    int scale = 1;            // a window of 640 x scale by 480 x scale pixels, 1 to kLargestWindowScale
    bool vsync = true;        // present each frame at the display's refresh
};

// MORVA_FULLSCREEN=1, MORVA_SCALE=N and MORVA_VSYNC=0; a variable that is
// unset or not a whole number in range leaves its default.
WindowSettings WindowSettingsFromEnvironment();

// The settings the window opens with from now on; until this is called it
// opens with WindowSettingsFromEnvironment().
void UseWindowSettings(const WindowSettings& settings);

}  // namespace video
