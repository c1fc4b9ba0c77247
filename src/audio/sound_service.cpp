// The sound service: a 100 Hz timer and one polled PCM stream, on a real or a virtual clock.
#include "audio/sound_service.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "audio/backends.h"
#include "audio/paced_stream.h"
#include "core/errors.h"

namespace audio {

namespace {

enum : int32_t {
    kSoundOk = 0,
    kSoundNotInitialised,
    kSoundAlreadyInitialised,
    kSoundNotPlaying,
    kSoundAlreadyPlaying,
    kSoundBadArgument,
    kSoundTimerFailed,
    kSoundNoStream,
};

const char* const kSoundMessages[] = {
    "OK",
    "Sound system not initialised",
    "Sound system already initialised",
    "Background play not running",
    "Background play already running",
    "Invalid argument",
    "Timer thread could not be started",
    "No stream open",
};

constexpr StreamHandle kTheStream = 1;

// Which stream plays the bytes.
enum class StreamKind { None, Device, Silent, Virtual };

int32_t lastError = kSoundOk;
bool initialised = false;
bool playing = false;
bool deviceAudioReady = false;
StreamKind streamKind = StreamKind::None;

// The silent stream: play time runs on the steady clock from its start.
PacedStream silentStream;
std::chrono::steady_clock::time_point silentStart;

// The virtual clock.
bool useVirtualClock = false;
int32_t virtualFramesPerSecond = 60;
PcmHook virtualPcmFed = nullptr;
int64_t virtualFrame = 0;  // frames begun
int64_t virtualTicks = 0;  // timer calls made
PacedStream virtualStream;
uint64_t virtualNow = 0;  // play position, bytes
TimerCallback virtualCallback = nullptr;
int32_t virtualRate = 0;  // milli-hertz

bool Fail(int32_t code) {
    lastError = code;
    return false;
}

uint64_t SilentNow() {
    auto elapsed = std::chrono::steady_clock::now() - silentStart;
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // Whole sample frames; 128-bit product so no run is too long.
    return uint64_t((__int128(ns) * kStreamRate / 1000000000) * kBytesPerSampleFrame);
}

bool StreamOpen(StreamHandle stream) { return stream == kTheStream && streamKind != StreamKind::None; }

void CloseStream() {
    if (streamKind == StreamKind::Device) CloseDeviceStream();
    streamKind = StreamKind::None;
}

}  // namespace

void SoundServiceStartup() { lastError = kSoundOk; }

bool SoundServiceInit() {
    if (initialised) return Fail(kSoundAlreadyInitialised);
    if (!useVirtualClock) {
        std::string reason;
        deviceAudioReady = InitDeviceAudio(reason);
        if (!deviceAudioReady) {
            std::fprintf(stderr, "morva: no sound output (%s); the show runs silent\n", reason.c_str());
        }
    }
    initialised = true;
    return true;
}

bool StartBackgroundPlay(int32_t pollRate) {
    if (!initialised) return Fail(kSoundNotInitialised);
    if (playing) return Fail(kSoundAlreadyPlaying);
    if (pollRate <= 0) return Fail(kSoundBadArgument);
    playing = true;
    return true;
}

bool OpenChannels(int32_t count) {
    if (!playing) return Fail(kSoundNotPlaying);
    if (count < 1 || count > 32) return Fail(kSoundBadArgument);
    return true;
}

StreamHandle StartStream(int32_t sampleType, int32_t rate, int32_t bufferMilliseconds) {
    if (!playing) return Fail(kSoundNotPlaying), 0;
    if (sampleType != kSampleType16BitStereo || rate != kStreamRate || bufferMilliseconds <= 0) {
        return Fail(kSoundBadArgument), 0;
    }
    CloseStream();
    if (useVirtualClock) {
        virtualStream = PacedStream{};
        streamKind = StreamKind::Virtual;
        return kTheStream;
    }
    std::string reason;
    if (deviceAudioReady && OpenDeviceStream(reason)) {
        streamKind = StreamKind::Device;
        return kTheStream;
    }
    if (deviceAudioReady) {
        std::fprintf(stderr, "morva: no sound output (%s); the show runs silent\n", reason.c_str());
    }
    silentStream = PacedStream{};
    silentStart = std::chrono::steady_clock::now();
    streamKind = StreamKind::Silent;
    return kTheStream;
}

bool SetTimerCallbacks(int32_t rateMilliHertz, bool, TimerCallback callback) {
    if (!initialised) return Fail(kSoundNotInitialised);
    if (rateMilliHertz <= 0 || !callback) return Fail(kSoundBadArgument);
    if (useVirtualClock) {
        virtualCallback = callback;
        virtualRate = rateMilliHertz;
        return true;
    }
    int64_t period = int64_t(1000000000000) / rateMilliHertz;
    if (!StartTickTimer(callback, period)) return Fail(kSoundTimerFailed);
    return true;
}

uint32_t FeedStream(StreamHandle stream, const void* data, uint32_t bytes, bool) {
    if (!StreamOpen(stream)) return Fail(kSoundNoStream), 0;
    switch (streamKind) {
        case StreamKind::Device:
            QueueDeviceStream(data, bytes);
            break;
        case StreamKind::Silent:
            FeedPaced(silentStream, SilentNow(), bytes);
            break;
        case StreamKind::Virtual: {
            uint64_t start = FeedPaced(virtualStream, virtualNow, bytes);
            if (virtualPcmFed) virtualPcmFed(data, bytes, start);
            break;
        }
        case StreamKind::None:
            break;
    }
    return bytes;
}

uint32_t StreamBuffered(StreamHandle stream) {
    if (!StreamOpen(stream)) return 0;
    switch (streamKind) {
        case StreamKind::Device:
            return DeviceStreamQueued();
        case StreamKind::Silent:
            return BufferedPaced(silentStream, SilentNow());
        case StreamKind::Virtual:
            return BufferedPaced(virtualStream, virtualNow);
        case StreamKind::None:
            break;
    }
    return 0;
}

bool StopStream(StreamHandle stream) {
    if (!StreamOpen(stream)) return Fail(kSoundNoStream);
    CloseStream();
    return true;
}

bool StopBackgroundPlay() {
    if (!playing) return Fail(kSoundNotPlaying);
    playing = false;
    return true;
}

bool SoundServiceClose() {
    if (!initialised) return Fail(kSoundNotInitialised);
    StopTickTimer();
    virtualCallback = nullptr;
    CloseStream();
    if (deviceAudioReady) QuitDeviceAudio();
    deviceAudioReady = false;
    playing = false;
    initialised = false;
    return true;
}

int32_t LastSoundError() { return lastError; }

const char* SoundErrorMessage(int32_t code) {
    if (code < 0 || code >= int32_t(sizeof kSoundMessages / sizeof kSoundMessages[0])) return "Unknown error";
    return kSoundMessages[code];
}

void UseVirtualClock(int32_t framesPerSecond, PcmHook pcmFed) {
    useVirtualClock = true;
    virtualFramesPerSecond = framesPerSecond > 0 ? framesPerSecond : 60;
    virtualPcmFed = pcmFed;
    virtualFrame = 0;
    virtualTicks = 0;
    virtualNow = 0;
    virtualStream = PacedStream{};
}

void UseRealClock() { useVirtualClock = false; }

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

}  // namespace audio
