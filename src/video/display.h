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

// Shows Screen.pixels in the window; LoopStep calls it after every FrameFunction.
void PresentScreen();

// The offline renderer: the same frame buffer, no window, no events
// (false: the window again, as the show has it).
void UseOffscreenDisplay(bool on = true);
// SIGINT and SIGTERM end the show through EndShow, as Escape does.
void InstallSignalHandlers();

}  // namespace video
