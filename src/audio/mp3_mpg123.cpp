// The soundtrack's MP3 decoder in the native programs: libmpg123.
#include <mpg123.h>

#include <cstdio>

#include "audio/mp3_decoder.h"

namespace audio {

// Holds only the library handle; DeleteMp3 frees both.
struct Mp3Decoder {
    mpg123_handle* handle;
};

Mp3Decoder* NewMp3Decoder() {
    mpg123_init();
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return nullptr;
    // FORCE_STEREO copies mono to both channels and QUIET keeps the library off stderr. Removing
    // GAPLESS keeps every frame, and OUTSCALE 1.0 leaves the volume as it is.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(handle, MPG123_OUTSCALE, 0, 1.0);
    // Clears every accepted output format. The loop then accepts each rate the library supports,
    // but only as stereo signed 16-bit, so the output keeps the file's own rate.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    return new Mp3Decoder{handle};
}

bool OpenMp3(Mp3Decoder* decoder, int file) { return mpg123_open_fd(decoder->handle, file) == MPG123_OK; }

uint64_t SkipMp3(Mp3Decoder* decoder, uint64_t bytes) {
    // mpg123 decodes the frames before the place again, so what follows is
    // what a decoding from the start gives there.
    off_t reached = mpg123_seek(decoder->handle, off_t(bytes / 4), SEEK_SET);
    // Offsets are in stereo 16-bit sample frames of 4 bytes: 17643 bytes seek to frame 4410 and
    // report 17640. A failed seek and a seek to 0 both return 0.
    return reached > 0 ? uint64_t(reached) * 4 : 0;
}

Mp3Read ReadMp3(Mp3Decoder* decoder, uint8_t* to, size_t bytes, size_t* done) {
    *done = 0;
    // MPG123_DONE and every error both map to kEnd below.
    int result = mpg123_read(decoder->handle, to, bytes, done);
    if (result == MPG123_NEW_FORMAT) return Mp3Read::kNewFormat;
    return result == MPG123_OK ? Mp3Read::kMore : Mp3Read::kEnd;
}

void CloseMp3(Mp3Decoder* decoder) { mpg123_close(decoder->handle); }

void DeleteMp3(Mp3Decoder* decoder) {
    mpg123_delete(decoder->handle);
    delete decoder;
}

}  // namespace audio
