// The soundtrack's MP3 decoder: libmpg123 in the native programs, its WebAssembly build in the web page.
#pragma once
#include <cstddef>
#include <cstdint>

namespace audio {

// A decoder set up as the show plays: signed 16-bit stereo at the file's own
// rate, mono doubled to both channels, volume unchanged, every frame (no
// gapless trimming).
struct Mp3Decoder;

enum class Mp3Read {
    kMore,       // bytes delivered, more to come
    kNewFormat,  // the output format is (re)set; no bytes
    kEnd,        // the end of the stream, or damage the decoder cannot get past
};

// nullptr when the decoder cannot be made.
Mp3Decoder* NewMp3Decoder();
// Starts decoding the open file; false when it is not a stream the decoder reads.
bool OpenMp3(Mp3Decoder* decoder, int file);
// Right after OpenMp3: goes on `bytes` bytes of PCM into the stream (whole
// sample frames), the PCM after it the same bytes a decoding from the start
// gives there; returns how many bytes it went on (0 when it cannot, and the
// caller decodes them instead).
uint64_t SkipMp3(Mp3Decoder* decoder, uint64_t bytes);
// Up to `bytes` bytes of PCM into `to`; `done` says how many came.
Mp3Read ReadMp3(Mp3Decoder* decoder, uint8_t* to, size_t bytes, size_t* done);
// Ends decoding the file (the caller closes it).
void CloseMp3(Mp3Decoder* decoder);
void DeleteMp3(Mp3Decoder* decoder);

}  // namespace audio
