// The sound service: a 100 Hz timer and one polled PCM stream, on a real or a virtual clock.
#include "audio/sound_service.h"

#include <cstdio>
#include <string>

#include "audio/sound_backends.h"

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

int32_t lastError = kSoundOk;
bool initialised = false;
bool playing = false;

// The back ends, as the platform choice installed them.
const StreamBackend* chosenStream = nullptr;
const StreamBackend* fallbackStream = nullptr;
const ClockBackend* timerClock = nullptr;
// The chosen stream's init succeeded (it is quit at close).
bool chosenReady = false;
// The stream playing the bytes, nullptr when none is open.
const StreamBackend* openStream = nullptr;
// What PauseStream last asked of the open stream (a stream taking over keeps it).
bool streamHeld = false;

// what: "no sound output" at start-up, "sound output lost" mid-show.
void ReportSilent(const char* what, const std::string& reason) {
    std::fprintf(stderr, "morva: %s (%s); the show runs silent\n", what, reason.c_str());
}

bool Fail(int32_t code) {
    lastError = code;
    return false;
}

bool StreamOpen(StreamHandle stream) { return stream == kTheStream && openStream; }

void CloseStream() {
    if (openStream) openStream->close();
    openStream = nullptr;
}

// An output lost mid-show: the fallback stream takes over where it stood,
// with the bytes still queued and paused if the show is, so the show goes on
// in real time as if it were still heard.
void TakeOverLostOutput() {
    std::string reason;
    if (!fallbackStream || openStream == fallbackStream || !openStream->lost || !openStream->lost(reason)) return;
    uint32_t queued = openStream->buffered();
    ReportSilent("sound output lost", reason);
    CloseStream();
    std::string unused;
    if (!fallbackStream->open(unused)) return;
    openStream = fallbackStream;
    if (streamHeld) openStream->pause(true);
    // The fallback plays nothing, so only the count of queued bytes matters.
    if (queued > 0) openStream->feed(nullptr, queued);
}

}  // namespace

void SoundServiceStartup() { lastError = kSoundOk; }

bool SoundServiceInit() {
    if (initialised) return Fail(kSoundAlreadyInitialised);
    std::string reason;
    chosenReady = chosenStream && chosenStream->init(reason);
    if (chosenStream && !chosenReady && fallbackStream) ReportSilent("no sound output", reason);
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
    streamHeld = false;
    std::string reason;
    if (chosenReady && chosenStream->open(reason)) {
        openStream = chosenStream;
        return kTheStream;
    }
    if (!fallbackStream) return Fail(kSoundNoStream), 0;
    if (chosenReady) ReportSilent("no sound output", reason);
    std::string unused;
    if (!fallbackStream->open(unused)) return Fail(kSoundNoStream), 0;
    openStream = fallbackStream;
    return kTheStream;
}

bool SetTimerCallbacks(int32_t rateMilliHertz, bool, TimerCallback callback) {
    if (!initialised) return Fail(kSoundNotInitialised);
    if (rateMilliHertz <= 0 || !callback) return Fail(kSoundBadArgument);
    if (!timerClock || !timerClock->start(callback, rateMilliHertz)) return Fail(kSoundTimerFailed);
    return true;
}

uint32_t FeedStream(StreamHandle stream, const void* data, uint32_t bytes, bool) {
    if (!StreamOpen(stream)) return Fail(kSoundNoStream), 0;
    openStream->feed(data, bytes);
    return bytes;
}

uint32_t StreamBuffered(StreamHandle stream) {
    if (!StreamOpen(stream)) return 0;
    TakeOverLostOutput();
    if (!openStream) return 0;
    return openStream->buffered();
}

bool StopStream(StreamHandle stream) {
    if (!StreamOpen(stream)) return Fail(kSoundNoStream);
    CloseStream();
    return true;
}

bool PauseStream(StreamHandle stream, bool paused) {
    if (!StreamOpen(stream)) return Fail(kSoundNoStream);
    openStream->pause(paused);
    streamHeld = paused;
    return true;
}

bool ClearStream(StreamHandle stream) {
    if (!StreamOpen(stream)) return Fail(kSoundNoStream);
    openStream->clear();
    return true;
}

bool StopTimerCallbacks() {
    if (!initialised) return Fail(kSoundNotInitialised);
    if (timerClock) timerClock->stop();
    return true;
}

bool StopBackgroundPlay() {
    if (!playing) return Fail(kSoundNotPlaying);
    playing = false;
    return true;
}

bool SoundServiceClose() {
    if (!initialised) return Fail(kSoundNotInitialised);
    if (timerClock) timerClock->stop();
    CloseStream();
    if (chosenReady) chosenStream->quit();
    chosenReady = false;
    playing = false;
    initialised = false;
    return true;
}

int32_t LastSoundError() { return lastError; }

const char* SoundErrorMessage(int32_t code) {
    if (code < 0 || code >= int32_t(sizeof kSoundMessages / sizeof kSoundMessages[0])) return "Unknown error";
    return kSoundMessages[code];
}

void UseSoundBackends(const StreamBackend& stream, const StreamBackend* fallback, const ClockBackend& clock) {
    chosenStream = &stream;
    fallbackStream = fallback;
    timerClock = &clock;
}

}  // namespace audio
