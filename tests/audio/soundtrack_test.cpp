// The soundtrack's frame pump, its decoding into blocks, and the sound system's failures.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/sound_service.h"
#include "audio/soundtrack.h"
#include "audio/virtual_clock.h"
#include "common/archive_pack.h"
#include "common/mp3_encode.h"
#include "core/errors.h"
#include "core/system.h"
#include "show/platform.h"
#include "support/subprocess.h"

namespace {

using testsupport::RunInChild;
using testsupport::TempFolder;

// Counts the pump steps that go through ProbeStep. StartVirtualSound zeroes it after its own clock
// advance, so a test counts only the steps caused by the call it makes.
int pumpSteps = 0;
// One frame of the show, as far as the pump sees it: the virtual clock moves on.
void ProbeStep() {
    ++pumpSteps;
    // Advancing the virtual clock is what plays bytes away. Without it, a pump waiting for the
    // queue to shrink would never finish.
    audio::AdvanceVirtualClock();
}

// Keeps a copy of every block the platform was handed, so sizes and contents can be checked after
// the sender has reused its buffer.
std::vector<std::vector<uint8_t>> fedBlocks;
void RecordBlock(const void* data, uint32_t bytes, uint64_t) {
    const auto* p = static_cast<const uint8_t*>(data);
    fedBlocks.emplace_back(p, p + bytes);
}

// The sound started on a virtual clock; frame 0 begun, so each further step
// drains 176400 / framesPerSecond bytes.
void StartVirtualSound(int32_t framesPerSecond) {
    // True readies the CleanupStack without SystemStart, so SoundStart can run in the test process
    // itself. StopSound puts the stack back to the not-started state.
    core::ResetCleanupStackForTest(true);
    show::UseVirtualPlatform(framesPerSecond, RecordBlock);
    // Routes the pump's frame step through ProbeStep so that each step is counted.
    audio::PumpStep = ProbeStep;
    audio::SoundStart();
    audio::AdvanceVirtualClock();
    // Cleared after the advance above, so that advance is not counted as a step.
    pumpSteps = 0;
    fedBlocks.clear();
}

void StopSound() {
    audio::SoundStop();
    core::ResetCleanupStackForTest(false);
}

// The pump keeps running frames only while strictly more than its threshold is queued.
TEST(FramePump, ThresholdsAreStrict) {
    struct Case {
        uint32_t fed;
        bool drain;  // DrainOutput after the feed, instead of counting PlayBlock's steps
        // Pump steps expected. At 4 bytes a step, a PlayBlock of 20008 steps twice (20008 to 20004
        // to 20000) and stops there, because 20000 is not more than its threshold.
        int steps;
    } cases[] = {
        {16384, false, 0},    {20000, false, 0}, {20004, false, 1}, {20008, false, 2},
        {36384, false, 4096}, {128, true, 0},    {132, true, 1},    {1000, true, 218},
    };
    // Sized for the largest case: 36384 bytes take (36384 - 20000) / 4 = 4096 steps.
    std::vector<uint8_t> silence(36384);
    for (const Case& c : cases) {
        StartVirtualSound(44100);  // 4 bytes a step
        audio::PlayBlock(silence.data(), c.fed);
        // The drain cases feed at most 1000 bytes, which is under PlayBlock's own threshold, so
        // only DrainOutput may step. With 1000 bytes fed, draining down to 128 takes (1000 - 128)
        // / 4 = 218 steps.
        if (c.drain) {
            EXPECT_EQ(pumpSteps, 0);
            audio::DrainOutput();
        }
        EXPECT_EQ(pumpSteps, c.steps) << c.fed << (c.drain ? " drained" : " played");
        StopSound();
    }
}

// floor(n x 100 / fps) ticks before the n-th step, and 4 x floor(n x 44100 / fps)
// bytes of play time.
TEST(VirtualClock, TicksAndDrainFollowTheFrameCount) {
    // Static so that the lambda handed to SetTimerCallbacks can use it without a capture.
    static int ticks = 0;
    for (int32_t fps : {1, 7, 60, 100, 1000}) {
        core::ResetCleanupStackForTest(true);
        show::UseVirtualPlatform(fps, nullptr);
        audio::SoundStart();
        ticks = 0;
        audio::SetTimerCallbacks(100000, false, [] { ++ticks; });
        // 1 MiB. At 1 frame a second it is used up by the sixth frame (4 x 6 x 44100 = 1058400
        // bytes), which is why the check below clamps at zero.
        std::vector<uint8_t> block(1 << 20);
        audio::FeedStream(1, block.data(), uint32_t(block.size()), false);
        for (int64_t n = 0; n < 400; ++n) {
            audio::AdvanceVirtualClock();
            // Integer division floors. At 7 frames a second, frame 10 expects 1000 / 7 = 142 ticks
            // and 4 x (441000 / 7) = 252000 bytes played.
            ASSERT_EQ(ticks, n * 100 / fps) << "fps " << fps << " frame " << n;
            int64_t played = 4 * (n * 44100 / fps);
            ASSERT_EQ(audio::StreamBuffered(1), uint32_t(std::max<int64_t>(0, int64_t(block.size()) - played)))
                << "fps " << fps << " frame " << n;
        }
        StopSound();
    }
}

// An interleaved 16-bit sine of amplitude 8000. Its step per frame grows by 0.03 with each
// channel, so the two channels of a stereo tone differ.
std::vector<int16_t> Tone(int frames, int channels) {
    std::vector<int16_t> pcm(size_t(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            pcm[size_t(i) * channels + c] = int16_t(8000 * std::sin(i * (0.05 + 0.03 * c)));
        }
    }
    return pcm;
}

// The first count MPEG-1 layer III frames of an MP3 stream.
std::vector<uint8_t> FirstFrames(const std::vector<uint8_t>& mp3, int count) {
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    size_t at = 0;
    // Walks the frame headers. The high nibble of header byte 2 picks the bitrate and bit 1 is the
    // padding flag. The length assumes 44100 Hz, so at 128 kbps a frame is 144 x 128000 / 44100 =
    // 417 bytes, or 418 when padded.
    for (int frame = 0; frame < count && at + 4 <= mp3.size(); ++frame) {
        // 0xFF is the first sync byte of a frame header; any other value means the walk has lost
        // step.
        EXPECT_EQ(mp3[at], 0xFF);
        int kbps = kKbps[mp3[at + 2] >> 4];
        int padding = (mp3[at + 2] >> 1) & 1;
        at += size_t(144 * kbps * 1000 / 44100 + padding);
    }
    // The end is clamped, so a stream shorter than count frames is returned whole.
    return {mp3.begin(), mp3.begin() + std::min(at, mp3.size())};
}

uint32_t TotalBytes() {
    uint32_t total = 0;
    for (const auto& block : fedBlocks) total += uint32_t(block.size());
    return total;
}

TEST(PlaySoundtrack, HandsOverFullBlocksThenTheRest) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::vector<uint8_t> mp3;
        uint32_t decodedBytes;  // 1152 samples a frame, 4 bytes a sample frame
    } cases[] = {
        {"shorter than one block", FirstFrames(toolkit::EncodeMp3(Tone(44100, 2), 2, 44100, 128), 3), 3 * 1152 * 4},
        {"exactly nine blocks", FirstFrames(toolkit::EncodeMp3(Tone(88200, 2), 2, 44100, 128), 32), 32 * 1152 * 4},
        {"a partial last block", FirstFrames(toolkit::EncodeMp3(Tone(88200, 2), 2, 44100, 128), 40), 40 * 1152 * 4},
    };
    // Each frame decodes to 1152 x 4 = 4608 bytes. 3 frames give 13824 bytes, under one 16384-byte
    // block. 32 frames give 147456, exactly nine blocks. 40 frames give 184320: eleven full blocks
    // and 4096 bytes left over.
    for (const Case& c : cases) {
        toolkit::WriteFile(folder / "track.mp3", c.mp3);
        // At 100 frames a second, each pump step plays 1764 bytes away.
        StartVirtualSound(100);
        audio::PlaySoundtrack((folder / "track.mp3").c_str());
        ASSERT_FALSE(fedBlocks.empty()) << c.what;
        EXPECT_EQ(TotalBytes(), c.decodedBytes) << c.what;
        for (size_t i = 0; i + 1 < fedBlocks.size(); ++i) EXPECT_EQ(fedBlocks[i].size(), 16384u) << c.what;
        // A decoded size that divides evenly, as 147456 does, ends on a full block rather than an
        // empty one.
        EXPECT_EQ(fedBlocks.back().size(), c.decodedBytes % 16384 ? c.decodedBytes % 16384 : 16384) << c.what;
        // Played out down to 128 bytes.
        EXPECT_LE(audio::StreamBuffered(1), 128u) << c.what;
        StopSound();
    }
}

TEST(PlaySoundtrack, MonoIsPlayedOnBothChannels) {
    TempFolder folder;
    toolkit::WriteFile(folder / "mono.mp3", toolkit::EncodeMp3(Tone(30000, 1), 1, 44100, 96));
    StartVirtualSound(60);
    audio::PlaySoundtrack((folder / "mono.mp3").c_str());
    ASSERT_GT(TotalBytes(), 30000u * 4);
    bool heard = false;
    for (const auto& block : fedBlocks) {
        for (size_t i = 0; i + 4 <= block.size(); i += 4) {
            // The left and right 16-bit samples of each 4-byte sample frame must match byte for
            // byte.
            ASSERT_EQ(block[i], block[i + 2]);
            ASSERT_EQ(block[i + 1], block[i + 3]);
            // Without this check, a track decoded to silence would pass the channel checks
            // trivially.
            heard = heard || block[i] || block[i + 1];
        }
    }
    EXPECT_TRUE(heard);
    StopSound();
}

TEST(PlaySoundtrack, MissingFileEndsWithStatusOne) {
    TempFolder folder;
    // Runs in a child because the missing file ends the program with status 1. The stderr message
    // is the path followed by the system's error text.
    auto result = RunInChild([&] {
        StartVirtualSound(60);
        audio::PlaySoundtrack((folder / "absent.mp3").c_str());
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, folder / "absent.mp3" + ": No such file or directory\n");
    EXPECT_EQ(result.out, "");
}

TEST(SoundFatal, PrintsTheSoundSystemsMessagesAndEndsWith255) {
    struct Case {
        const char* what;
        void (*failure)();
        const char* printed;
    } cases[] = {
        {"a failing step, the close working",
         [] {
             // Background play is never started here, so OpenChannels fails while the close that
             // follows still works.
             audio::SoundServiceStartup();
             audio::SoundServiceInit();
             audio::OpenChannels(1);
         },
         "\nMIDAS error: Background play not running\n"},
        {"the close failing too",
         [] {
             audio::SoundServiceStartup();
             // Stopping with nothing initialised makes this step fail and the close fail as well,
             // so a second, panic line follows.
             audio::StopBackgroundPlay();
         },
         "\nMIDAS error: Background play not running\n\nBIG PANIC! MIDASclose Failed: Sound system not "
         "initialised\n"},
    };
    for (const Case& c : cases) {
        auto result = RunInChild([&] {
            core::SystemStart();
            show::UseVirtualPlatform(60, nullptr);
            c.failure();
            // Each printed message starts on a new line. The status is 255 whether or not the
            // close worked.
            audio::SoundFatal();
        });
        EXPECT_EQ(result.status, 255) << c.what;
        EXPECT_EQ(result.out, c.printed) << c.what;
    }
}

TEST(SoundFatal, FailureInsideTheExitPathStillEndsWith255) {
    auto result = RunInChild([] {
        core::SystemStart();
        show::UseVirtualPlatform(60, nullptr);
        audio::SoundStart();
        audio::StopBackgroundPlay();  // SoundStop will fail at the end
        // The failure inside the ending turns the requested status 0 into 255, and the MIDAS
        // message is the only thing on stdout.
        core::EndProgram(0);
    });
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "\nMIDAS error: Background play not running\n");
}

// Real time: the device's queue (SDL's dummy driver) or, with no device, the
// silent stream plays the bytes away, and the timer thread ticks until closed.
TEST(RealTimeSound, StreamDrainsAndTimerTicksUntilClosed) {
    // The unknown driver name leaves SDL without a device, which runs the same test through the
    // silent stream.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        auto result = RunInChild([driver] {
            // Set before any sound start-up, so the driver choice sees it.
            setenv("SDL_AUDIODRIVER", driver, 1);
            show::UseRealTimePlatform();
            core::SystemStart();
            audio::SoundStart();
            // Atomic because the timer thread increments it while this thread reads it. Static so
            // the lambda needs no capture.
            static std::atomic<int> ticks{0};
            audio::SetTimerCallbacks(100000, false, [] { ticks.fetch_add(1); });
            std::vector<uint8_t> block(8820);  // 50 ms
            audio::FeedStream(1, block.data(), uint32_t(block.size()), false);
            // Some bytes may already have played, so only a count above what was fed is a failure.
            std::printf("queued %s\n", audio::StreamBuffered(1) <= 8820 ? "ok" : "too much");
            // The deadline turns a stream that never drains, or a timer that never ticks, into a
            // failed check instead of a hung test.
            auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while ((audio::StreamBuffered(1) > 0 || ticks.load() < 3) && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::printf("drained %d, ticked %d\n", audio::StreamBuffered(1) == 0, ticks.load() >= 3);
            audio::SoundStop();
            int after = ticks.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A count that has not changed 50 ms after SoundStop shows that the timer thread has
            // stopped.
            std::printf("stopped %d\n", ticks.load() == after);
        });
        EXPECT_EQ(result.out, "queued ok\ndrained 1, ticked 1\nstopped 1\n") << driver << result.err;
        EXPECT_EQ(result.status, 0) << driver;
    }
}

}  // namespace
