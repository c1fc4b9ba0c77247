// The soundtrack's master chain: reverb return, DC blocking, fades, loudness normalisation and a peak limiter.
#pragma once
#include <cstdint>
#include <vector>

#include "datagen/synth.h"

namespace synth {

struct MasterSettings {
    double targetLufs = -13.7;  // integrated loudness of the mix; the MP3 encoding takes about 0.3 LU off it
    float ceiling = 0.72f;      // sample peak limit (about -2.9 dBFS: room for the MP3 encoder's overshoot)
    float reverbWet = 0.9f;     // level of the reverb return
    double fadeOutSeconds = 0.5;
};

// Peak-limits interleaved stereo in place so that no sample exceeds ceiling: a 2 ms look-ahead
// gain that never lets a peak through, releasing over about 80 ms.
void LimitPeaks(std::vector<float>& interleaved, float ceiling);

// Mixes the reverb return into the dry bus and turns the mix into 16-bit interleaved stereo at the
// target loudness, peaks under the ceiling, no DC, with a short fade at each end.
std::vector<int16_t> Master(Mix& mix, const MasterSettings& settings);

}  // namespace synth
