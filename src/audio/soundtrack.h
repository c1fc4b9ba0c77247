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

// The player's pause: the stream's play and the timer stand still (true) or
// go on (false). Nothing is fed or dropped.
void HoldSoundtrack(bool held);
// The soundtrack goes on from this byte of its PCM (176400 bytes a second):
// the stream is emptied and the timer stopped at once; the pump returns to
// the decoder, which decodes from the file's start, drops what comes before
// the byte, feeds the first block from there and starts the timer again, so
// sound and ticks go on together. Called from the show's loop step.
void RestartSoundtrackAt(uint64_t byte);
// The byte of the soundtrack's PCM playing now: where it last started, plus
// what was fed since, less what the stream still holds.
uint64_t SoundtrackPosition();
// A restart waits for the decoder: the pump and the show's own loop after
// the soundtrack leave it to PlaySoundtrack.
bool SoundtrackRestartPending();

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
