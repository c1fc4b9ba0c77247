// The real-time pieces behind the sound service: the SDL2 audio queue and the timer thread.
#pragma once
#include <cstdint>
#include <string>

#include "audio/sound_service.h"

namespace audio {

// The SDL2 audio queue at 44100 Hz S16LE stereo; false with SDL's reason.
bool InitSdlAudio(std::string& reason);
void QuitSdlAudio();
bool OpenSdlStream(std::string& reason);
void QueueSdlStream(const void* data, uint32_t bytes);
uint32_t SdlStreamQueued();
void CloseSdlStream();

// Calls callback on a thread at absolute steady-clock deadlines, period
// apart; a late wake-up makes up every missed call at once.
bool StartTimerThread(TimerCallback callback, int64_t periodNanoseconds);
// Joins the thread; no call after it returns.
void StopTimerThread();

}  // namespace audio
