// MP3 encoding of 16-bit PCM with libmp3lame, for the generator and the tests.
#include "common/mp3_encode.h"

#include <lame/lame.h>

#include <stdexcept>

namespace toolkit {

std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& pcm, int channels, int sampleRate, int kbps) {
    if (channels != 1 && channels != 2) throw std::invalid_argument("EncodeMp3: 1 or 2 channels");
    lame_global_flags* lame = lame_init();
    if (!lame) throw std::runtime_error("EncodeMp3: lame_init failed");
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    // Two channels are coded as joint stereo and one as mono; with VBR off, every frame uses the
    // kbps rate.
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, kbps);
    lame_set_VBR(lame, vbr_off);
    lame_set_quality(lame, 2);
    // No VBR header frame is written, so the output holds only the encoded audio frames.
    lame_set_bWriteVbrTag(lame, 0);
    id3tag_init(lame);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("EncodeMp3: unsupported parameters");
    }
    std::vector<uint8_t> out;
    const int chunkFrames = 8192;
    // Room for one chunk's worst case, 1.25 bytes per frame plus 7200: 10240 + 7200 = 17440 bytes,
    // reused by the flush.
    std::vector<uint8_t> buffer(chunkFrames * 5 / 4 + 7200);
    // Counts whole frames only: 20000 stereo samples give 10000 frames, encoded as chunks of 8192
    // and 1808.
    size_t frames = pcm.size() / channels;
    for (size_t at = 0; at < frames; at += chunkFrames) {
        int n = int(std::min<size_t>(chunkFrames, frames - at));
        const short* start = pcm.data() + at * channels;
        // Mono passes the same samples as both the left and the right argument.
        int bytes = channels == 2 ? lame_encode_buffer_interleaved(lame, const_cast<short*>(start), n, buffer.data(),
                                                                   int(buffer.size()))
                                  : lame_encode_buffer(lame, start, start, n, buffer.data(), int(buffer.size()));
        if (bytes < 0) {
            lame_close(lame);
            throw std::runtime_error("EncodeMp3: encoding failed");
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
    }
    // The flush emits the frames the encoder still holds; without it the end of the sound would be
    // missing.
    int bytes = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    if (bytes > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
    lame_close(lame);
    return out;
}

}  // namespace toolkit
