// The display in a web page: the page's canvas (see web/page/main.js).
#include <emscripten.h>

#include "core/screen.h"
#include "video/display_backend.h"
#include "video/keyboard.h"

namespace video {

namespace {

EM_JS(int, WebCanvasOpen, (), { return Module.morvaPage.canvasOpen() ? 1 : 0; });
EM_JS(void, WebCanvasDraw, (const uint8_t* rgba, uint32_t bytes),
      { Module.morvaPage.canvasDraw(HEAPU8.subarray(rgba, rgba + bytes)); });
EM_JS(int, WebNextKey, (), { return Module.morvaPage.nextKey(); });

// The frame as the canvas takes it: red, green, blue, opaque alpha.
alignas(16) uint8_t canvasPixels[core::kShowWidth * core::kShowHeight * 4];

bool OpenCanvas(std::string& reason) {
    if (WebCanvasOpen()) return true;
    reason = "the page has no canvas to draw on";
    return false;
}

// The last frame stays on the canvas when the show ends.
void CloseCanvas() {}

void DrawOnCanvas(const Pixel* pixels) {
    uint8_t* out = canvasPixels;
    for (int i = 0; i < core::kShowWidth * core::kShowHeight; ++i, out += 4) {
        Pixel p = pixels[i];
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        out[3] = 0xFF;
    }
    WebCanvasDraw(canvasPixels, sizeof canvasPixels);
}

// Keys pressed on the page since the last frame, in order (0: none left).
void PumpPageKeys() {
    for (int key = WebNextKey(); key != 0; key = WebNextKey()) PushKey(key);
}

}  // namespace

// The page shows the player's state itself (its timeline bar).
const DisplayBackend kCanvasDisplay = {OpenCanvas, CloseCanvas, DrawOnCanvas, PumpPageKeys, nullptr};

}  // namespace video
