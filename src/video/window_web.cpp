// The web page's canvas behind the show's display mode (the page's morva-page.js draws it).
#include <emscripten.h>

#include "video/keyboard.h"
#include "video/screen.h"
#include "video/window.h"

namespace {

// The page answers these; see display in web/morva-page.js.
EM_JS(int, WebCanvasOpen, (), { return Module.morvaPage.canvasOpen() ? 1 : 0; });
EM_JS(void, WebCanvasDraw, (const uint8_t* rgba, uint32_t bytes),
      { Module.morvaPage.canvasDraw(HEAPU8.subarray(rgba, rgba + bytes)); });
EM_JS(int, WebNextKey, (), { return Module.morvaPage.nextKey(); });

// The frame as the canvas takes it: red, green, blue, opaque alpha.
alignas(16) uint8_t canvasPixels[video::kShowWidth * video::kShowHeight * 4];

}  // namespace

namespace video {

// A page has no signals to leave to anyone.
void LeaveSignalsToShow() {}

bool OpenWindow(std::string& reason) {
    if (WebCanvasOpen()) return true;
    reason = "the page has no canvas to draw on";
    return false;
}

// The last frame stays on the canvas when the show ends.
void CloseWindow() {}

void PresentWindow(const Pixel* pixels) {
    uint8_t* out = canvasPixels;
    for (int i = 0; i < kShowWidth * kShowHeight; ++i, out += 4) {
        Pixel p = pixels[i];
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        out[3] = 0xFF;
    }
    WebCanvasDraw(canvasPixels, sizeof canvasPixels);
}

// Keys pressed on the page since the last frame, in order (0: none left).
void PumpWindowEvents() {
    for (int key = WebNextKey(); key != 0; key = WebNextKey()) PushKey(key);
}

}  // namespace video
