// Bringing the show to a moment: after a jump in any order, the picture is the one a whole run draws there, byte for
// byte; the keys' jump targets; the time a person types.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/png_write.h"
#include "core/screen.h"
#include "core/timeline.h"
#include "e2e/show_data.h"
#include "parts/runtime.h"
#include "show/player.h"
#include "show/seek.h"
#include "show/show_time.h"
#include "support/subprocess.h"
#include "video/keyboard.h"

namespace {

using testsupport::TempFolder;

std::string FrameFile(const std::string& folder, int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
    return folder + name;
}

// Moments in every part, jumped to out of order so that each jump starts from
// a show that has played elsewhere: the opening's first frames, its fade-in,
// the glow, a credit screen's fade-in, the hand-over to the flight and the
// flight's first ticks, the flash, the thanks' first ticks and its fade to
// black. At 100 frames a second frame n of a whole run is drawn after n ticks,
// so a jump to tick n shows frame n - 1 and the next frame drawn is frame n.
TEST(BringShowTo, PictureIsTheWholeRunsFrameWhereverTheShowWas) {
    const int32_t ticks[] = {7603, 300, 11966, 4000, 7146, 14700, 3, 7148, 1500, 11964, 7150, 7603};
    TempFolder out;
    std::string ranges;
    for (int32_t tick : ticks)
        ranges += (ranges.empty() ? "" : ",") + std::to_string(tick - 1) + ":" + std::to_string(tick - 1);
    auto whole = testsupport::RunProgram({e2e::kRender, "--fps", "100", "--quiet", "--frames", out / "frames",
                                          "--range", ranges, "--log", out / "log.csv"},
                                         e2e::kDataDir);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<e2e::LogRow> log = e2e::ReadRenderLog(out / "log.csv");
    std::string folder = out / "frames";
    auto result = testsupport::RunInChild([&] {
        std::vector<Pixel> screen(640 * 480);
        if (chdir(MORVA_DATA_DIR) != 0) return;
        parts::StartRuntime();
        parts::LoadPartAssets();
        core::Screen.pixels = screen.data();
        for (int32_t tick : ticks) {
            show::BringShowTo(tick);
            toolkit::RgbPicture shown = toolkit::PictureFromPixels(screen.data(), 640, 480);
            e2e::RgbImage expected = e2e::DecodePngFile(FrameFile(folder, tick - 1));
            if (shown.rgb != expected.rgb) std::printf("picture differs at tick %d\n", tick);
            const e2e::LogRow& next = log[size_t(tick)];
            if (core::PartIndex.load() != next.part || core::TickCount.load() != next.tick) {
                std::printf("tick %d: part %d tick %d, the whole run has part %d tick %d\n", tick,
                            core::PartIndex.load(), core::TickCount.load(), next.part, next.tick);
            }
            if (show::ShowTicks.load() != tick) std::printf("tick %d: ShowTicks %d\n", tick, show::ShowTicks.load());
        }
    });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
}

// The parts begin where a run of one frame per tick calls them first, as in
// the whole run's log.
TEST(BringShowTo, PartStartsAreTheFirstCallsOfOneFramePerTick) {
    EXPECT_EQ(show::PartStartTick(1), 2);
    EXPECT_EQ(show::PartStartTick(2), 2 + parts::kOpeningLength + 2);
    EXPECT_EQ(show::PartStartTick(3), 2 + parts::kOpeningLength + 2 + parts::kMorphSceneLength + 2);
    EXPECT_EQ(show::PartAtTick(0), 1);
    EXPECT_EQ(show::PartAtTick(show::PartStartTick(2) - 1), 1);
    EXPECT_EQ(show::PartAtTick(show::PartStartTick(2)), 2);
    EXPECT_EQ(show::PartAtTick(show::PartStartTick(3)), 3);
}

TEST(PlayerKeys, EachKeyJumpsWhereItSays) {
    const int32_t flight = show::PartStartTick(2), thanks = show::PartStartTick(3);
    const int32_t last = show::kShowLengthTicks - 1;
    struct Case {
        int key;
        int32_t now;
        int32_t target;
    } cases[] = {
        {video::kKeyLeft, 7600, 7100},
        {video::kKeyLeft, 300, 0},
        {video::kKeyRight, 7600, 8100},
        {video::kKeyRight, last - 100, last},
        {video::kKeyPageUp, 9000, 2},
        {video::kKeyPageUp, 500, 2},
        {video::kKeyPageUp, 13000, flight},
        {video::kKeyPageDown, 500, flight},
        {video::kKeyPageDown, 9000, thanks},
        {video::kKeyPageDown, 13000, -1},
        {'1', 13000, 2},
        {'2', 100, flight},
        {'3', 100, thanks},
        {video::kKeyHome, 9000, 0},
        {' ', 9000, -1},
        {'x', 9000, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show::JumpTarget(c.key, c.now), c.target) << "key " << c.key << " at " << c.now;
    }
}

TEST(ShowTime, SecondsOrMinutesAndSeconds) {
    struct Case {
        const char* text;
        int32_t ticks;  // -1: refused
    } cases[] = {
        {"0", 0},      {"76", 7600},       {"75.98", 7598}, {"75.9", 7590}, {"1:16", 7600},      {"1:15.98", 7598},
        {"0:05", 500}, {"2:28.67", 14867}, {"", -1},        {"-1", -1},     {"+1", -1},          {"1.234", -1},
        {"1:6", -1},   {"1:60", -1},       {"1:5.5", -1},   {"1:", -1},     {":30", -1},         {"1:2:03", -1},
        {"7e1", -1},   {" 7", -1},         {"1.", -1},      {".5", -1},     {"99999999999", -1},
    };
    for (const Case& c : cases) {
        int32_t ticks = -2;
        std::string problem;
        bool parsed = show::ParseShowTime(c.text, ticks, problem);
        EXPECT_EQ(parsed, c.ticks >= 0) << c.text;
        if (parsed) {
            EXPECT_EQ(ticks, c.ticks) << c.text;
        } else {
            EXPECT_NE(problem.find("seconds or m:ss"), std::string::npos) << c.text;
        }
    }
}

}  // namespace
