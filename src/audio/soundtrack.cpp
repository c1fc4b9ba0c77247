// The soundtrack: started, decoded and fed to the stream, whose output hooks pump the frames of the show.
#include "audio/soundtrack.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/mp3_decoder.h"
#include "audio/sound_service.h"
#include "core/errors.h"
#include "core/system.h"

namespace audio {

void (*PumpStep)() = nullptr;

namespace {

StreamHandle SoundStream = 0;
void (*showTick)() = nullptr;
// The byte the soundtrack goes on from; meaningful while restartPending.
uint64_t restartByte = 0;
bool restartPending = false;
bool held = false;
// Where the soundtrack last started, and the bytes fed to the stream since.
uint64_t startByte = 0;
uint64_t fedBytes = 0;

constexpr int32_t kPollRate = 100;
constexpr int32_t kTimerRateMilliHertz = 100000;
constexpr uint32_t kDecodeBufferBytes = 32768;

[[noreturn]] void FailWithStatusOne(const char* what) {
    core::ReportError(stderr, std::string(what) + ": " + std::strerror(errno) + "\n");
    core::EndProgram(1);
}

}  // namespace

namespace {
// After a restart the timer goes again with the first block fed (unless the
// player holds the show), so ticks and sound go on from the same moment.
void ResumeTicks(bool& restarting) {
    if (!restarting) return;
    restarting = false;
    if (!held && showTick) StartShowTimer(showTick);
}
}  // namespace

void SoundStart() {
    SoundServiceStartup();
    if (!SoundServiceInit()) SoundFatal();
    if (!StartBackgroundPlay(kPollRate)) SoundFatal();
    if (!OpenChannels(1)) SoundFatal();
    SoundStream = StartStream(kSampleType16BitStereo, kStreamRate, kStreamBufferMilliseconds);
    core::PushCleanup(SoundStop);
}

void SoundStop() {
    core::RemoveCleanup(SoundStop);
    StopStream(SoundStream);
    if (!StopBackgroundPlay()) SoundFatal();
    if (!SoundServiceClose()) SoundFatal();
}

void SoundFatal() {
    core::ReportError(stdout, std::string("\nMIDAS error: ") + SoundErrorMessage(LastSoundError()) + "\n");
    if (!SoundServiceClose()) {
        core::ReportError(stdout,
                          std::string("\nBIG PANIC! MIDASclose Failed: ") + SoundErrorMessage(LastSoundError()) + "\n");
    }
    // Closed already: the exit path must not stop it again.
    core::RemoveCleanup(SoundStop);
    core::EndProgram(255);
}

void StartShowTimer(void (*tick)()) {
    showTick = tick;
    // Without its timer the show would never leave its first part.
    if (!SetTimerCallbacks(kTimerRateMilliHertz, false, tick)) SoundFatal();
}

void HoldSoundtrack(bool hold) {
    if (hold == held) return;
    held = hold;
    PauseStream(SoundStream, hold);
    if (hold) {
        StopTimerCallbacks();
    } else if (!restartPending && showTick) {
        StartShowTimer(showTick);
    }
}

void RestartSoundtrackAt(uint64_t byte) {
    StopTimerCallbacks();
    ClearStream(SoundStream);
    restartByte = byte;
    startByte = byte;
    fedBytes = 0;
    restartPending = true;
}

bool SoundtrackRestartPending() { return restartPending; }

uint64_t SoundtrackPosition() { return startByte + fedBytes - StreamBuffered(SoundStream); }

int32_t OpenOutput() { return 0; }

int32_t PlayBlock(const void* data, uint32_t length) {
    FeedStream(SoundStream, data, length, false);
    fedBytes += length;
    while (StreamBuffered(SoundStream) > kPlayThreshold && !restartPending) PumpStep();
    return 0;
}

int32_t DrainOutput() {
    while (StreamBuffered(SoundStream) > kDrainThreshold && !restartPending) PumpStep();
    return 0;
}

void PlaySoundtrack(const char* name) {
    Mp3Decoder* decoder = NewMp3Decoder();
    if (!decoder) FailWithStatusOne("mpg123_new");
    OpenOutput();
    DrainOutput();
    unsigned char* buffer = nullptr;
    // One pass over the file, and one more for every restart asked for on the way.
    for (;;) {
        uint64_t skip = restartPending ? restartByte : 0;
        bool restarting = restartPending;
        restartPending = false;
        int file = open(name, O_RDONLY);
        if (file < 0) FailWithStatusOne(name);
        if (!OpenMp3(decoder, file)) {
            // Not a stream the decoder can read: nothing to play.
            close(file);
            ResumeTicks(restarting);
            DrainOutput();
            if (restartPending) continue;
            break;
        }
        // Straight to the restart's byte where the decoder can go there.
        if (skip > 0) skip -= std::min(skip, SkipMp3(decoder, skip));
        uint32_t filled = 0;
        for (;;) {
            if (!buffer) {
                // The first frame: the decoder's buffer, once.
                buffer = static_cast<unsigned char*>(std::malloc(kDecodeBufferBytes));
                if (!buffer) FailWithStatusOne("malloc()");
            }
            size_t done = 0;
            Mp3Read result = ReadMp3(decoder, buffer + filled, kBlockBytes - filled, &done);
            if (skip > 0) {
                // Before the restart's byte: decoded and dropped.
                size_t drop = size_t(std::min<uint64_t>(skip, done));
                std::memmove(buffer + filled, buffer + filled + drop, done - drop);
                done -= drop;
                skip -= drop;
            }
            filled += uint32_t(done);
            if (result == Mp3Read::kNewFormat) {
                OpenOutput();
                continue;
            }
            if (filled == kBlockBytes) {
                ResumeTicks(restarting);
                PlayBlock(buffer, filled);
                filled = 0;
            }
            // The end of the file, or damage the decoder cannot get past.
            if (result != Mp3Read::kMore || restartPending) break;
        }
        CloseMp3(decoder);
        close(file);
        if (restartPending) continue;
        ResumeTicks(restarting);  // also when the soundtrack ends before the byte
        if (filled > 0) PlayBlock(buffer, filled);
        DrainOutput();
        if (!restartPending) break;
    }
    std::free(buffer);
    DeleteMp3(decoder);
}

}  // namespace audio
