// The soundtrack: a score in D minor laid on the show's timeline, rendered by the synthesiser and encoded as MP3.
#if defined(__x86_64__) || defined(__i386__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "common/mp3_encode.h"
#include "datagen/generators.h"
#include "datagen/synth.h"
#include "datagen/synth_master.h"
#include "parts/timeline.h"

namespace datagen {
namespace {

using synth::Mix;
using synth::Note;
using synth::Patch;
using synth::Wave;

// Where each part's tick 0 falls in the track, in seconds. A part begins on the first frame after
// the previous one's last tick, a few hundredths late. The show ends with the thanks part, its
// frames after its tick 0; the track goes on about half a second longer, silent: the last chord
// has died away before the end.
constexpr double kTicksPerSecond = 100.0;
constexpr int32_t kSilentTailTicks = 48;
constexpr double kOpeningStart = parts::kOpeningFirstFrame / kTicksPerSecond;
constexpr double kFlightStart = kOpeningStart + parts::FramesOfPart(parts::kOpeningLength) / kTicksPerSecond;
constexpr double kThanksStart = kFlightStart + parts::FramesOfPart(parts::kMorphSceneLength) / kTicksPerSecond;
constexpr double kTrackEnd =
    kThanksStart + (parts::FramesOfPart(parts::kThanksLength) + kSilentTailTicks) / kTicksPerSecond;

// The decoder plays every frame from the first, so it hears what the encoder put before the first
// sample: LAME's delay of 576 samples and the 529 of the decoder's filter bank. The mastered track
// starts that much early, so that a note written at a time is heard at that time.
constexpr size_t kMp3DelayFrames = 576 + 529;

// A beat grid: the time of beat 0 and the length of a beat; four beats to the bar.
struct Grid {
    double origin, beat;
    double At(double beats) const { return origin + beats * beat; }
    double Bar(double bars) const { return At(4.0 * bars); }
};

// The opening at 120 BPM (a bar is 200 ticks), placed so that bar 14 starts on the title (tick
// 2733). Then bar 3 is the white after the sunrise (tick 533), bar 5 the glow (tick 933, the ripples
// from 950), bars 19, 24 and 29 the credit screens (3733, 4733, 5733), bar 34 the fade to white
// (6733, the fade from 6843), and the flight takes over 0.12 s after bar 36.
const Grid kOpening{kOpeningStart + 27.33 - 28.0, 0.5};
// The flight at 132 BPM: beat 10 falls 4.545 s in, on the inverted flash (ticks 455..479).
const Grid kFlight{kFlightStart, 60.0 / 132.0};
// The thanks at 120 BPM: bar 13 is the fade to black (tick 2600).
const Grid kThanks{kThanksStart, 0.5};

enum class Chord { Dm, Bb, F, C, Gm, A, Asus, Dm9 };

struct ChordNotes {
    int bass;
    std::vector<int> pad;
    std::array<int, 4> arp;
};

const ChordNotes& NotesOf(Chord chord) {
    static const ChordNotes kTable[] = {
        {38, {57, 62, 65, 69}, {62, 65, 69, 74}},      // Dm
        {34, {58, 62, 65, 70}, {58, 62, 65, 70}},      // Bb
        {41, {57, 60, 65, 69}, {60, 65, 69, 72}},      // F
        {36, {55, 60, 64, 67}, {60, 64, 67, 72}},      // C
        {43, {55, 58, 62, 67}, {58, 62, 67, 70}},      // Gm
        {33, {57, 61, 64, 69}, {61, 64, 69, 73}},      // A
        {33, {57, 62, 64, 69}, {62, 64, 69, 74}},      // Asus4
        {38, {57, 62, 64, 65, 69}, {62, 64, 65, 69}},  // Dm add9
    };
    return kTable[int(chord)];
}

// A melody: notes at beats from the phrase start, lengths in beats, MIDI pitches.
struct MelodyNote {
    double beat, beats;
    int pitch;
};
using Phrase = std::vector<MelodyNote>;

// The theme, four bars over Dm Bb Gm A, ending open on the dominant.
const Phrase kTheme = {
    {0, 1, 69},   {1, 1, 74},     {2, 0.5, 76}, {2.5, 1.5, 77}, {4, 1.5, 74},  {5.5, 0.5, 72},  {6, 1, 74},  {7, 1, 77},
    {8, 1.5, 79}, {9.5, 0.5, 77}, {10, 1, 74},  {11, 1, 70},    {12, 1.5, 73}, {13.5, 0.5, 74}, {14, 2, 76},
};
// The same theme closing on the tonic.
const Phrase kThemeClosing = {
    {0, 1, 69},   {1, 1, 74},     {2, 0.5, 76}, {2.5, 1.5, 77}, {4, 1.5, 74}, {5.5, 0.5, 72}, {6, 1, 74},  {7, 1, 77},
    {8, 1.5, 79}, {9.5, 0.5, 77}, {10, 1, 74},  {11, 1, 70},    {12, 1, 76},  {13, 1, 73},    {14, 2, 74},
};
// The theme's opening motif as a one-bar riff for the flight.
const Phrase kRiff = {
    {0, 0.5, 69}, {0.5, 0.5, 74}, {1, 0.5, 76}, {1.5, 1, 77}, {2.5, 0.5, 76}, {3, 0.5, 74}, {3.5, 0.5, 72},
};

// A harmony note under a melody note: the nearest tone of the chord beneath it that lies at
// least a minor third lower, so the second voice always sits inside the harmony.
int HarmonyBelow(int pitch, Chord chord) {
    const ChordNotes& notes = NotesOf(chord);
    int best = pitch - 12;
    for (int tone : notes.arp) {
        for (int octave = -24; octave <= 24; octave += 12) {
            const int candidate = tone + octave;
            if (candidate <= pitch - 3 && candidate > best) best = candidate;
        }
    }
    return best;
}

Patch MakePad() {
    Patch p;
    p.osc = {{{Wave::Saw, 0.3f, -9, 0}, {Wave::Saw, 0.3f, 9, 0}, {Wave::Triangle, 0.35f, 0, -1}}};
    p.amp = {0.6f, 1.0f, 0.85f, 0.45f};
    p.cutoff = 1000;
    p.keyTrack = 0.3f;
    p.resonance = 0.15f;
    p.filterOctaves = 0.7f;
    p.filter = {0.9f, 2.0f, 0.5f, 1.0f};
    p.gain = 0.09f;
    p.reverb = 0.6f;
    return p;
}

Patch MakeBass() {
    Patch p;
    p.osc = {{{Wave::Saw, 0.55f, 0, 0}, {Wave::Sine, 0.6f, 0, 0}, {Wave::Square, 0.15f, 4, 0}}};
    p.amp = {0.004f, 0.25f, 0.75f, 0.04f};
    p.cutoff = 170;
    p.keyTrack = 0.4f;
    p.resonance = 0.35f;
    p.filterOctaves = 2.8f;
    p.filter = {0.002f, 0.13f, 0.15f, 0.1f};
    p.drive = 1.4f;
    p.gain = 0.17f;
    p.reverb = 0.02f;
    return p;
}

Patch MakeLead() {
    Patch p;
    p.osc = {{{Wave::Saw, 0.45f, 0, 0}, {Wave::Square, 0.35f, 7, 0}, {Wave::Saw, 0.12f, -4, 1}}};
    p.amp = {0.01f, 0.5f, 0.7f, 0.18f};
    p.cutoff = 1500;
    p.keyTrack = 0.6f;
    p.resonance = 0.3f;
    p.filterOctaves = 1.3f;
    p.filter = {0.005f, 0.35f, 0.3f, 0.3f};
    p.vibratoCents = 14;
    p.vibratoRate = 5.2f;
    p.vibratoDelay = 0.25f;
    p.gain = 0.15f;
    p.reverb = 0.35f;
    p.echoes = 3;
    p.echoFeedback = 0.33f;
    return p;
}

Patch MakePluck() {
    Patch p;
    p.osc = {{{Wave::Saw, 0.5f, 0, 0}, {Wave::Square, 0.35f, 5, 0}, {}}};
    p.amp = {0.002f, 0.3f, 0.0f, 0.12f};
    p.cutoff = 500;
    p.keyTrack = 0.5f;
    p.resonance = 0.3f;
    p.filterOctaves = 3.2f;
    p.filter = {0.001f, 0.11f, 0.0f, 0.1f};
    p.gain = 0.12f;
    p.reverb = 0.4f;
    p.echoes = 2;
    return p;
}

Patch MakeBell() {
    Patch p;
    p.osc = {{{Wave::Sine, 0.8f, 0, 0}, {Wave::Sine, 0.15f, 3, 1}, {}}};
    p.fmRatio = 3.5f;
    p.fmIndex = 1.6f;
    p.fmDecay = 0.4f;
    p.amp = {0.003f, 0.7f, 0.0f, 0.35f};
    p.gain = 0.14f;
    p.reverb = 0.5f;
    p.echoes = 2;
    return p;
}

Patch MakeKeys() {
    Patch p;
    p.osc = {{{Wave::Sine, 0.8f, 0, 0}, {Wave::Sine, 0.2f, -5, 0}, {}}};
    p.fmRatio = 1.0f;
    p.fmIndex = 1.3f;
    p.fmDecay = 0.7f;
    p.amp = {0.004f, 1.0f, 0.3f, 0.4f};
    p.cutoff = 5000;
    p.gain = 0.2f;
    p.reverb = 0.5f;
    p.echoes = 2;
    p.echoFeedback = 0.3f;
    return p;
}

Patch MakeStab() {
    Patch p;
    p.osc = {{{Wave::Saw, 0.35f, -12, 0}, {Wave::Saw, 0.35f, 12, 0}, {Wave::Square, 0.3f, 0, -1}}};
    p.amp = {0.003f, 0.6f, 0.0f, 0.7f};
    p.cutoff = 2500;
    p.keyTrack = 0.2f;
    p.resonance = 0.2f;
    p.filterOctaves = 1.5f;
    p.filter = {0.002f, 0.3f, 0.0f, 0.3f};
    p.gain = 0.085f;
    p.reverb = 0.9f;
    return p;
}

Patch MakeChip() {
    Patch p;
    p.osc = {{{Wave::Square, 0.6f, 0, 0}, {}, {}}};
    p.amp = {0.002f, 0.12f, 0.25f, 0.05f};
    p.cutoff = 2200;
    p.keyTrack = 0.3f;
    p.resonance = 0.2f;
    p.filterOctaves = 1.0f;
    p.filter = {0.001f, 0.08f, 0.0f, 0.05f};
    p.gain = 0.065f;
    p.reverb = 0.25f;
    p.echoes = 1;
    return p;
}

// Writes the score into the mix: sections of chords, bass lines, drums and melodies on a grid.
class Score {
public:
    explicit Score(Mix& mix) : mix_(mix) {}

    void Pad(const Grid& g, double bar, double bars, Chord chord, float velocity, float bright, float duck = 0,
             float attack = 0.6f, float release = 0.45f) {
        Patch p = pad_;
        p.duck = duck;
        p.amp.attack = attack;
        p.amp.release = release;
        // Two voices, left and right, each playing every other note of the chord through one filter.
        const auto& notes = NotesOf(chord).pad;
        for (size_t side = 0; side < 2; ++side) {
            Note n{g.Bar(bar), bars * 4 * g.beat, float(notes[side]), velocity, side == 0 ? -0.45f : 0.45f, bright};
            for (size_t k = side + 2; k < notes.size(); k += 2) n.more[n.moreCount++] = float(notes[k]);
            Play(p, n);
        }
    }

    // A bar of bass, one symbol per sixteenth: x root, o octave up, 5 fifth, - holds, . rest.
    void Bass(const Grid& g, double bar, Chord chord, std::string_view pattern, float velocity, float bright,
              float duck = 0) {
        Patch p = bass_;
        p.duck = duck;
        const int root = NotesOf(chord).bass;
        for (size_t s = 0; s < pattern.size(); ++s) {
            const char c = pattern[s];
            if (c == '.' || c == '-') continue;
            size_t steps = 1;
            while (s + steps < pattern.size() && pattern[s + steps] == '-') ++steps;
            const int pitch = root + (c == 'o' ? 12 : c == '5' ? 7 : 0);
            const double start = g.At(4 * bar + 0.25 * double(s));
            Play(p, {start, steps * 0.25 * g.beat * 0.9, float(pitch), velocity, 0, bright});
        }
    }

    // A bar of drums, one symbol per sixteenth. Kick and snare: x hit, o soft. Hats: x closed,
    // - soft closed, o open.
    void Drums(const Grid& g, double bar, std::string_view kick, std::string_view snare, std::string_view hats,
               float velocity, float duckDepth = 0) {
        velocity *= level_;
        for (size_t s = 0; s < 16; ++s) {
            const double at = g.At(4 * bar + 0.25 * double(s));
            const uint32_t seed = seed_++;
            if (s < kick.size() && kick[s] != '.')
                synth::Kick(mix_, at, velocity * (kick[s] == 'o' ? 0.6f : 1.0f), duckDepth);
            if (s < snare.size() && snare[s] != '.') {
                synth::Snare(mix_, at, velocity * (snare[s] == 'o' ? 0.35f : 1.0f), seed);
            }
            if (s < hats.size() && hats[s] != '.') {
                const float v = hats[s] == '-' ? 0.45f : 1.0f;
                synth::HiHat(mix_, at, velocity * v, hats[s] == 'o', seed * 31 + 7);
            }
        }
    }

    // A snare roll of `steps` evenly spaced hits from one beat to another, getting louder.
    void Roll(const Grid& g, double fromBeat, double toBeat, int steps, float from, float to) {
        for (int k = 0; k < steps; ++k) {
            double u = double(k) / steps;
            synth::Snare(mix_, g.At(fromBeat + u * (toBeat - fromBeat)), level_ * float(from + u * (to - from)),
                         seed_++);
        }
    }

    void Melody(const Grid& g, double bar, const Phrase& phrase, const Patch& patch, int transpose, float velocity,
                float pan = 0, const std::vector<Chord>& harmony = {}) {
        for (const MelodyNote& n : phrase) {
            int pitch = n.pitch + transpose;
            if (!harmony.empty()) pitch = HarmonyBelow(pitch, harmony[size_t(n.beat / 4) % harmony.size()]);
            double start = g.At(4 * bar + n.beat);
            Play(patch, {start, n.beats * g.beat * 0.95, float(pitch), velocity, pan, 1}, 0.75 * g.beat);
        }
    }

    // A bar of arpeggio over a chord, one symbol per sixteenth: 0..3 picks a chord tone, . rests.
    void Arp(const Grid& g, double bar, Chord chord, std::string_view pattern, const Patch& patch, int transpose,
             float velocity, float pan = 0) {
        const auto& tones = NotesOf(chord).arp;
        for (size_t s = 0; s < pattern.size(); ++s) {
            if (pattern[s] < '0' || pattern[s] > '3') continue;
            const float pitch = float(tones[pattern[s] - '0'] + transpose);
            Play(patch, {g.At(4 * bar + 0.25 * double(s)), 0.25 * g.beat * 0.8, pitch, velocity, pan, 1},
                 0.75 * g.beat);
        }
    }

    void PlayChord(const Grid& g, double beat, double beats, Chord chord, const Patch& patch, int transpose,
                   float velocity) {
        const auto& notes = NotesOf(chord).pad;
        for (size_t k = 0; k < notes.size(); ++k) {
            float pan = -0.4f + 0.8f * float(k) / float(notes.size() - 1);
            Play(patch, {g.At(beat), beats * g.beat, float(notes[k] + transpose), velocity, pan, 1});
        }
    }

    // Voices that duck under the kick wait until every kick has drawn the side-chain curve.
    void Play(const Patch& patch, Note note, double echoSeconds = 0.375) {
        note.velocity *= level_;
        if (patch.duck > 0) {
            deferred_.push_back({patch, note, echoSeconds});
        } else {
            synth::PlayNote(mix_, patch, note, echoSeconds);
        }
    }
    // The level of a section: scales the velocity of every note, drum and roll that follows.
    void SetLevel(float level) { level_ = level; }
    float Level() const { return level_; }
    void Finish() {
        for (const Deferred& d : deferred_) synth::PlayNote(mix_, d.patch, d.note, d.echoSeconds);
        deferred_.clear();
    }

    uint32_t NextSeed() { return seed_++; }
    Mix& mix() { return mix_; }

    const Patch pad_ = MakePad(), bass_ = MakeBass(), lead_ = MakeLead(), pluck_ = MakePluck(), bell_ = MakeBell(),
                keys_ = MakeKeys(), stab_ = MakeStab(), chip_ = MakeChip();

private:
    struct Deferred {
        Patch patch;
        Note note;
        double echoSeconds;
    };
    Mix& mix_;
    std::vector<Deferred> deferred_;
    uint32_t seed_ = 1;
    float level_ = 1;
};

// Part 1: calm pads over the valley and the sunrise, a swell into the white, a soft pulse as the
// liquid stone comes out of the glow, the theme under the title, a variation for each credit
// screen (the music screen featured) and a riser into the white before the flight.
void ScoreOpening(Score& s) {
    const Grid& g = kOpening;
    using enum Chord;
    // Where a tick of the opening's timeline falls on its grid, in bars.
    auto barOfTick = [&g](int tick) { return (kOpeningStart + tick / 100.0 - g.origin) / (4 * g.beat); };
    // Intro, bars 0..4: pads only, a swell into the white just before bar 3 (5.30 s).
    s.SetLevel(0.8f);
    s.Pad(g, 0.35, 1.65, Dm, 0.7f, 0.45f, 0, 2.0f);
    s.Pad(g, 2, 1, Bb, 0.8f, 0.6f, 0, 0.8f);
    // The sunrise is fully white at tick 528, 5.30 s, a twentieth of a second before bar 3.
    const double white = barOfTick(528);
    synth::Swell(s.mix(), g.Bar(2.25), g.Bar(white), 0.22f, s.NextSeed());
    s.Pad(g, white, 4 - white, F, 1.0f, 1.1f, 0, 0.05f);
    s.Pad(g, 4, 1, C, 0.85f, 0.8f);
    synth::Crash(s.mix(), g.Bar(white), 0.35f, s.NextSeed());
    s.Arp(g, 3, F, "0...2...3...1...", s.bell_, 12, 0.5f, 0.3f);
    s.Arp(g, 4, C, "0...2...3...1...", s.bell_, 12, 0.45f, -0.3f);

    // Rise, bars 5..13: the bass and a soft kick pulse enter on the second beat (9.85 s), as the
    // liquid stone begins to show through the withdrawing glow; hats and a pluck arpeggio from bar 9.
    s.SetLevel(1.0f);
    const Chord rise[] = {Dm, Bb, F, C, Dm, Bb, F, C, A};
    for (int k = 0; k < 9; ++k) {
        const double bar = 5 + k;
        const float grow = float(k) / 8.0f;
        s.Pad(g, bar, 1, rise[k], 0.85f, 0.5f + 0.7f * grow);
        if (k < 8) {
            s.Bass(g, bar, rise[k], k == 0 ? "....x.x.x.x.x.x." : "x.x.x.x.x.x.x.x.", 0.55f + 0.25f * grow,
                   0.6f + 0.4f * grow);
            s.Drums(g, bar, k == 0 ? "....x...x......." : "x.......x.......", "", k >= 4 ? "..-...-...-...-." : "",
                    0.55f + 0.2f * grow);
        }
        if (k >= 4) s.Arp(g, bar, rise[k], "0.1.2.3.2.1.2.3.", s.pluck_, 0, 0.45f + 0.3f * grow, 0.25f);
    }
    s.Bass(g, 13, A, "x.x.x.x.xxxxxxxx", 0.85f, 1.0f);
    s.Drums(g, 13, "x...x...x...x...", "", "x-x-x-x-x-x-x-x-", 0.8f);
    s.Roll(g, 4 * 13, 4 * 14, 16, 0.2f, 0.8f);
    synth::Swell(s.mix(), g.Bar(13), g.Bar(14), 0.25f, s.NextSeed());

    // Title, bars 14..18: the theme, first full statement.
    const Chord theme[] = {Dm, Bb, Gm, A};
    synth::Crash(s.mix(), g.Bar(14), 0.8f, s.NextSeed());
    s.Melody(g, 14, kTheme, s.lead_, 0, 1.0f);
    for (int k = 0; k < 4; ++k) {
        s.Pad(g, 14 + k, 1, theme[k], 0.8f, 1.0f);
        s.Bass(g, 14 + k, theme[k], "x..x..x.x..x..o.", 0.85f, 1.0f);
        s.Drums(g, 14 + k, "x.....x...x.....", "....x.......x...", "x-x-x-x-x-x-x-x-", 0.85f);
    }
    s.Melody(g, 18, {{0, 3.5, 74}}, s.lead_, 0, 0.9f);
    s.Pad(g, 18, 1, Dm, 0.8f, 0.9f);
    s.Bass(g, 18, Dm, "x-------x-------", 0.8f, 0.8f);
    s.Drums(g, 18, "x.......x.......", "............x.x.", "x-x-x-x-x-x-x-x-", 0.75f);

    // Code, bars 19..23: the theme plucked over a square-wave arpeggio, busy hats.
    s.SetLevel(0.9f);
    synth::Crash(s.mix(), g.Bar(19), 0.6f, s.NextSeed());
    s.Melody(g, 19, kTheme, s.pluck_, 0, 1.0f);
    for (int k = 0; k < 4; ++k) {
        s.Pad(g, 19 + k, 1, theme[k], 0.6f, 0.8f);
        s.Arp(g, 19 + k, theme[k], "0123012301230123", s.chip_, 12, 0.7f, -0.35f);
        s.Bass(g, 19 + k, theme[k], "x.o.x.o.x.o.x.o.", 0.85f, 1.0f);
        s.Drums(g, 19 + k, "x.....x...x.....", "....x.......x...", "x-x-x-x-x-x-x-x-", 0.85f);
    }
    s.Pad(g, 23, 1, Dm, 0.7f, 0.9f);
    s.Arp(g, 23, Dm, "0123012301230123", s.chip_, 12, 0.6f, -0.35f);
    s.Bass(g, 23, Dm, "x.o.x.o.x.o.x.o.", 0.8f, 1.0f);
    s.Drums(g, 23, "x.....x...x.....", "....x...x.x.xxxx", "x-x-x-x-x-x-x-x-", 0.85f);

    // Graphics, bars 24..28: half-time; the theme on electric piano with bell arpeggios.
    s.SetLevel(0.7f);
    synth::Crash(s.mix(), g.Bar(24), 0.6f, s.NextSeed());
    s.Melody(g, 24, kTheme, s.keys_, 0, 1.0f, -0.1f);
    for (int k = 0; k < 4; ++k) {
        s.Pad(g, 24 + k, 1, theme[k], 0.85f, 1.1f);
        s.Arp(g, 24 + k, theme[k], "0.1.2.3.2.1.2.3.", s.bell_, 12, 0.4f, 0.4f);
        s.Bass(g, 24 + k, theme[k], "x-------x---o---", 0.8f, 0.8f);
        s.Drums(g, 24 + k, "x.........x.....", "........x.......", "..x...x...x...xo", 0.85f);
    }
    s.Pad(g, 28, 1, A, 0.85f, 1.2f);
    s.Bass(g, 28, A, "x.x.x.x.x.x.x.x.", 0.85f, 1.0f);
    s.Drums(g, 28, "x...x...x...x...", "....x.......x.xx", "x-x-x-x-x-x-x-x-", 0.85f);
    s.Roll(g, 4 * 28 + 2, 4 * 29, 8, 0.3f, 0.8f);

    // Music, bars 29..33: featured; the theme on the lead with a harmony and a bell an octave up.
    s.SetLevel(0.95f);
    synth::Crash(s.mix(), g.Bar(29), 0.9f, s.NextSeed());
    s.Melody(g, 29, kThemeClosing, s.lead_, 0, 1.0f, 0.1f);
    s.Melody(g, 29, kThemeClosing, s.lead_, 0, 0.55f, -0.4f, {Dm, Bb, Gm, A});
    s.Melody(g, 29, kThemeClosing, s.bell_, 12, 0.35f, 0.4f);
    for (int k = 0; k < 4; ++k) {
        s.Pad(g, 29 + k, 1, theme[k], 0.85f, 1.3f);
        s.Bass(g, 29 + k, theme[k], "x.xox.xox.xox.xo", 0.9f, 1.1f);
        s.Drums(g, 29 + k, "x.....x...x..x..", "....x.......x...", "x-o-x-o-x-o-x-o-", 0.95f);
    }
    s.Pad(g, 33, 1, Dm, 0.85f, 1.2f);
    s.Melody(g, 33, {{0, 2, 74}, {2, 1, 69}, {3, 1, 77}}, s.lead_, 0, 0.8f);
    s.Bass(g, 33, Dm, "x.xox.xox.xox.xo", 0.85f, 1.0f);
    s.Drums(g, 33, "x.....x...x..x..", "....x.......x...", "x-o-x-o-x-o-x-o-", 0.9f);

    // Riser: the groove stops as the picture starts its fade to white (tick 6843, 68.45 s, bar
    // 34.55); noise, a swell and a roll build to the moment it is fully white (tick 6953, 69.55 s,
    // bar 35.1), which a crash, an impact and the dominant chord mark; the chord is held under the
    // white while a second riser and a roll on the flight's beat lead into the drop.
    s.SetLevel(1.0f);
    const double fadeStart = barOfTick(6843), fullWhite = barOfTick(6953);
    s.Pad(g, 34, 0.55, Bb, 0.9f, 1.0f);
    s.Bass(g, 34, Bb, "x.x.x.x.x.......", 0.8f, 1.0f);
    s.Drums(g, 34, "x...x...x.......", "", "..-...-.........", 0.85f);
    s.Pad(g, fadeStart, fullWhite - fadeStart, A, 0.8f, 1.2f, 0, 1.0f);
    synth::Riser(s.mix(), g.Bar(fadeStart), g.Bar(fullWhite), 0.35f, s.NextSeed());
    synth::Swell(s.mix(), g.Bar(fadeStart), g.Bar(fullWhite), 0.25f, s.NextSeed());
    s.Roll(g, 4 * fadeStart, 4 * fullWhite, 12, 0.2f, 0.9f);
    synth::Crash(s.mix(), g.Bar(fullWhite), 0.9f, s.NextSeed());
    synth::Impact(s.mix(), g.Bar(fullWhite), 0.7f, s.NextSeed());
    s.PlayChord(g, 4 * fullWhite, 2, A, s.stab_, 12, 0.9f);
    s.Pad(g, fullWhite, (kFlightStart - g.Bar(fullWhite)) / (4 * g.beat), Asus, 0.9f, 1.3f, 0, 0.05f);
    s.Bass(g, fullWhite, A, "x---------------", 0.8f, 1.0f);
    synth::Riser(s.mix(), g.Bar(fullWhite) + 0.3, kFlightStart, 0.25f, s.NextSeed());
    synth::Swell(s.mix(), kFlight.At(-2), kFlightStart, 0.2f, s.NextSeed());
    s.Roll(kFlight, -2, 0, 16, 0.4f, 1.0f);
}

// Part 2: the drop at the flight's start, a stop-time accent on the inverted flash (beat 10),
// then 22 bars of drive, and a breakdown as the scene fades to black.
void ScoreFlight(Score& s) {
    const Grid& g = kFlight;
    using enum Chord;
    const char* kKick = "x...x...x...x...";
    const char* kSnare = "....x.......x...";
    const char* kHats = "x-o-x-o-x-o-x-o-";
    const char* kRolling = ".xxo.xxo.xxo.xxo";
    const float duck = 0.65f;

    // Drop, bars 0..2.
    synth::Crash(s.mix(), g.At(0), 1.0f, s.NextSeed());
    synth::Impact(s.mix(), g.At(0), 0.6f, s.NextSeed());
    s.PlayChord(g, 0, 2, Dm, s.stab_, 12, 1.0f);
    for (int bar = 0; bar < 2; ++bar) {
        s.Pad(g, bar, 1, Dm, 0.8f, 1.2f, 0.5f, 0.1f);
        s.Bass(g, bar, Dm, kRolling, 0.95f, 1.1f, 0.4f);
        s.Drums(g, bar, kKick, kSnare, kHats, 1.0f, duck);
        s.Arp(g, bar, Dm, "0.1.2.3.2.1.2.3.", s.pluck_, 0, 0.7f, 0.3f);
    }
    // Bar 2: a roll into beat 10, the flash: everything hits together, then two beats of ring.
    s.Pad(g, 2, 0.5, Dm, 0.8f, 1.2f, 0.5f, 0.1f);
    s.Bass(g, 2, Dm, "x.xox.xo........", 0.95f, 1.1f, 0.4f);
    s.Drums(g, 2, "x...x...........", "", "x-x-x-x-........", 1.0f, duck);
    s.Roll(g, 8, 10, 16, 0.35f, 1.0f);
    synth::Crash(s.mix(), g.At(10), 1.0f, s.NextSeed());
    synth::Impact(s.mix(), g.At(10), 1.0f, s.NextSeed());
    synth::Kick(s.mix(), g.At(10), 1.0f, 0);
    s.PlayChord(g, 10, 2, Dm, s.stab_, 12, 1.2f);
    s.PlayChord(g, 10, 2, Dm, s.stab_, 0, 0.8f);
    synth::Swell(s.mix(), g.At(11), g.At(12), 0.25f, s.NextSeed());

    // Drive, bars 3..10: the riff over Dm Bb F C, twice.
    const Chord drive[] = {Dm, Bb, F, C};
    for (int k = 0; k < 8; ++k) {
        const int bar = 3 + k;
        if (k % 4 == 0) synth::Crash(s.mix(), g.Bar(bar), 0.8f, s.NextSeed());
        s.Pad(g, bar, 1, drive[k % 4], 0.95f, 1.0f + 0.05f * k, 0.5f, 0.1f);
        s.Bass(g, bar, drive[k % 4], kRolling, 0.95f, 1.0f + 0.05f * k, 0.4f);
        s.Drums(g, bar, kKick, kSnare, kHats, 1.0f, duck);
        s.Melody(g, bar, kRiff, s.pluck_, 12, 1.0f, -0.2f);
    }
    // Bars 11..18: the theme on the lead over Dm Bb Gm A, twice, a chip arpeggio under it.
    const Chord theme[] = {Dm, Bb, Gm, A};
    for (int k = 0; k < 8; ++k) {
        const int bar = 11 + k;
        if (k % 4 == 0) {
            synth::Crash(s.mix(), g.Bar(bar), 0.9f, s.NextSeed());
            s.Melody(g, bar, k == 0 ? kTheme : kThemeClosing, s.lead_, 0, 1.0f);
        }
        s.Pad(g, bar, 1, theme[k % 4], 0.95f, 1.3f, 0.5f, 0.1f);
        s.Bass(g, bar, theme[k % 4], kRolling, 1.0f, 1.2f, 0.4f);
        s.Drums(g, bar, kKick, kSnare, kHats, 1.0f, duck);
        s.Arp(g, bar, theme[k % 4], "0123012301230123", s.chip_, 12, 0.55f, 0.35f);
    }
    // Bars 19..23: climax; the theme an octave up with its harmony, then the dominant.
    synth::Crash(s.mix(), g.Bar(19), 1.0f, s.NextSeed());
    s.Melody(g, 19, kThemeClosing, s.lead_, 12, 0.8f, 0.15f);
    s.Melody(g, 19, kThemeClosing, s.lead_, 12, 0.45f, -0.35f, {Dm, Bb, Gm, A});
    for (int k = 0; k < 4; ++k) {
        const int bar = 19 + k;
        s.Pad(g, bar, 1, theme[k], 0.9f, 1.5f, 0.5f, 0.1f);
        s.Bass(g, bar, theme[k], ".xxo.xxo.xxo.xxo", 1.0f, 1.3f, 0.4f);
        s.Drums(g, bar, kKick, "....x.......x..o", "xxoxxxoxxxoxxxox", 1.0f, duck);
        s.Arp(g, bar, theme[k], "0123232101232321", s.pluck_, 12, 0.6f, 0.35f);
    }
    s.Pad(g, 23, 1, A, 0.9f, 1.6f, 0.5f, 0.1f);
    s.Bass(g, 23, A, kRolling, 1.0f, 1.3f, 0.4f);
    s.Drums(g, 23, kKick, kSnare, kHats, 1.0f, duck);
    s.Melody(g, 23, kRiff, s.pluck_, 12, 0.8f);
    // Bar 24: a fill, then on the fade to black (just after beat 99) the breakdown: pads, a held bass, echoes.
    s.Pad(g, 24, 0.75, Dm, 0.85f, 1.4f, 0.5f, 0.1f);
    s.Bass(g, 24, Dm, ".xxo.xxo.xxo....", 1.0f, 1.2f, 0.4f);
    s.Drums(g, 24, "x...x...x.......", "", "x-x-x-x-x-x-....", 1.0f, duck);
    // The fade to black starts at tick 4505, 45.05 s in: a twentieth of a second after beat 99.
    const double fade = 45.05 / g.beat;
    s.Roll(g, 96, fade, 12, 0.4f, 1.0f);
    synth::Crash(s.mix(), g.At(fade), 0.9f, s.NextSeed());
    synth::Impact(s.mix(), g.At(fade), 0.7f, s.NextSeed());
    s.Pad(g, fade / 4, 26.5 - fade / 4, Dm, 0.8f, 0.8f, 0, 0.05f);
    s.Pad(g, 26.5, 0.6, Bb, 0.6f, 0.5f, 0, 0.5f);
    s.Bass(g, fade / 4, Dm, "x-----------", 0.7f, 0.6f);
    s.Melody(g, fade / 4, {{0, 2, 74}, {2, 2, 69}, {4, 3, 77}}, s.keys_, 0, 0.7f);
}

// Part 3: a mellow outro for the thanks; the theme once more on electric piano, drums leave as
// the last picture comes, and a final chord that dies away through the fade to black.
void ScoreThanks(Score& s) {
    const Grid& g = kThanks;
    using enum Chord;
    const Chord intro[] = {Bb, F, Gm, Dm};
    const Chord theme[] = {Dm, Bb, Gm, A};
    const Chord close[] = {Bb, F, Gm, A};
    const char* kKick = "x.........x.....";
    const char* kHats = "..-...-...-...-.";
    s.SetLevel(0.6f);
    for (int k = 0; k < 12; ++k) {
        const Chord c = k < 4 ? intro[k] : k < 8 ? theme[k - 4] : close[k - 8];
        const float soft = k < 2 ? 0.6f + 0.2f * k : 1.0f;
        s.Pad(g, k, 1, c, 0.75f * soft, 0.6f, 0, k == 0 ? 1.2f : 0.6f);
        s.Bass(g, k, c, "x-------x-----5-", 0.6f * soft, 0.6f);
        if (k >= 2 && k < 10) {
            s.Drums(g, k, kKick, "", kHats, 0.55f);
            synth::Rim(s.mix(), g.At(4 * k + 2), 0.7f * s.Level());
        }
        if (k < 4 || k >= 8) s.Arp(g, k, c, "0.2.1.3.2.1.0.2.", s.keys_, 0, 0.35f, 0.3f);
    }
    s.Melody(g, 4, kThemeClosing, s.keys_, 0, 0.9f, -0.1f);
    s.Melody(g, 8, {{0, 2, 74}, {2, 2, 77}, {4, 3, 72}, {8, 2, 70}, {10, 2, 74}, {12, 4, 73}}, s.bell_, 0, 0.4f);
    s.Pad(g, 12, 1, Asus, 0.7f, 0.55f);
    s.Bass(g, 12, A, "x-------x-------", 0.55f, 0.5f);
    // The final chord, at 26 s, as the pictures fade to black (black at 27.28 s): struck, held for a
    // beat and a half, then left to ring out, so that it and its echoes have died away about a
    // second before the show ends at 29.12 s.
    s.Pad(g, 13, 0.4, Dm9, 0.8f, 0.6f, 0, 0.15f, 0.35f);
    s.Bass(g, 13, Dm, "x-----", 0.55f, 0.5f);
    s.PlayChord(g, 52, 1, Dm9, s.bell_, 0, 0.35f);
    s.Melody(g, 13, {{0, 1.5, 74}}, s.keys_, 0, 0.6f);
}

}  // namespace

std::vector<uint8_t> MakeSoundtrack() {
    // Flush denormals to zero: decaying filter and reverb states must not slow the render.
#if defined(__x86_64__) || defined(__i386__)
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#elif defined(__aarch64__)
    // FPCR.FZ: denormal inputs and results become zero, as with both x86 modes.
    __builtin_aarch64_set_fpcr(__builtin_aarch64_get_fpcr() | (1u << 24));
#endif
    Mix mix(kTrackEnd);
    Score score(mix);
    ScoreOpening(score);
    ScoreFlight(score);
    ScoreThanks(score);
    score.Finish();
    std::vector<int16_t> pcm = synth::Master(mix, synth::MasterSettings{});
    pcm.erase(pcm.begin(), pcm.begin() + 2 * kMp3DelayFrames);
    return toolkit::EncodeMp3(pcm, 2, synth::kSampleRate, 192);
}

}  // namespace datagen
