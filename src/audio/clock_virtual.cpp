// The virtual clock: the timer callback runs as the frames move, at the rate it asked for.
#include "audio/sound_backends.h"
#include "audio/virtual_clock.h"

namespace audio {

namespace {
int32_t virtualFramesPerSecond = 60;
int64_t virtualFrame = 0;  // frames begun
int64_t virtualTicks = 0;  // timer calls made
uint64_t virtualNow = 0;   // play position, bytes
TimerCallback virtualCallback = nullptr;
int32_t virtualRate = 0;  // milli-hertz

bool StartVirtualTimer(TimerCallback callback, int32_t rateMilliHertz) {
    virtualCallback = callback;
    virtualRate = rateMilliHertz;
    return true;
}

void StopVirtualTimer() { virtualCallback = nullptr; }
}  // namespace

const ClockBackend kVirtualClock = {StartVirtualTimer, StopVirtualTimer};

void ResetVirtualClock(int32_t framesPerSecond, PcmHook pcmFed) {
    virtualFramesPerSecond = framesPerSecond > 0 ? framesPerSecond : 60;
    virtualFrame = 0;
    virtualTicks = 0;
    virtualNow = 0;
    ResetVirtualStream(pcmFed);
}

void AdvanceVirtualClock() {
    int64_t n = virtualFrame++;
    virtualNow = uint64_t(n * kStreamRate / virtualFramesPerSecond) * kBytesPerSampleFrame;
    if (!virtualCallback) return;
    int64_t due = n * virtualRate / (int64_t(1000) * virtualFramesPerSecond);
    while (virtualTicks < due) {
        ++virtualTicks;
        virtualCallback();
    }
}

int64_t VirtualFrameCount() { return virtualFrame; }

uint64_t VirtualPlayPosition() { return virtualNow; }

}  // namespace audio
