// The soundtrack's MP3 decoder in a web page: the WebAssembly build of
// libmpg123 (npm mpg123-decoder) has decoded the file while the page loaded;
// this hands its PCM over as the native decoder would, block by block.
#include <emscripten.h>

#include "audio/mp3_decoder.h"

namespace {

// The page answers these; see web/page/loading.js. The PCM is
// signed 16-bit stereo, little-endian, the decoder's samples rounded.
EM_JS(double, WebSoundtrackBytes, (), { return Module.morvaPage.soundtrackBytes(); });
EM_JS(void, WebSoundtrackCopy, (uint8_t * to, double from, uint32_t bytes),
      { Module.morvaPage.soundtrackCopy(HEAPU8.subarray(to, to + bytes), from); });

}  // namespace

namespace audio {

struct Mp3Decoder {
    double position;  // bytes handed over
    double length;
    bool formatTold;
};

Mp3Decoder* NewMp3Decoder() { return new Mp3Decoder{0, 0, false}; }

bool OpenMp3(Mp3Decoder* decoder, int) {
    decoder->position = 0;
    decoder->length = WebSoundtrackBytes();
    decoder->formatTold = false;
    return decoder->length > 0;
}

uint64_t SkipMp3(Mp3Decoder* decoder, uint64_t bytes) {
    double skipped = double(bytes / 4 * 4) < decoder->length ? double(bytes / 4 * 4) : decoder->length;
    decoder->position = skipped;
    return uint64_t(skipped);
}

Mp3Read ReadMp3(Mp3Decoder* decoder, uint8_t* to, size_t bytes, size_t* done) {
    *done = 0;
    if (!decoder->formatTold) {
        decoder->formatTold = true;
        return Mp3Read::kNewFormat;
    }
    double left = decoder->length - decoder->position;
    uint32_t count = left < double(bytes) ? uint32_t(left) : uint32_t(bytes);
    WebSoundtrackCopy(to, decoder->position, count);
    decoder->position += count;
    *done = count;
    return decoder->position < decoder->length ? Mp3Read::kMore : Mp3Read::kEnd;
}

void CloseMp3(Mp3Decoder*) {}

void DeleteMp3(Mp3Decoder* decoder) { delete decoder; }

}  // namespace audio
