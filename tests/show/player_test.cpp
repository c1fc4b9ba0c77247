// The player in real time, on the timer thread with SDL's dummy video and sound: pause holds ticks and sound, each key
// lands where it says, and a hundred jumps leave memory, files, threads and the CleanupStack as they were.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/soundtrack.h"
#include "core/system.h"
#include "parts/show_fixture.h"
#include "show/loop.h"
#include "show/platform.h"
#include "show/player.h"
#include "show/seek.h"
#include "show/startup.h"
#include "support/subprocess.h"
#include "video/keyboard.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kBytesPerTick = 1764;
// The sound output's block of 2048 frames, in whole ticks and the part of one.
constexpr int64_t kDeviceBlockTicks = 5;

size_t EntriesIn(const char* folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// What a show that plays on holds: open files, threads, handlers, heap bytes.
struct Holdings {
    size_t files = EntriesIn("/proc/self/fd");
    size_t threads = EntriesIn("/proc/self/task");
    int handlers = core::CleanupDepth();
    size_t heap = mallinfo2().uordblks;
};

// The show's loop steps run a script: each stage is called before a step
// until it says it is done, then the next one starts.
struct Stage {
    std::function<bool(double secondsInStage)> run;
};
std::vector<Stage> script;
size_t stage = 0;
Clock::time_point stageStart;

void RunScript() {
    if (stage >= script.size()) return;
    double seconds = std::chrono::duration<double>(Clock::now() - stageStart).count();
    if (script[stage].run(seconds)) {
        ++stage;
        stageStart = Clock::now();
    }
}

int32_t Ticks() { return show::ShowTicks.load(); }
int64_t SoundTicks() { return int64_t(audio::SoundtrackPosition() / kBytesPerTick); }

void Say(const char* format, int64_t a, int64_t b) {
    std::printf(format, static_cast<long long>(a), static_cast<long long>(b));
    std::fflush(stdout);
}

// Starts the show in a child with the script; what the script says goes to
// standard output before the exit text.
testsupport::ChildResult PlayScript(const std::vector<Stage>& stages) {
    return testsupport::RunInChild([&] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (chdir(MORVA_DATA_DIR) != 0) return;
        testing_show::ReturnToTheShowsFirstState();
        script = stages;
        script.push_back({[](double) {
            video::PushKey(video::kEscape);
            return true;
        }});
        stageStart = Clock::now();
        show::UseRealTimePlatform();
        show::LoopHooks hooks;
        hooks.stepStarting = RunScript;
        show::SetLoopHooks(hooks);
        show::RunShow();
    });
}

Stage Wait(double seconds) {
    return {[seconds](double s) { return s >= seconds; }};
}

Stage Press(int key) {
    return {[key](double) {
        video::PushKey(key);
        return true;
    }};
}

// Lines the script printed, before the exit text.
std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) break;
        std::string line = out.substr(start, end - start);
        if (line.rfind("check ", 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// While paused the ticks and the sound played stand still; after resuming
// both go on, together.
TEST(Player, PauseHoldsTicksAndSoundTogether) {
    static int32_t ticksPaused, ticksResumed;
    static int64_t soundPaused, soundResumed;
    auto result = PlayScript({
        Wait(1.0),
        Press(' '),
        Wait(0.1),
        {[](double) {
            ticksPaused = Ticks();
            soundPaused = SoundTicks();
            return true;
        }},
        Wait(0.6),
        {[](double) {
            Say("check paused ticks moved %lld, sound moved %lld\n", Ticks() - ticksPaused, SoundTicks() - soundPaused);
            return true;
        }},
        Press(' '),
        {[](double) {
            ticksResumed = Ticks();
            soundResumed = SoundTicks();
            return true;
        }},
        Wait(1.5),
        {[](double) {
            int64_t ticks = Ticks() - ticksResumed, sound = SoundTicks() - soundResumed;
            Say("check resumed ticks moved %lld, sound moved %lld\n", ticks, sound);
            return true;
        }},
    });
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0], "check paused ticks moved 0, sound moved 0");
    long long ticks = 0, sound = 0;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "check resumed ticks moved %lld, sound moved %lld", &ticks, &sound), 2);
    EXPECT_GE(ticks, 75);
    // The sound output plays in blocks of tens of milliseconds, and a busy
    // machine wakes its thread late: a quarter of a second is allowed.
    EXPECT_NEAR(double(sound), double(ticks), 25.0);
}

// After each key the show stands on the tick it names (one more if the timer
// went on meanwhile), and the sound plays from the same moment, to within the
// block the output takes at once.
TEST(Player, EachKeyLandsOnItsTick) {
    static int32_t target;
    std::vector<Stage> stages = {Wait(0.5)};
    for (int key : std::initializer_list<int>{video::kKeyRight, video::kKeyRight, video::kKeyLeft, video::kKeyPageDown,
                                              video::kKeyPageUp, '3', '2', video::kKeyPageDown, '1', video::kKeyHome}) {
        stages.push_back({[key](double) {
            target = show::JumpTarget(key, Ticks());
            video::PushKey(key);
            return true;
        }});
        stages.push_back({[](double) {
            Say("check landed %lld ticks from the target, sound %lld ticks\n", Ticks() - target, SoundTicks() - target);
            return true;
        }});
        stages.push_back(Wait(0.2));
    }
    auto result = PlayScript(stages);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 10u) << result.out;
    for (const std::string& line : lines) {
        long long ticks = -1, sound = -1;
        ASSERT_EQ(
            std::sscanf(line.c_str(), "check landed %lld ticks from the target, sound %lld ticks", &ticks, &sound), 2);
        EXPECT_GE(ticks, 0) << line;
        EXPECT_LE(ticks, 1) << line;
        // The sound counts what the output has taken, and it takes blocks of
        // 2048 frames (4.6 ticks): by the check it may hold one block more.
        EXPECT_GE(sound, 0) << line;
        EXPECT_LE(sound, ticks + kDeviceBlockTicks) << line;
    }
}

// A hundred jumps, each restarting the soundtrack and the timer, leave what
// the show holds as it was.
TEST(Player, HundredJumpsLeaveNothingBehind) {
    static Holdings before;
    std::vector<Stage> stages = {Wait(0.5), {[](double) {
                                     before = Holdings();
                                     return true;
                                 }}};
    for (int i = 0; i < 100; ++i) stages.push_back(Press(i % 2 ? video::kKeyRight : video::kKeyHome));
    stages.push_back(Press(video::kKeyHome));
    stages.push_back(Wait(0.3));
    stages.push_back({[](double) {
        Holdings after;
        Say("check files %lld then %lld\n", int64_t(before.files), int64_t(after.files));
        Say("check threads %lld then %lld\n", int64_t(before.threads), int64_t(after.threads));
        Say("check handlers %lld then %lld\n", before.handlers, after.handlers);
        Say("check heap grew by at most 64 KiB: %lld\n", int64_t(after.heap) - int64_t(before.heap) <= 65536, 0);
        return true;
    }});
    auto result = PlayScript(stages);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 4u) << result.out;
    for (int i = 0; i < 3; ++i) {
        long long a = -1, b = -2;
        ASSERT_EQ(std::sscanf(lines[i].c_str() + lines[i].find_first_of("0123456789"), "%lld then %lld", &a, &b), 2);
        EXPECT_EQ(a, b) << lines[i];
    }
    EXPECT_EQ(lines[3].substr(0, lines[3].find(':') + 3), "check heap grew by at most 64 KiB: 1");
}

}  // namespace
