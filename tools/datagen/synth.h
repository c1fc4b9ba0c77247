// The soundtrack's small synthesiser: the mix buses, subtractive/FM voices, drums and effects hits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;

// Everything the voices write to: a stereo dry bus, a mono reverb send, and a side-chain gain
// curve (1 = no ducking) that ducking voices follow. Samples are floats, full scale 1.0.
struct Mix {
    explicit Mix(double seconds);
    size_t frames;
    std::vector<float> left, right, reverbSend, duck;
    // The frame at a time in seconds, clamped to the buses.
    size_t Frame(double seconds) const;
};

constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;
// The sine table behind Sine(), kSineSize + 1 entries over one turn.
extern const float* const kSineTable;

// sin(2 pi turns) for any turns, from the table with linear interpolation; no libm in the sample loops.
inline float Sine(float turns) {
    float x = turns * kSineSize;
    int i = int(x);
    if (x < float(i)) --i;
    const float f = x - float(i);
    i &= kSineSize - 1;
    return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * f;
}

// Topology-preserving state-variable filter (two poles); cutoff in Hz, resonance 0..1.
class Svf {
public:
    void Set(float cutoff, float resonance);
    // Processes one sample; low/band/high outputs are kept for the caller.
    void Run(float x) {
        float v3 = x - ic2_;
        float v1 = a1_ * ic1_ + a2_ * v3;
        float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        low = v2;
        band = v1;
        high = x - k_ * v1 - v2;
    }
    float low = 0, band = 0, high = 0;

private:
    float k_ = 2, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Attack is a linear ramp (no clicks at note starts); decay and release are exponential with the
// given time constants in seconds.
struct Envelope {
    float attack = 0.005f, decay = 0.3f, sustain = 1.0f, release = 0.1f;
};

enum class Wave : uint8_t { Saw, Square, Sine, Triangle };

struct Oscillator {
    Wave wave = Wave::Saw;
    float level = 0;
    float detuneCents = 0;
    int octave = 0;
};

// One instrument: up to three oscillators (sines may be frequency-modulated), noise, a filter
// with its own envelope, an amplitude envelope, vibrato, drive, sends and tempo echoes.
struct Patch {
    std::array<Oscillator, 3> osc{};
    float noise = 0;
    float fmRatio = 0, fmIndex = 0, fmDecay = 1;  // sine oscillators: modulator ratio, index, decay (s)
    Envelope amp;
    float cutoff = 20000, keyTrack = 0, resonance = 0;
    float filterOctaves = 0;  // cutoff raised by this many octaves at the filter envelope's peak
    Envelope filter;
    float vibratoCents = 0, vibratoRate = 5, vibratoDelay = 0.3f;
    float drive = 0;  // 0 = clean; otherwise soft saturation of drive * signal
    float gain = 0.1f, reverb = 0, duck = 0;
    int echoes = 0;
    float echoFeedback = 0.35f;
};

struct Note {
    double start = 0, length = 0;  // seconds
    float pitch = 69;              // MIDI note number (69 = A4 = 440 Hz)
    float velocity = 1;
    float pan = 0;                // -1 left .. 1 right
    float bright = 1;             // cutoff multiplier
    std::array<float, 2> more{};  // further pitches through the same envelopes and filter
    int moreCount = 0;
};

// Renders a note (and its echoes, echoSeconds apart, alternating sides) into the mix.
void PlayNote(Mix& mix, const Patch& patch, const Note& note, double echoSeconds = 0.375);

// Drums: one hit each at a time in seconds; velocity 0..1; seed picks the noise.
void Kick(Mix& mix, double at, float velocity, float duckDepth);
void Snare(Mix& mix, double at, float velocity, uint32_t seed);
void HiHat(Mix& mix, double at, float velocity, bool open, uint32_t seed);
void Rim(Mix& mix, double at, float velocity);
void Crash(Mix& mix, double at, float velocity, uint32_t seed);

// Effects: a noise riser from start to end, a reverse swell peaking at end, and a low impact.
void Riser(Mix& mix, double start, double end, float gain, uint32_t seed);
void Swell(Mix& mix, double start, double end, float gain, uint32_t seed);
void Impact(Mix& mix, double at, float gain, uint32_t seed);

}  // namespace synth
