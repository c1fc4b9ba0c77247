// The virtual platform of the offline renderer and the tests.
#include "show/platform.h"

#include "audio/sound_backends.h"
#include "video/display.h"
#include "video/display_backend.h"

namespace show {

void UseVirtualPlatform(int32_t framesPerSecond, audio::PcmHook pcmFed) {
    video::UseDisplay(video::kOffscreenDisplay);
    audio::UseSoundBackends(audio::kVirtualStream, nullptr, audio::kVirtualClock);
    audio::ResetVirtualClock(framesPerSecond, pcmFed);
}

}  // namespace show
