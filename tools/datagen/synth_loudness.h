// Integrated loudness (K-weighted, gated, in LUFS) of interleaved float PCM; shared by the generator and its tests.
#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

namespace synth {

// One biquad section, direct form I, in double precision.
struct LoudnessBiquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The K-weighting curve at any sample rate: a high shelf of about +4 dB above 1.7 kHz, then a
// high-pass near 38 Hz, both from their analogue prototypes by the bilinear transform.
inline void KWeighting(double sampleRate, LoudnessBiquad& shelf, LoudnessBiquad& highPass) {
    const double pi = 3.14159265358979323846;
    double k = std::tan(pi * 1681.974450955533 / sampleRate);
    double q = 0.7071752369554196;
    double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / sampleRate);
    q = 0.5003270373238773;
    a0 = 1.0 + k / q + k * k;
    highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// Loudness in LUFS of `frames` frames of `channels` interleaved channels (full scale 1.0), measured
// over 400 ms blocks overlapping by 75 %, with the absolute gate at -70 LUFS and the relative gate
// 10 LU below the loudness of the blocks that pass the absolute one. Returns -70 or less for
// silence (or for less than one block of sound).
inline double IntegratedLoudness(const float* samples, size_t frames, int channels, double sampleRate) {
    const size_t step = size_t(sampleRate * 0.1);
    std::vector<double> stepPower(frames / step, 0.0);  // K-weighted power summed over channels, per 100 ms
    for (int c = 0; c < channels; ++c) {
        LoudnessBiquad shelf{}, highPass{};
        KWeighting(sampleRate, shelf, highPass);
        for (size_t i = 0; i < stepPower.size() * step; ++i) {
            double y = highPass.Run(shelf.Run(samples[i * channels + c]));
            stepPower[i / step] += y * y;
        }
    }
    std::vector<double> blocks;
    for (size_t s = 0; s + 4 <= stepPower.size(); ++s) {
        blocks.push_back((stepPower[s] + stepPower[s + 1] + stepPower[s + 2] + stepPower[s + 3]) / double(4 * step));
    }
    auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(power > 0 ? power : 1e-30); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t count = 0;
        for (double p : blocks) {
            if (lufs(p) > gate) sum += p, ++count;
        }
        return count ? sum / double(count) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -70.0;
    return lufs(gatedMean(lufs(absolute) - 10.0));
}

}  // namespace synth
