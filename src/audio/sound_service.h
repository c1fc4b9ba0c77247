// The sound service: a 100 Hz timer and one polled PCM stream, on a real or a virtual clock.
#pragma once
#include <cstdint>

namespace audio {

using StreamHandle = int32_t;
using TimerCallback = void (*)();

// The one stream format: signed 16-bit little-endian stereo, 44100 Hz.
constexpr int32_t kSampleType16BitStereo = 4;
constexpr int32_t kStreamRate = 44100;
constexpr int32_t kBytesPerSampleFrame = 4;
constexpr int32_t kStreamBytesPerSecond = kStreamRate * kBytesPerSampleFrame;  // 176400
constexpr int32_t kStreamBufferMilliseconds = 500;

// The operations in calling order. Those returning bool report failure with
// false and leave a code for LastSoundError.
void SoundServiceStartup();
// The stream and the clock are the back ends installed with UseSoundBackends
// (audio/sound_backends.h): on the real-time platform the sound device, or a
// silent stream draining in real time when none opens or once it is lost
// mid-show; on the virtual platform a stream drained by the frame count.
bool SoundServiceInit();
bool StartBackgroundPlay(int32_t pollRate);
bool OpenChannels(int32_t count);
// 0 for a format other than the one above.
StreamHandle StartStream(int32_t sampleType, int32_t rate, int32_t bufferMilliseconds);
// Calls callback rateMilliHertz / 1000 times a second until the service closes.
// Real time: a thread with absolute deadlines, making up late ticks at once.
bool SetTimerCallbacks(int32_t rateMilliHertz, bool displaySync, TimerCallback callback);
// Takes every byte without waiting; returns the count taken.
uint32_t FeedStream(StreamHandle stream, const void* data, uint32_t bytes, bool feedAll);
// Bytes fed and not yet played.
uint32_t StreamBuffered(StreamHandle stream);
bool StopStream(StreamHandle stream);
// Holds the stream's play (and with it the count of buffered bytes) or lets
// it go on; drops every byte not yet played. Beyond the operations of the
// original sound system: the player's pause and jumps.
bool PauseStream(StreamHandle stream, bool paused);
bool ClearStream(StreamHandle stream);
// Stops the timer callbacks until the next SetTimerCallbacks (the timer
// thread is joined).
bool StopTimerCallbacks();
bool StopBackgroundPlay();
// Stops the timer (joins its thread) and the output.
bool SoundServiceClose();
int32_t LastSoundError();
const char* SoundErrorMessage(int32_t code);

}  // namespace audio
