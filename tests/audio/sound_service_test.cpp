// The sound service's fallback: the silent stream taking over from an output lost mid-show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_backends.h"
#include "audio/sound_service.h"
#include "support/subprocess.h"

namespace {

// An output that plays nothing and reports itself lost when told to.
struct FakeOutput {
    bool gone = false;
    bool held = false;
    uint32_t queued = 0;
    std::vector<std::string> calls;
};
FakeOutput output;

const audio::StreamBackend kFakeOutput = {
    [](std::string&) { return true; },
    [] {},
    [](std::string&) { return true; },
    [] { output.calls.push_back("close"); },
    [](const void*, uint32_t bytes) { output.queued += bytes; },
    [] { return output.queued; },
    [](bool paused) { output.held = paused; },
    [] { output.queued = 0; },
    [](std::string& reason) {
        reason = "the fake device was disconnected";
        return output.gone;
    },
};

// The silent stream takes over with the bytes still queued, paused if the
// show was, and a line on stderr; once only.
TEST(SoundService, LostOutputGivesWayToTheSilentStream) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        auto result = testsupport::RunInChild([paused] {
            audio::UseSoundBackends(kFakeOutput, &audio::kSilentStream, audio::kVirtualClock);
            audio::SoundServiceStartup();
            bool started = audio::SoundServiceInit() && audio::StartBackgroundPlay(100);
            audio::StreamHandle stream = audio::StartStream(audio::kSampleType16BitStereo, audio::kStreamRate, 500);
            std::vector<uint8_t> block(40000);
            audio::FeedStream(stream, block.data(), uint32_t(block.size()), false);
            audio::PauseStream(stream, paused);
            output.gone = true;
            uint32_t first = audio::StreamBuffered(stream);
            std::printf("started %d buffered %u closed %zu\n", started, first, output.calls.size());
            if (paused) {
                // Held: nothing plays away while paused.
                uint32_t later = audio::StreamBuffered(stream);
                std::printf("held %d\n", later == first);
            }
            audio::FeedStream(stream, block.data(), 1000, false);
            std::printf("fed %d\n", audio::StreamBuffered(stream) > 0);
            audio::SoundServiceClose();
        });
        EXPECT_EQ(result.status, 0);
        // Silence drains in real time: a little may have played away already.
        unsigned buffered = 0;
        int started = 0;
        size_t closed = 0;
        ASSERT_EQ(std::sscanf(result.out.c_str(), "started %d buffered %u closed %zu", &started, &buffered, &closed), 3)
            << result.out;
        EXPECT_EQ(started, 1);
        EXPECT_LE(buffered, 40000u);
        EXPECT_GT(buffered, 40000u - 8820u);  // less than 50 ms played
        EXPECT_EQ(closed, 1u);
        if (paused) {
            EXPECT_NE(result.out.find("held 1"), std::string::npos) << result.out;
        }
        EXPECT_NE(result.out.find("fed 1"), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "morva: sound output lost (the fake device was disconnected); the show runs silent\n");
    }
}

}  // namespace
