// The silent stream: no device, the bytes play away in real time on the steady clock.
#include <chrono>

#include "audio/paced_stream.h"
#include "audio/sound_backends.h"

namespace audio {

namespace {
PacedStream silentStream;
std::chrono::steady_clock::time_point silentStart;
// While held, the play time stands at the moment of the hold.
bool silentHeld = false;
std::chrono::steady_clock::time_point silentHeldAt;

uint64_t SilentNow() {
    auto elapsed = (silentHeld ? silentHeldAt : std::chrono::steady_clock::now()) - silentStart;
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // Whole sample frames; 128-bit product so no run is too long.
    return uint64_t((__int128(ns) * kStreamRate / 1000000000) * kBytesPerSampleFrame);
}

bool InitSilent(std::string&) { return true; }
void Nothing() {}

bool OpenSilent(std::string&) {
    silentStream = PacedStream{};
    silentStart = std::chrono::steady_clock::now();
    silentHeld = false;
    return true;
}

void PauseSilent(bool paused) {
    if (paused == silentHeld) return;
    auto now = std::chrono::steady_clock::now();
    if (paused) {
        silentHeldAt = now;
    } else {
        // The time held does not count as played.
        silentStart += now - silentHeldAt;
    }
    silentHeld = paused;
}

void ClearSilent() { silentStream.queueEnd = SilentNow(); }

void FeedSilent(const void*, uint32_t bytes) { FeedPaced(silentStream, SilentNow(), bytes); }

uint32_t SilentBuffered() { return BufferedPaced(silentStream, SilentNow()); }
}  // namespace

const StreamBackend kSilentStream = {InitSilent,     Nothing,     OpenSilent,  Nothing, FeedSilent,
                                     SilentBuffered, PauseSilent, ClearSilent, nullptr};

}  // namespace audio
