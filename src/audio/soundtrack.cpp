// The soundtrack: started, decoded and fed to the stream, whose output hooks pump the frames of the show.
#include "audio/soundtrack.h"

#include <fcntl.h>
#include <unistd.h>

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

constexpr int32_t kPollRate = 100;
constexpr int32_t kTimerRateMilliHertz = 100000;
constexpr uint32_t kDecodeBufferBytes = 32768;

[[noreturn]] void FailWithStatusOne(const char* what) {
    core::ReportError(stderr, std::string(what) + ": " + std::strerror(errno) + "\n");
    core::EndProgram(1);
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
    // Without its timer the show would never leave its first part.
    if (!SetTimerCallbacks(kTimerRateMilliHertz, false, tick)) SoundFatal();
}

int32_t OpenOutput() { return 0; }

int32_t PlayBlock(const void* data, uint32_t length) {
    FeedStream(SoundStream, data, length, false);
    while (StreamBuffered(SoundStream) > kPlayThreshold) PumpStep();
    return 0;
}

int32_t DrainOutput() {
    while (StreamBuffered(SoundStream) > kDrainThreshold) PumpStep();
    return 0;
}

void PlaySoundtrack(const char* name) {
    Mp3Decoder* decoder = NewMp3Decoder();
    if (!decoder) FailWithStatusOne("mpg123_new");
    OpenOutput();
    DrainOutput();
    int file = open(name, O_RDONLY);
    if (file < 0) FailWithStatusOne(name);
    if (!OpenMp3(decoder, file)) {
        // Not a stream the decoder can read: nothing to play.
        close(file);
        DeleteMp3(decoder);
        DrainOutput();
        return;
    }
    unsigned char* buffer = nullptr;
    uint32_t filled = 0;
    for (;;) {
        if (!buffer) {
            // The first frame: the decoder's buffer, once.
            buffer = static_cast<unsigned char*>(std::malloc(kDecodeBufferBytes));
            if (!buffer) FailWithStatusOne("malloc()");
        }
        size_t done = 0;
        Mp3Read result = ReadMp3(decoder, buffer + filled, kBlockBytes - filled, &done);
        filled += uint32_t(done);
        if (result == Mp3Read::kNewFormat) {
            OpenOutput();
            continue;
        }
        if (filled == kBlockBytes) {
            PlayBlock(buffer, filled);
            filled = 0;
        }
        // The end of the file, or damage the decoder cannot get past.
        if (result != Mp3Read::kMore) break;
    }
    CloseMp3(decoder);
    close(file);
    if (filled > 0) PlayBlock(buffer, filled);
    std::free(buffer);
    DeleteMp3(decoder);
    DrainOutput();
}

}  // namespace audio
