// The soundtrack's master chain: reverb return, DC blocking, fades, loudness normalisation and a peak limiter.
#include "datagen/synth_master.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "datagen/synth_loudness.h"

namespace synth {
namespace {

class Comb {
public:
    Comb(size_t size, float feedback, float damp) : buffer_(size), feedback_(feedback), damp_(damp) {}
    float Run(float x) {
        float out = buffer_[at_];
        store_ = out * (1.0f - damp_) + store_ * damp_;
        buffer_[at_] = x + store_ * feedback_;
        if (++at_ == buffer_.size()) at_ = 0;
        return out;
    }

private:
    std::vector<float> buffer_;
    size_t at_ = 0;
    float feedback_, damp_, store_ = 0;
};

class AllPass {
public:
    explicit AllPass(size_t size) : buffer_(size) {}
    float Run(float x) {
        float delayed = buffer_[at_];
        buffer_[at_] = x + delayed * 0.5f;
        if (++at_ == buffer_.size()) at_ = 0;
        return delayed - x;
    }

private:
    std::vector<float> buffer_;
    size_t at_ = 0;
};

// A Schroeder-Moorer reverb: eight damped combs and four all-passes per side, the right side's
// delays a little longer for width; a mono send in, a stereo return added to the dry bus.
void AddReverb(Mix& mix, float wet) {
    static const size_t kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const size_t kAllPasses[4] = {556, 441, 341, 225};
    const size_t spread = 23, preDelay = size_t(0.02 * kSampleRate);
    std::vector<Comb> combsL, combsR;
    std::vector<AllPass> passesL, passesR;
    for (size_t n : kCombs) {
        combsL.emplace_back(n, 0.92f, 0.25f);
        combsR.emplace_back(n + spread, 0.92f, 0.25f);
    }
    for (size_t n : kAllPasses) {
        passesL.emplace_back(n);
        passesR.emplace_back(n + spread);
    }
    const float gain = 0.015f * wet;
    for (size_t i = preDelay; i < mix.frames; ++i) {
        const float x = mix.reverbSend[i - preDelay];
        float l = 0, r = 0;
        for (int k = 0; k < 8; ++k) {
            l += combsL[k].Run(x);
            r += combsR[k].Run(x);
        }
        for (int k = 0; k < 4; ++k) {
            l = passesL[k].Run(l);
            r = passesR[k].Run(r);
        }
        mix.left[i] += l * gain;
        mix.right[i] += r * gain;
    }
}

// One-pole DC blocker (corner near 3 Hz).
void BlockDc(std::vector<float>& channel) {
    float x1 = 0, y1 = 0;
    for (float& v : channel) {
        float y = v - x1 + 0.9995f * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
}

}  // namespace

void LimitPeaks(std::vector<float>& interleaved, float ceiling) {
    const size_t frames = interleaved.size() / 2, look = size_t(0.002 * kSampleRate);
    const float release = 1.0f - std::exp(-1.0f / (0.08f * kSampleRate));
    // Gain each frame needs, then the minimum over the look-ahead window [i, i + look] (a
    // monotonic deque), with a one-pole release that never rises above that minimum.
    std::vector<float> need(frames);
    for (size_t i = 0; i < frames; ++i) {
        float peak = std::max(std::fabs(interleaved[2 * i]), std::fabs(interleaved[2 * i + 1]));
        need[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    std::vector<float> held(frames);
    std::deque<size_t> window;
    size_t next = 0;
    float level = 1.0f;
    for (size_t i = 0; i < frames; ++i) {
        for (; next < frames && next <= i + look; ++next) {
            while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
            window.push_back(next);
        }
        while (window.front() < i) window.pop_front();
        level = std::min(need[window.front()], level + (1.0f - level) * release);
        held[i] = level;
    }
    // Box average over the last look + 1 frames: every value averaged at frame i comes from a
    // window that contains i, so the gain at a peak is never above what that peak needs.
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        sum += held[i];
        if (i > look) sum -= held[i - look - 1];
        const size_t count = std::min(i + 1, look + 1);
        const float gain = std::min(float(sum / double(count)), need[i]);
        interleaved[2 * i] *= gain;
        interleaved[2 * i + 1] *= gain;
    }
}

std::vector<int16_t> Master(Mix& mix, const MasterSettings& settings) {
    AddReverb(mix, settings.reverbWet);
    BlockDc(mix.left);
    BlockDc(mix.right);
    const size_t frames = mix.frames;
    const size_t fadeIn = std::min(frames, size_t(0.01 * kSampleRate));
    const size_t fadeOut = std::min(frames, size_t(settings.fadeOutSeconds * kSampleRate));
    std::vector<float> dry(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        float g = 1.0f;
        if (i < fadeIn) g = float(i) / float(fadeIn);
        if (frames - i <= fadeOut) g = std::min(g, float(frames - 1 - i) / float(fadeOut));
        dry[2 * i] = mix.left[i] * g;
        dry[2 * i + 1] = mix.right[i] * g;
    }
    // Normalise, limit, measure again: the limiter takes a little loudness, so repeat the gain step
    // a few times from the dry mix until the limited result sits on the target.
    std::vector<float> out;
    double gain = std::pow(10.0, (settings.targetLufs - IntegratedLoudness(dry.data(), frames, 2, kSampleRate)) / 20.0);
    for (int round = 0; round < 4; ++round) {
        out = dry;
        for (float& v : out) v = float(v * gain);
        LimitPeaks(out, settings.ceiling);
        const double lufs = IntegratedLoudness(out.data(), frames, 2, kSampleRate);
        const double error = settings.targetLufs - lufs;
        if (std::fabs(error) < 0.05) break;
        gain *= std::pow(10.0, error / 20.0);
    }
    std::vector<int16_t> pcm(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        pcm[i] = int16_t(std::lround(std::clamp(out[i], -1.0f, 1.0f) * 32767.0f));
    }
    return pcm;
}

}  // namespace synth
