// The web page's platform: the canvas, Web Audio and the clock of the sound played.
#include "audio/sound_backends.h"
#include "show/platform.h"
#include "video/display.h"
#include "video/display_backend.h"

namespace show {

void UseWebPlatform(int32_t virtualFramesPerSecond) {
    if (virtualFramesPerSecond > 0) {
        UseVirtualPlatform(virtualFramesPerSecond, nullptr);
    } else {
        audio::UseSoundBackends(audio::kWebAudioStream, nullptr, audio::kSoundPlayedClock);
    }
    video::UseDisplay(video::kCanvasDisplay);
}

}  // namespace show
