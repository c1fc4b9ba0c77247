// The soundtrack's small synthesiser: the mix buses, subtractive/FM voices, drums and effects hits.
#include "datagen/synth.h"

#include <algorithm>
#include <cmath>

#include "datagen/maths.h"

namespace synth {
namespace {

using datagen::kPiFloat;
using datagen::Rng;

// Also the step of the filter envelope in RenderVoice, whose time constants are rescaled to it, so
// they stay in seconds.
constexpr int kControlBlock = 16;  // samples between updates of cutoff and vibrato

// The sine table, from a Taylor series in double precision so that it does not depend on libm.
const std::array<float, kSineSize + 1>& SineTable() {
    // A function-local static, so the namespace-scope initialiser of kSineTable below always gets
    // a finished table.
    static const std::array<float, kSineSize + 1> table = [] {
        std::array<float, kSineSize + 1> t{};
        // kSineSize + 1 entries: the last one (a full turn, back to 0) lets Sine() read entry i +
        // 1 without wrapping the index.
        for (int i = 0; i <= kSineSize; ++i) {
            // Reduce to [-pi/2, pi/2] by symmetry, then sum the series.
            double x = 2.0 * 3.14159265358979323846 * i / kSineSize;
            // Folding examples: i = kSineSize / 2 gives x = pi, which is not above pi but is above
            // pi/2, so x becomes 0; i = 3 * kSineSize / 4 gives 3pi/2, then -pi/2.
            if (x > 3.14159265358979323846) x -= 2.0 * 3.14159265358979323846;
            if (x > 1.57079632679489661923) x = 3.14159265358979323846 - x;
            if (x < -1.57079632679489661923) x = -3.14159265358979323846 - x;
            double term = x, sum = x;
            // Eleven terms after x, up to x^23/23!; at |x| <= pi/2 the first dropped term is far
            // below float precision.
            for (int n = 1; n < 12; ++n) {
                // Turns x^(2n-1)/(2n-1)! into -x^(2n+1)/(2n+1)!.
                term *= -x * x / double((2 * n) * (2 * n + 1));
                sum += term;
            }
            t[i] = float(sum);
        }
        return t;
    }();
    return table;
}

// Soft saturation: odd, monotonic, 1 at infinity.
float SoftClip(float x) { return x / (1.0f + std::fabs(x)); }

// Polynomial correction around the phase wrap for phase t in [0, 1) and step dt. Within one step
// after the wrap it runs from -1 to 0 (u = t/dt), within one step before it from 0 to 1 (u =
// (t-1)/dt), else 0. Subtracting it from a naive saw turns the jump from +1 to -1 into a smooth
// two-sample transition.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// One sample of a wave at phase in [0, 1); dt is used only by the saw and square corrections, and
// Sine (or any other value) falls through to the table.
float Oscillate(Wave wave, float phase, float dt) {
    switch (wave) {
        case Wave::Saw:
            return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        // The square rises at phase 0 and falls at 0.5, so one correction is added at the phase
        // and one subtracted at the phase shifted by half a turn.
        case Wave::Square: {
            float half = phase + 0.5f;
            if (half >= 1.0f) half -= 1.0f;
            return (phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(half, dt);
        }
        // No correction: the triangle has no jump, only corners.
        case Wave::Triangle:
            return 1.0f - 4.0f * std::fabs(phase - 0.5f);
        case Wave::Sine:
            break;
    }
    return Sine(phase);
}

// Keeps a phase in [0, 1) for non-negative inc; subtracting the integer part also handles steps
// above one turn, e.g. 0.9 + 0.3 = 1.2 gives 0.2.
float Advance(float phase, float inc) {
    phase += inc;
    return phase >= 1.0f ? phase - float(int(phase)) : phase;
}

// Equal temperament with 69 = 440 Hz, e.g. pitch 60 gives 440 * 2^(-9/12), about 261.6 Hz.
float MidiHz(float pitch) { return 440.0f * std::exp2((pitch - 69.0f) / 12.0f); }

// Per-sample multiplier of an exponential decay with time constant tau seconds.
float DecayFactor(float tau) { return std::exp(-1.0f / (std::max(tau, 1e-4f) * kSampleRate)); }

// Equal-power pan gains.
void PanGains(float pan, float& left, float& right) {
    // Maps pan -1..1 to 0..1/8 turn; left is the cosine and right the sine of that angle, so the
    // squares sum to 1. Pan 0 gives about 0.707 on each side.
    float turns = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.125f;
    left = Sine(turns + 0.25f);
    right = Sine(turns);
}

// An ADSR run in steps of `step` samples: linear attack, exponential decay and release.
class EnvelopeRun {
public:
    // With step > 1 each Next() covers step samples: the attack increment is multiplied by step
    // and the decay and release factors are raised to the power step. An attack shorter than one
    // sample reaches 1 on the first call.
    EnvelopeRun(const Envelope& e, size_t gateFrames, int step = 1)
        : attackStep_(float(step) / std::max(1.0f, e.attack * kSampleRate)),
          sustain_(e.sustain),
          decay_(std::pow(DecayFactor(e.decay), float(step))),
          release_(std::pow(DecayFactor(e.release), float(step))),
          gate_(gateFrames) {}
    // True once the attack is over and the level has fallen below -60 dB: the voice may stop.
    bool Silent() const { return !attacking_ && level_ < 1e-3f; }
    // frame and the gate share units (samples, or blocks for a stepped run). Release starts from
    // whatever level was reached; if the gate ends during the attack, attacking_ stays true,
    // Silent() never becomes true, and the voice runs to its frame limit.
    float Next(size_t frame) {
        if (frame >= gate_) {
            level_ *= release_;
        } else if (attacking_) {
            level_ += attackStep_;
            if (level_ >= 1.0f) level_ = 1.0f, attacking_ = false;
        } else {
            // Decay approaches sustain, not zero: the gap to sustain shrinks by decay_ each call.
            level_ = sustain_ + (level_ - sustain_) * decay_;
        }
        return level_;
    }

private:
    float attackStep_, sustain_, decay_, release_;
    size_t gate_;
    // Each run starts from 0 in the attack, so the first level returned is attackStep_.
    float level_ = 0;
    bool attacking_ = true;
};

// Renders one note, mono, from its start until its envelope has died away; the level includes
// the patch gain and the velocity.
std::vector<float> RenderVoice(const Patch& p, const Note& n, uint32_t seed) {
    // Samples while the note is held; the tail allows seven release time constants, where an
    // exponential is down to e^-7 (about -61 dB), near the -60 dB at which Silent() ends the loop.
    const size_t gate = size_t(n.length * kSampleRate);
    const size_t limit = gate + size_t(7.0 * std::max(p.amp.release, 0.001f) * kSampleRate);
    std::vector<float> out;
    out.reserve(limit);

    // Oscillator slots: the patch's three oscillators for the note's pitch and each extra pitch.
    const int slots = 3 * (1 + std::clamp(n.moreCount, 0, int(n.more.size())));
    // Nine entries for three oscillators times up to three pitches; moreCount is clamped to the
    // size of more, so slots is 3, 6 or 9, with oscillator s % 3 and pitch index s / 3.
    std::array<float, 9> phase{}, inc{}, modPhase{};
    Rng noise(seed);
    for (int s = 0; s < slots; ++s) {
        const Oscillator& o = p.osc[s % 3];
        const float hz = MidiHz(s < 3 ? n.pitch : n.more[s / 3 - 1]);
        // Phase step in turns per sample, e.g. 440 Hz, octave 1, +12 cents: 440 * 2^1.01 / 44100,
        // about 0.0201.
        inc[s] = hz * std::exp2(float(o.octave) + o.detuneCents / 1200.0f) / kSampleRate;
        // Sines start at zero; the other waves at a random phase so stacked voices do not flange.
        phase[s] = o.wave == Wave::Sine ? 0.0f : 0.5f + 0.5f * noise.Signed();
    }
    // The amplitude envelope runs per sample; the filter envelope once per control block, so its
    // gate is counted in blocks.
    EnvelopeRun amp(p.amp, gate);
    EnvelopeRun filterEnv(p.filter, gate / kControlBlock, kControlBlock);
    Svf filter;
    const float level = p.gain * n.velocity;
    // Key tracking: keyTrack 1 doubles the cutoff per octave above pitch 60. Velocity scales it
    // between 0.55 and 1, so soft notes are darker.
    const float baseCutoff =
        p.cutoff * std::exp2(p.keyTrack * (n.pitch - 60.0f) / 12.0f) * n.bright * (0.55f + 0.45f * n.velocity);
    const bool hasFm = p.fmIndex > 0;
    const float fmDecay = DecayFactor(p.fmDecay);
    float fmLevel = p.fmIndex;
    float vibratoPhase = 0;

    // Silence is checked only at block starts, so a voice ends on a whole block unless cut by
    // limit.
    for (size_t at = 0; at < limit && !amp.Silent(); at += kControlBlock) {
        const size_t blockEnd = std::min(limit, at + kControlBlock);
        const float t = float(at) / kSampleRate;
        float pitchScale = 1.0f;
        // One pitch ratio per block; depth grows linearly from the delay and reaches vibratoCents
        // half a second later.
        if (p.vibratoCents > 0 && t > p.vibratoDelay) {
            float depth = std::min(1.0f, (t - p.vibratoDelay) * 2.0f) * p.vibratoCents;
            pitchScale = std::exp2(depth * Sine(vibratoPhase) / 1200.0f);
        }
        // The vibrato phase advances one block's worth of turns even before the delay has passed.
        vibratoPhase = Advance(vibratoPhase, p.vibratoRate * kControlBlock / kSampleRate);
        // The block index matches the filter envelope's gate in blocks; at envelope level 1 the
        // cutoff is raised by filterOctaves.
        const float cutoff = baseCutoff * std::exp2(p.filterOctaves * filterEnv.Next(at / kControlBlock));
        // The upper clamp (about 19.8 kHz) keeps tan() in Svf::Set below its pole at half the
        // sample rate.
        filter.Set(std::clamp(cutoff, 20.0f, 0.45f * kSampleRate), p.resonance);

        // Oscillators a block at a time (one wave per inner loop), then noise, filter and envelope.
        const size_t count = blockEnd - at;
        // Cleared each block because every slot adds into it; only the first count entries are
        // used in a short last block.
        float block[kControlBlock] = {};
        for (int k = 0; k < slots; ++k) {
            const Oscillator& o = p.osc[k % 3];
            const float gain = o.level;
            // A skipped oscillator's phase does not advance.
            if (gain == 0) continue;
            // Vibrato scales the step, and the PolyBLEP width uses the same scaled step.
            const float dt = inc[k] * pitchScale;
            float ph = phase[k];
            switch (o.wave) {
                case Wave::Saw:
                    for (size_t i = 0; i < count; ++i, ph = Advance(ph, dt)) {
                        block[i] += gain * (2.0f * ph - 1.0f - PolyBlep(ph, dt));
                    }
                    break;
                case Wave::Sine:
                    if (hasFm) {
                        // The modulator output is added to the carrier phase in turns, with its
                        // own per-slot phase at fmRatio times the carrier rate. fm is a local copy
                        // decayed per sample, so every FM slot starts the block from the same
                        // fmLevel.
                        float mod = modPhase[k], fm = fmLevel;
                        for (size_t i = 0; i < count; ++i, ph = Advance(ph, dt)) {
                            block[i] += gain * Sine(ph + fm * Sine(mod));
                            mod = Advance(mod, dt * p.fmRatio);
                            fm *= fmDecay;
                        }
                        modPhase[k] = mod;
                    } else {
                        for (size_t i = 0; i < count; ++i, ph = Advance(ph, dt)) block[i] += gain * Sine(ph);
                    }
                    break;
                default:
                    for (size_t i = 0; i < count; ++i, ph = Advance(ph, dt)) {
                        block[i] += gain * Oscillate(o.wave, ph, dt);
                    }
                    break;
            }
            phase[k] = ph;
        }
        if (hasFm) {
            // fmLevel then decays by the block's count samples once, so all slots follow the same
            // index curve across blocks.
            for (size_t i = 0; i < count; ++i) fmLevel *= fmDecay;
        }
        for (size_t i = 0; i < count; ++i) {
            float x = block[i];
            // This Rng also drew the start phases, so the noise continues from those draws.
            if (p.noise > 0) x += p.noise * noise.Signed();
            filter.Run(x);
            float y = filter.low;
            if (p.drive > 0) y = SoftClip(p.drive * y);
            // The amplitude envelope is indexed by absolute sample, matching its gate in samples.
            out.push_back(y * amp.Next(at + i) * level);
        }
    }
    return out;
}

// Adds a mono signal made by fn(frame offset) over [at, at + seconds) with pan and reverb send,
// ramped down over its last 20 ms.
template <typename Fn>
void AddHit(Mix& mix, double at, double seconds, float pan, float reverb, Fn fn) {
    // Both ends are clamped to the buses, so a hit past the end adds nothing. fn is called once
    // per frame, in order, with the offset from the hit start, which lets the drum lambdas keep
    // running state.
    const size_t begin = mix.Frame(at);
    const size_t end = std::min(mix.frames, begin + size_t(seconds * kSampleRate));
    float gl, gr;
    PanGains(pan, gl, gr);
    const size_t fade = size_t(0.02 * kSampleRate);  // the last 20 ms ramp down: no step at the cut
    for (size_t i = begin; i < end; ++i) {
        float y = fn(i - begin);
        // 882 frames at 44.1 kHz; the gain falls from just under 1 to 1/fade on the last frame,
        // and a hit shorter than that starts part-way down the ramp.
        if (end - i < fade) y *= float(end - i) / float(fade);
        mix.left[i] += y * gl;
        mix.right[i] += y * gr;
        mix.reverbSend[i] += y * reverb;
    }
}

// A short linear ramp from 0 to 1 over the first frames of a hit, so that no hit starts with a step.
float Ramp(size_t frame, size_t frames) { return frame >= frames ? 1.0f : float(frame) / float(frames); }

}  // namespace

// The buses are sized from frames, which works because frames is declared before them; duck starts
// at 1 (no ducking).
Mix::Mix(double seconds)
    : frames(size_t(seconds * kSampleRate)), left(frames), right(frames), reverbSend(frames), duck(frames, 1.0f) {}

// Rounds to the nearest frame; negative times give 0 and times past the end give frames, one past
// the last sample.
size_t Mix::Frame(double seconds) const {
    if (seconds <= 0) return 0;
    return std::min(frames, size_t(seconds * kSampleRate + 0.5));
}

const float* const kSineTable = SineTable().data();

// g is the prewarped integrator gain; damping k runs from 2 at resonance 0 down to 0.1 at
// resonance 1.
void Svf::Set(float cutoff, float resonance) {
    const float g = std::tan(kPiFloat * cutoff / kSampleRate);
    k_ = 2.0f - 1.9f * std::clamp(resonance, 0.0f, 1.0f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// The voice is rendered once and each echo filters the same buffer further; the seed mixes the
// start frame and pitch, so noise and start phases depend on both.
void PlayNote(Mix& mix, const Patch& patch, const Note& note, double echoSeconds) {
    const size_t begin = mix.Frame(note.start);
    std::vector<float> voice = RenderVoice(patch, note, uint32_t(begin * 2654435761u) ^ uint32_t(note.pitch * 977));
    // The note and its echoes: each echo quieter, darker (one more one-pole low-pass) and on the
    // other side.
    float gain = 1.0f, pan = note.pan;
    // One-pole low-pass coefficient at 2500 Hz: 1 - e^(-2 pi 2500 / 44100), about 0.30.
    const float smooth = 1.0f - std::exp(-2.0f * kPiFloat * 2500.0f / kSampleRate);
    for (int k = 0; k <= patch.echoes; ++k) {
        if (k > 0) {
            float state = 0;
            // In place, so echo k has passed k low-passes; with echoFeedback 0.35 the gains are
            // 0.35, 0.1225 and so on.
            for (float& v : voice) v = state += (v - state) * smooth;
            gain *= patch.echoFeedback;
            // Odd echoes go left and even ones right, whatever the note's own pan.
            pan = k % 2 == 1 ? -0.6f : 0.6f;
        }
        const size_t at = mix.Frame(note.start + k * echoSeconds);
        // at is at most frames, so the subtraction cannot wrap; an echo at or past the end gives
        // count 0.
        const size_t count = std::min(voice.size(), mix.frames - at);
        float gl, gr;
        PanGains(pan, gl, gr);
        gl *= gain, gr *= gain;
        const float send = patch.reverb * gain;
        for (size_t i = 0; i < count; ++i) {
            float y = voice[i];
            // E.g. patch.duck 0.5 with mix.duck 0.4 gives 1 - 0.5 * 0.6 = 0.7. Only kicks already
            // in the mix count, so kicks must be added before ducking notes.
            if (patch.duck > 0) y *= 1.0f - patch.duck * (1.0f - mix.duck[at + i]);
            mix.left[at + i] += y * gl;
            mix.right[at + i] += y * gr;
            mix.reverbSend[at + i] += y * send;
        }
    }
}

// A sine falling from 206 Hz toward 46 Hz (32 ms constant) with a 220 ms body and a 4 ms noise
// click, saturated; the noise seed comes from the time in milliseconds.
void Kick(Mix& mix, double at, float velocity, float duckDepth) {
    float phase = 0, hz = 160, body = 1;
    const float pitchFall = DecayFactor(0.032f), bodyFall = DecayFactor(0.22f), clickFall = DecayFactor(0.004f);
    float click = 0.35f;
    Rng noise(uint32_t(at * 1000) + 17);
    AddHit(mix, at, 0.7, 0, 0.02f, [&](size_t f) {
        float y = Sine(phase) * body + click * noise.Signed();
        phase = Advance(phase, (46.0f + hz) / kSampleRate);
        hz *= pitchFall;
        body *= bodyFall;
        click *= clickFall;
        return SoftClip(1.8f * y) * Ramp(f, 40) * velocity * 0.42f;
    });
    // The side-chain: other voices dip under the kick and come back over a quarter second.
    if (duckDepth <= 0) return;
    // A 200-frame linear dip to 1 - duckDepth, then a squared return over 0.26 s; std::min keeps
    // the deepest of overlapping kicks.
    const size_t begin = mix.Frame(at), attack = 200, release = size_t(0.26 * kSampleRate);
    for (size_t f = 0; f < attack + release && begin + f < mix.frames; ++f) {
        float shape = f < attack ? float(f) / attack : 1.0f - float(f - attack) / release;
        if (f >= attack) shape *= shape;
        mix.duck[begin + f] = std::min(mix.duck[begin + f], 1.0f - duckDepth * shape);
    }
}

// Sines at 185 and 330 Hz fading over 45 ms, plus noise band-passed around 3.2 kHz with some
// high-pass output, fading over 80 ms.
void Snare(Mix& mix, double at, float velocity, uint32_t seed) {
    Rng noise(seed);
    Svf band;
    band.Set(3200, 0.15f);
    float phaseA = 0, phaseB = 0, tone = 1, hiss = 1;
    const float toneFall = DecayFactor(0.045f), hissFall = DecayFactor(0.08f);
    AddHit(mix, at, 0.8, 0.05f, 0.22f, [&](size_t f) {
        band.Run(noise.Signed());
        float y = 0.55f * tone * (Sine(phaseA) + 0.6f * Sine(phaseB)) + 1.3f * hiss * (band.band + 0.5f * band.high);
        phaseA = Advance(phaseA, 185.0f / kSampleRate);
        phaseB = Advance(phaseB, 330.0f / kSampleRate);
        tone *= toneFall;
        hiss *= hissFall;
        return y * Ramp(f, 30) * velocity * 0.38f;
    });
}

void HiHat(Mix& mix, double at, float velocity, bool open, uint32_t seed) {
    Rng noise(seed);
    Svf high;
    high.Set(open ? 7500.0f : 8500.0f, 0.25f);
    float level = 1;
    const float tau = open ? 0.14f : 0.03f;
    const float fall = DecayFactor(tau);
    // Nine time constants, where the level is down to e^-9: 0.27 s closed, 1.26 s open.
    AddHit(mix, at, 9.0 * tau, 0.3f, 0.08f, [&](size_t f) {
        high.Run(noise.Signed());
        float y = high.high * level;
        level *= fall;
        return y * Ramp(f, 20) * velocity * 0.11f;
    });
}

void Rim(Mix& mix, double at, float velocity) {
    // Two inharmonic partials with a fast decay: a woody click.
    float phaseA = 0, phaseB = 0, level = 1;
    const float fall = DecayFactor(0.018f);
    AddHit(mix, at, 0.2, -0.25f, 0.3f, [&](size_t f) {
        float y = (Sine(phaseA) + 0.5f * Sine(phaseB)) * level;
        phaseA = Advance(phaseA, 1200.0f / kSampleRate);
        phaseB = Advance(phaseB, 3310.0f / kSampleRate);
        level *= fall;
        return y * Ramp(f, 20) * velocity * 0.22f;
    });
}

// Written directly rather than through AddHit so that each side has its own noise and filter,
// while both share the metal cluster; 3.5 s long, with a 40-frame fade in and an 800-frame fade
// out.
void Crash(Mix& mix, double at, float velocity, uint32_t seed) {
    // Six detuned squares (a metallic cluster) and noise, high-passed; left and right differ.
    static const float kPartials[6] = {587.3f, 845.0f, 1093.0f, 1370.6f, 1615.0f, 2253.0f};
    const size_t begin = mix.Frame(at), end = std::min(mix.frames, begin + size_t(3.5 * kSampleRate));
    Rng noiseL(seed), noiseR(seed * 7 + 1);
    Svf highL, highR;
    highL.Set(5000, 0.2f);
    highR.Set(5200, 0.2f);
    std::array<float, 6> phase{};
    float level = 1;
    const float fall = DecayFactor(0.55f);
    for (size_t i = begin; i < end; ++i) {
        float metal = 0;
        for (int k = 0; k < 6; ++k) {
            // Each partial is a naive square of plus or minus 0.12, so the six together span -0.72
            // to 0.72.
            metal += phase[k] < 0.5f ? 0.12f : -0.12f;
            phase[k] = Advance(phase[k], kPartials[k] / kSampleRate);
        }
        highL.Run(noiseL.Signed() + metal);
        highR.Run(noiseR.Signed() + metal);
        const float g = level * Ramp(i - begin, 40) * Ramp(end - i, 800) * velocity * 0.09f;
        level *= fall;
        mix.left[i] += highL.high * g;
        mix.right[i] += highR.high * g;
        mix.reverbSend[i] += (highL.high + highR.high) * g * 0.15f;
    }
}

void Riser(Mix& mix, double start, double end, float gain, uint32_t seed) {
    const size_t begin = mix.Frame(start), stop = mix.Frame(end);
    // Empty or reversed ranges, also after clamping to the buses, add nothing.
    if (stop <= begin) return;
    Rng noiseL(seed), noiseR(seed ^ 0x5bd1e995u);
    Svf bandL, bandR;
    const float length = float(stop - begin);
    for (size_t at = begin; at < stop; at += kControlBlock) {
        const float x = float(at - begin) / length;
        // The band-pass centre sweeps from 250 Hz to 250 * 2^5.2 (about 9.2 kHz), updated once per
        // control block, with the right side 6 % higher.
        const float cutoff = 250.0f * std::exp2(5.2f * x);
        bandL.Set(cutoff, 0.55f);
        bandR.Set(cutoff * 1.06f, 0.55f);
        for (size_t i = at; i < std::min(stop, at + kControlBlock); ++i) {
            const float u = float(i - begin) / length;
            // The level rises as u squared and fades out over the last 400 frames.
            const float g = gain * u * u * std::min(1.0f, float(stop - i) / 400.0f);
            bandL.Run(noiseL.Signed());
            bandR.Run(noiseR.Signed());
            mix.left[i] += bandL.band * g;
            mix.right[i] += bandR.band * g;
            mix.reverbSend[i] += (bandL.band + bandR.band) * g * 0.3f;
        }
    }
}

void Swell(Mix& mix, double start, double end, float gain, uint32_t seed) {
    const size_t begin = mix.Frame(start), stop = mix.Frame(end);
    if (stop <= begin) return;
    Rng noiseL(seed), noiseR(seed + 99);
    Svf highL, highR;
    highL.Set(3500, 0.1f);
    highR.Set(3700, 0.1f);
    const float length = float(stop - begin);
    for (size_t i = begin; i < stop; ++i) {
        const float u = float(i - begin) / length;
        // Cubic rise, so most of the energy sits just before end, with a 200-frame fade at the
        // very end.
        const float g = gain * u * u * u * std::min(1.0f, float(stop - i) / 200.0f);
        highL.Run(noiseL.Signed());
        highR.Run(noiseR.Signed());
        mix.left[i] += highL.high * g;
        mix.right[i] += highR.high * g;
        mix.reverbSend[i] += (highL.high + highR.high) * g * 0.4f;
    }
}

// A sine falling from 77 Hz toward 32 Hz (0.25 s constant) with a 0.7 s body, plus noise
// low-passed at 500 Hz; scaled by gain, not velocity.
void Impact(Mix& mix, double at, float gain, uint32_t seed) {
    Rng noise(seed);
    Svf low;
    low.Set(500, 0.1f);
    float phase = 0, hz = 45, body = 1, hiss = 1;
    const float pitchFall = DecayFactor(0.25f), bodyFall = DecayFactor(0.7f), hissFall = DecayFactor(0.2f);
    AddHit(mix, at, 4.0, 0, 0.5f, [&](size_t f) {
        low.Run(noise.Signed());
        float y = Sine(phase) * body + 0.8f * low.low * hiss;
        phase = Advance(phase, (32.0f + hz) / kSampleRate);
        hz *= pitchFall;
        body *= bodyFall;
        hiss *= hissFall;
        return SoftClip(1.5f * y) * Ramp(f, 60) * gain;
    });
}

}  // namespace synth
