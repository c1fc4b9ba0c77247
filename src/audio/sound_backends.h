// The back ends of the sound service: where the stream's bytes play, and what ticks the timer.
#pragma once
#include <cstdint>
#include <string>

#include "audio/sound_service.h"

namespace audio {

// One output for the stream of the one format (S16LE stereo, 44100 Hz). Each
// back end is one file beside this one; the show's platform choice installs
// them with UseSoundBackends before start-up.
struct StreamBackend {
    // Once per SoundServiceInit; false with the reason.
    bool (*init)(std::string& reason);
    // Undoes a successful init.
    void (*quit)();
    // An empty stream that plays what it is fed; false with the reason.
    bool (*open)(std::string& reason);
    void (*close)();
    // Takes every byte, without waiting.
    void (*feed)(const void* data, uint32_t bytes);
    // Bytes fed and not yet played.
    uint32_t (*buffered)();
    // Holds the play where it is (true) or lets it go on (false).
    void (*pause)(bool paused);
    // Drops every byte not yet played.
    void (*clear)();
    // True, with the reason, once the open stream's output has gone for good
    // (a sound server that died, a device unplugged); nullptr for a stream
    // that cannot lose its output.
    bool (*lost)(std::string& reason);
};

// What calls the timer callback.
struct ClockBackend {
    // Calls callback rateMilliHertz / 1000 times a second from now on; false
    // when it cannot.
    bool (*start)(TimerCallback callback, int32_t rateMilliHertz);
    // No call after it returns; harmless when not started.
    void (*stop)();
};

// The SDL2 audio queue.
extern const StreamBackend kSdlStream;
// Plays nothing, in real time: the bytes drain on the steady clock.
extern const StreamBackend kSilentStream;
// Drains by the frames of the virtual clock (audio/virtual_clock.h).
extern const StreamBackend kVirtualStream;

// A thread with absolute steady-clock deadlines; a late wake-up makes up
// every missed call at once.
extern const ClockBackend kThreadClock;
// Ticks as AdvanceVirtualClock moves the frames (audio/virtual_clock.h).
extern const ClockBackend kVirtualClock;

// The web page's Web Audio (stream_web.cpp; the web build only).
extern const StreamBackend kWebAudioStream;
// The web page's clock: the sound played (clock_web.cpp; the web build only).
// Its calls are made by RunOwedTicks, which the page's loop runs before each
// frame.
extern const ClockBackend kSoundPlayedClock;
void RunOwedTicks();

// The stream, the one that plays instead when it cannot start or loses its
// output mid-show (with a line on stderr; nullptr for none), and the clock,
// used from the next SoundServiceInit on.
void UseSoundBackends(const StreamBackend& stream, const StreamBackend* fallback, const ClockBackend& clock);

}  // namespace audio
