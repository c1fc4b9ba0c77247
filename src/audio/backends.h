// The real-time pieces behind the sound service: the sound device's stream and the 100 Hz timer.
// Each has one back end per platform, a sibling file: the SDL2 audio queue
// (sdl_stream.cpp) or Web Audio (stream_web.cpp); a thread with absolute
// deadlines (timer_thread.cpp) or the time of the sound played (timer_web.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "audio/sound_service.h"

namespace audio {

// The device stream at 44100 Hz S16LE stereo; false with the reason.
bool InitDeviceAudio(std::string& reason);
void QuitDeviceAudio();
bool OpenDeviceStream(std::string& reason);
void QueueDeviceStream(const void* data, uint32_t bytes);
uint32_t DeviceStreamQueued();
void CloseDeviceStream();

// Calls callback once per period of the clock from here on; calls owed
// after a late wake-up are made up at once.
bool StartTickTimer(TimerCallback callback, int64_t periodNanoseconds);
// No call after it returns (the thread is joined).
void StopTickTimer();
// The web page has no threads: its loop runs the calls owed by the time
// played so far before each frame (timer_web.cpp only).
void RunOwedTicks();

}  // namespace audio
