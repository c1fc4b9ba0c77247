// The virtual clock of the offline renderer and the tests: frames instead of time, no threads, no device.
#pragma once
#include <cstdint>

namespace audio {

// Sees every block fed to the virtual stream with the stream byte position
// where it starts to play (play time runs on through gaps).
using PcmHook = void (*)(const void* data, uint32_t bytes, uint64_t playPosition);

// Frame 0 not yet begun, at framesPerSecond (60 when not positive); the
// virtual stream empty and reporting to pcmFed (may be nullptr). Before the
// n-th AdvanceVirtualClock returns (n from 0), the timer callback has run
// floor(n x rate / (1000 x framesPerSecond)) times and the stream has drained
// 4 x floor(n x 44100 / framesPerSecond) bytes of play time.
void ResetVirtualClock(int32_t framesPerSecond, PcmHook pcmFed);
// Moves the virtual clock to the next frame; LoopStep runs it first.
void AdvanceVirtualClock();
// How many frames the virtual clock has begun (AdvanceVirtualClock calls).
int64_t VirtualFrameCount();
// The play position of the current frame, in stream bytes.
uint64_t VirtualPlayPosition();
// The stream's half of ResetVirtualClock: empty, reporting to pcmFed.
void ResetVirtualStream(PcmHook pcmFed);

}  // namespace audio
