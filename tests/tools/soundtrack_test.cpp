// The built soundtrack decoded with libmpg123: format, length, levels and the shape of the show; and the loudness
// meter.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/synth_loudness.h"
#include "parts/timeline.h"

namespace {

constexpr int kRate = 44100;
// The show's end, in seconds from the start of the track: its frames at one tick each (as
// morva-render logs them at 100 frames a second).
constexpr double kShowEnd = parts::kShowFramesAt100 / 100.0;

struct Decoded {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    int bitrate = 0;
    std::vector<float> samples;  // interleaved, full scale 1.0
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    double Seconds() const { return double(Frames()) / double(kRate); }
};

Decoded DecodeMp3(const std::string& path) {
    Decoded out;
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return out;
    // As the show decodes it: every frame from the first, nothing skipped at either end.
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK ||
        mpg123_getformat(handle, &out.rate, &out.channels, &out.encoding) != MPG123_OK) {
        mpg123_delete(handle);
        return out;
    }
    mpg123_frameinfo info{};
    if (mpg123_info(handle, &info) == MPG123_OK) out.bitrate = info.bitrate;
    std::vector<unsigned char> buffer(65536);
    for (;;) {
        size_t done = 0;
        int status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer.data());
        for (size_t i = 0; i < done / 2; ++i) out.samples.push_back(float(pcm[i]) / 32768.0f);
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return out;
}

class BuiltSoundtrack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { track_ = new Decoded(DecodeMp3(std::string(MORVA_DATA_DIR) + "/morva.mp3")); }
    static void TearDownTestSuite() {
        delete track_;
        track_ = nullptr;
    }
    // Integrated loudness of the stretch [from, to) seconds.
    static double Loudness(double from, double to) {
        const size_t begin = size_t(from * kRate), end = std::min(track_->Frames(), size_t(to * kRate));
        return synth::IntegratedLoudness(track_->samples.data() + 2 * begin, end - begin, 2, kRate);
    }
    static Decoded* track_;
};
Decoded* BuiltSoundtrack::track_ = nullptr;

TEST_F(BuiltSoundtrack, IsStereo16BitAt44100HzAnd192KbpsOrBetter) {
    EXPECT_EQ(track_->rate, 44100);
    EXPECT_EQ(track_->channels, 2);
    EXPECT_EQ(track_->encoding, MPG123_ENC_SIGNED_16);
    EXPECT_GE(track_->bitrate, 192);
}

TEST_F(BuiltSoundtrack, CoversTheWholeShow) {
    // The three parts at 100 Hz, each starting a little late, and the chord dying away after.
    EXPECT_GE(track_->Seconds(), 149.0);
    EXPECT_LE(track_->Seconds(), 156.0);
}

TEST_F(BuiltSoundtrack, PeaksStayBelowFullScaleWithoutDcOffset) {
    ASSERT_EQ(track_->channels, 2);
    float peak = 0;
    double sum[2] = {0, 0};
    for (size_t i = 0; i < track_->samples.size(); ++i) {
        peak = std::max(peak, std::fabs(track_->samples[i]));
        sum[i % 2] += track_->samples[i];
    }
    EXPECT_LT(peak, 0.97f);  // no clipped samples, a margin for decoders that overshoot
    EXPECT_GT(peak, 0.5f);   // and not timid either
    for (double s : sum) EXPECT_LT(std::fabs(s / double(track_->Frames())), 0.001);
}

TEST_F(BuiltSoundtrack, IntegratedLoudnessIsNearMinus14Lufs) {
    ASSERT_EQ(track_->channels, 2);
    double lufs = Loudness(0, track_->Seconds());
    EXPECT_GT(lufs, -15.5);
    EXPECT_LT(lufs, -12.5);
}

// Level in dBFS of the stretch [from, to) seconds: its RMS, or its largest sample.
double RmsDb(const Decoded& track, double from, double to) {
    double power = 0;
    const size_t begin = 2 * size_t(from * kRate), end = std::min(track.samples.size(), 2 * size_t(to * kRate));
    for (size_t i = begin; i < end; ++i) power += double(track.samples[i]) * track.samples[i];
    return 10.0 * std::log10(power / double(std::max<size_t>(1, end - begin)) + 1e-20);
}
double PeakDb(const Decoded& track, double from, double to) {
    float peak = 0;
    const size_t begin = 2 * size_t(from * kRate), end = std::min(track.samples.size(), 2 * size_t(to * kRate));
    for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::fabs(track.samples[i]));
    return 20.0 * std::log10(peak + 1e-9);
}

// Every second of the show sounds, up to the last two, in which the final chord rings out.
TEST_F(BuiltSoundtrack, NoSecondIsSilent) {
    ASSERT_EQ(track_->channels, 2);
    for (int second = 0; second + 1 <= kShowEnd - 2.0; ++second) {
        EXPECT_GT(RmsDb(*track_, second, second + 1), -55.0) << "second " << second;
    }
}

// The final chord is struck loud as the pictures fade to black (145.6 s) and dies away on its own:
// its level falls from one half second to the next, and the last 0.3 s of the show, with the tenth
// of a second after it, are below -55 dBFS, so the show's end cuts nothing that can be heard.
TEST_F(BuiltSoundtrack, TheLastChordDiesAwayBeforeTheShowEnds) {
    ASSERT_EQ(track_->channels, 2);
    EXPECT_GT(RmsDb(*track_, 145.7, 146.2), -30.0);
    for (double from = 146.2; from + 1.0 <= kShowEnd; from += 0.5) {
        EXPECT_LT(RmsDb(*track_, from + 0.5, from + 1.0), RmsDb(*track_, from, from + 0.5) - 3.0) << from << " s";
    }
    EXPECT_LT(PeakDb(*track_, kShowEnd - 0.3, kShowEnd + 0.1), -55.0);
}

// Score times are heard times: the first note of the score starts at 0.05 s, and the decoder, which
// plays every frame from the first, gives nothing but silence before it and sound right after it
// (a track that carried the encoder's delay of 1105 samples would start 25 ms late).
TEST_F(BuiltSoundtrack, FirstNoteIsHeardAtItsScoreTime) {
    ASSERT_EQ(track_->channels, 2);
    size_t first = 0;
    while (first < track_->samples.size() && track_->samples[first] == 0.0f) ++first;
    const double heard = double(first / 2) / kRate;
    EXPECT_GT(heard, 0.05 - 0.004);
    EXPECT_LT(heard, 0.05 + 0.004);
}

TEST_F(BuiltSoundtrack, EnergyFollowsTheShow) {
    ASSERT_EQ(track_->channels, 2);
    // Seconds of the show: opening pads before the ripples, title theme, the 3D flight after its
    // inverted flash, and the thanks part before its fade to black.
    const double opening = Loudness(0.5, 9.0);
    const double title = Loudness(28.0, 34.0);
    const double flight = Loudness(80.0, 115.0);
    const double thanks = Loudness(121.0, 144.0);
    EXPECT_LT(opening, title - 4.0);
    EXPECT_LT(title, flight);
    EXPECT_LT(thanks, flight - 4.0);
    EXPECT_LT(opening, flight - 6.0);
}

TEST_F(BuiltSoundtrack, TheInvertedFlashLandsOnAnAccent) {
    ASSERT_EQ(track_->channels, 2);
    // The flash shows 4.55 s into the flight (about 76.0 s into the track): the beat before it is
    // a roll, the moment itself a hit louder than the bar of drive around it.
    const double hit = Loudness(75.95, 76.45);
    const double before = Loudness(74.0, 75.0);
    EXPECT_GT(hit, before + 1.0);
    EXPECT_GT(PeakDb(*track_, 75.95, 76.15), PeakDb(*track_, 74.0, 75.0) - 1.0);
}

// The loudness meter against reference signals: stereo sines of 1 kHz read their level in dBFS,
// a tone on one channel reads 3 dB less, gating drops quiet stretches, and silence stays at -70.
TEST(IntegratedLoudness, ReferenceSignals) {
    struct Segment {
        double seconds, dbfs;
        bool bothChannels;
    };
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double expected;
    } cases[] = {
        {"stereo sine at -23 dBFS", {{4, -23, true}}, -23.0},
        {"stereo sine at -33 dBFS", {{4, -33, true}}, -33.0},
        {"left-only sine at -20 dBFS", {{4, -20, false}}, -23.01},
        {"quiet ends gated away", {{2, -36, true}, {20, -23, true}, {2, -36, true}}, -23.0},
        {"close levels averaged", {{3, -26, true}, {3, -20, true}, {3, -26, true}}, -23.0},
        {"silence", {{4, -200, true}}, -70.0},
    };
    for (const Case& c : cases) {
        std::vector<float> samples;
        double phase = 0;
        for (const Segment& s : c.segments) {
            const double amplitude = std::pow(10.0, s.dbfs / 20.0);
            for (size_t i = 0; i < size_t(s.seconds * 48000); ++i) {
                const float v = float(amplitude * std::sin(phase));
                phase += 2.0 * 3.14159265358979323846 * 1000.0 / 48000.0;
                samples.push_back(v);
                samples.push_back(s.bothChannels ? v : 0.0f);
            }
        }
        const double lufs = synth::IntegratedLoudness(samples.data(), samples.size() / 2, 2, 48000);
        if (c.expected <= -70.0) {
            EXPECT_LE(lufs, -70.0) << c.name;
        } else {
            EXPECT_NEAR(lufs, c.expected, 0.1) << c.name;
        }
    }
}

TEST(IntegratedLoudness, KWeightingFavoursPresenceOverBass) {
    // The same level reads about +0.7 dB at 1 kHz, +4 dB at 8 kHz, and well down at 30 Hz.
    struct Case {
        double hz, low, high;
    } cases[] = {{1000, -0.1, 0.3}, {8000, 3.2, 4.4}, {30, -20.0, -2.0}};
    for (const Case& c : cases) {
        std::vector<float> samples(2 * 4 * kRate);
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const double phase = 2.0 * 3.14159265358979323846 * c.hz * double(i) / kRate;
            samples[2 * i] = samples[2 * i + 1] = float(0.1 * std::sin(phase));
        }
        const double relative = synth::IntegratedLoudness(samples.data(), samples.size() / 2, 2, kRate) + 20.0;
        EXPECT_GT(relative, c.low) << c.hz << " Hz";
        EXPECT_LT(relative, c.high) << c.hz << " Hz";
    }
}

}  // namespace
