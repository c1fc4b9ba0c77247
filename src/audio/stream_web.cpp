// The sound device's stream in a web page: Web Audio buffers scheduled back to back (the page's morva-page.js).
#include <emscripten.h>

#include "audio/backends.h"

namespace {

// The page answers these; see soundDevice in web/morva-page.js.
EM_JS(int, WebAudioOpen, (), { return Module.morvaPage.audioOpen() ? 1 : 0; });
// The samples as 16-bit words: the blocks come from malloc, whole sample frames.
EM_JS(void, WebAudioFeed, (const void* data, uint32_t bytes),
      { Module.morvaPage.audioFeed(HEAP16.subarray(data >> 1, (data + bytes) >> 1)); });
EM_JS(uint32_t, WebAudioQueued, (), { return Module.morvaPage.audioQueued(); });
EM_JS(void, WebAudioClose, (), { Module.morvaPage.audioClose(); });

}  // namespace

namespace audio {

bool InitDeviceAudio(std::string& reason) {
    if (WebAudioOpen()) return true;
    reason = "this browser offers no Web Audio";
    return false;
}

void QuitDeviceAudio() {}

bool OpenDeviceStream(std::string&) { return true; }

void QueueDeviceStream(const void* data, uint32_t bytes) { WebAudioFeed(data, bytes); }

uint32_t DeviceStreamQueued() { return WebAudioQueued(); }

void CloseDeviceStream() { WebAudioClose(); }

}  // namespace audio
