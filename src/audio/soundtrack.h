// The soundtrack: started, decoded and fed to the stream, whose output hooks pump the frames of the show.
#pragma once
#include <cstdint>

namespace audio {

// The stream is kept above these many bytes by running frames.
constexpr uint32_t kPlayThreshold = 20000;
constexpr uint32_t kDrainThreshold = 128;
// The decoder hands over PCM in blocks of this size (the last one shorter).
constexpr uint32_t kBlockBytes = 16384;

// The sound service with one 44100 Hz 16-bit stereo stream; SoundStop goes
// on the CleanupStack. A failing step is SoundFatal.
void SoundStart();
// CleanupStack handler: stream, background play and service closed.
void SoundStop();
// "\nMIDAS error: <text>\n" on the console, the service closed, status 255.
[[noreturn]] void SoundFatal();
// TimerTick at 100 Hz from here on (the start-up sequence's timer step).
void StartShowTimer(void (*tick)());

// Decodes the file (a plain file, never an Archive member) and plays it out
// down to 128 bytes. A missing file: its name and the reason on stderr, status 1.
void PlaySoundtrack(const char* name);

// The decoder's output hooks; each returns 0.
int32_t OpenOutput();
// Feeds the block, then runs frames while more than 20000 bytes are queued.
int32_t PlayBlock(const void* data, uint32_t length);
// Runs frames while more than 128 bytes are queued.
int32_t DrainOutput();

// What the pump runs for one frame: the show sets its loop step here before
// it plays the soundtrack; tests put a probe here.
extern void (*PumpStep)();

}  // namespace audio
