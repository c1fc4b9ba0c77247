// The show's display mode: a 640 x 480 window of 0x00RRGGBB pixels, and the way back to the console.
#pragma once
#include <cstdint>

namespace video {

constexpr int32_t kShowMode = 0x112;  // 640 x 480, 32 bits per pixel
constexpr int32_t kTextMode = 3;

// Screen.pixels leaves the show's frame buffer; any mode above 3 puts
// RestoreTextMode on the CleanupStack, text modes 0 to 3 leave none there.
void SetBiosMode(int32_t mode);
// CleanupStack handler: SetBiosMode(3).
void RestoreTextMode();
// Opens the show's display and points Screen.pixels at its cleared frame
// buffer (rows of 2560 bytes); CloseVesaMode goes on the CleanupStack the first
// time. No display: ErrorCode 5, with the display's own reason on stderr.
void SetVesaMode(int32_t mode);
// CleanupStack handler, also called by EndShow: closes the display, back to text mode.
void CloseVesaMode();

// Shows Screen.pixels on the display; LoopStep calls it after every FrameFunction.
void PresentScreen();
// The window's title (the player says there where a paused show stands).
void SetCaption(const char* text);
// Fills the key queue from the display's events (nothing while no mode is set).
void PollKeys();

struct DisplayBackend;
// The display that the next SetVesaMode opens (video/display_backend.h); the
// show's platform choice calls it once. With none, SetVesaMode fails as a
// missing display does.
void UseDisplay(const DisplayBackend& display);

}  // namespace video
