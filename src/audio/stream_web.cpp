// The stream in a web page: Web Audio buffers scheduled back to back (see web/page/sound.js).
#include <emscripten.h>

#include "audio/sound_backends.h"

namespace audio {

namespace {

// The samples as 16-bit words: the blocks come from malloc, whole sample frames.
EM_JS(void, WebAudioFeed, (const void* data, uint32_t bytes),
      { Module.morvaPage.audioFeed(HEAP16.subarray(data >> 1, (data + bytes) >> 1)); });
EM_JS(uint32_t, WebAudioQueued, (), { return Module.morvaPage.audioQueued(); });
EM_JS(void, WebAudioClose, (), { Module.morvaPage.audioClose(); });
// The page holds its sound output while the show is paused, and drops what is
// scheduled when it jumps (see web/page/player.js).
EM_JS(void, WebAudioPause, (int paused), {
    if (Module.morvaPage.audioPause) Module.morvaPage.audioPause(paused != 0);
});
EM_JS(void, WebAudioClear, (), {
    if (Module.morvaPage.audioClear) Module.morvaPage.audioClear();
});

// The page always has a stream: the sound output's, or its own silent clock
// once the output does not start or stops (see web/page/sound.js).
bool Ready(std::string&) { return true; }

void Nothing() {}

void FeedWebStream(const void* data, uint32_t bytes) { WebAudioFeed(data, bytes); }

uint32_t WebStreamQueued() { return WebAudioQueued(); }

void PauseWebStream(bool paused) { WebAudioPause(paused ? 1 : 0); }

void ClearWebStream() { WebAudioClear(); }

}  // namespace

const StreamBackend kWebAudioStream = {Ready,           Nothing,        Ready,          WebAudioClose, FeedWebStream,
                                       WebStreamQueued, PauseWebStream, ClearWebStream, nullptr};

}  // namespace audio
