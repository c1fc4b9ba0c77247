// MP3 encoding of 16-bit PCM with libmp3lame, for the generator and the tests.
#pragma once
#include <cstdint>
#include <vector>

namespace toolkit {

// pcm: interleaved signed 16-bit samples, channels 1 or 2, at sampleRate.
// Constant bit rate, no ID3 tag, deterministic bytes for the same input.
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& pcm, int channels, int sampleRate, int kbps);

}  // namespace toolkit
