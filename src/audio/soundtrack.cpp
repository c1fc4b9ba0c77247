// The soundtrack: started, decoded and fed to the stream, whose output hooks pump the frames of the show.
#include "audio/soundtrack.h"

#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The decoder set up as the show plays: signed 16-bit stereo at the file's
// own rate, mono doubled to both channels, volume unchanged, every frame.
mpg123_handle* NewDecoder() {
    mpg123_init();
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return nullptr;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
    mpg123_param(decoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(decoder, MPG123_OUTSCALE, 0, 1.0);
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(decoder, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    return decoder;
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
        core::ReportError(stdout, std::string("\nBIG PANIC! MIDASclose Failed: ") +
                                      SoundErrorMessage(LastSoundError()) + "\n");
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
    mpg123_handle* decoder = NewDecoder();
    if (!decoder) FailWithStatusOne("mpg123_new");
    OpenOutput();
    DrainOutput();
    int file = open(name, O_RDONLY);
    if (file < 0) FailWithStatusOne(name);
    if (mpg123_open_fd(decoder, file) != MPG123_OK) {
        // Not a stream the decoder can read: nothing to play.
        close(file);
        mpg123_delete(decoder);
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
        int result = mpg123_read(decoder, buffer + filled, kBlockBytes - filled, &done);
        filled += uint32_t(done);
        if (result == MPG123_NEW_FORMAT) {
            OpenOutput();
            continue;
        }
        if (filled == kBlockBytes) {
            PlayBlock(buffer, filled);
            filled = 0;
        }
        // The end of the file, or damage the decoder cannot get past.
        if (result != MPG123_OK) break;
    }
    mpg123_close(decoder);
    close(file);
    if (filled > 0) PlayBlock(buffer, filled);
    std::free(buffer);
    mpg123_delete(decoder);
    DrainOutput();
}

}  // namespace audio
