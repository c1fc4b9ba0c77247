// The show under MORVA_SIMD and MORVA_WARP: the same frames, byte for byte, at every level this
// machine has and by every way of reading the warp's texels, and a clear refusal of unknown names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/show_data.h"
#include "fx/simd_level.h"
#include "fx/warp.h"
#include "support/subprocess.h"

namespace {

// Frames at 4 a second over the whole show (595 of them): every sixth is
// written, which samples each part's effects at many of their strengths.
constexpr int kFrames = 595, kEvery = 6;

std::string SampledFrames() {
    std::string ranges;
    for (int frame = 0; frame < kFrames; frame += kEvery) {
        ranges += (ranges.empty() ? "" : ",") + std::to_string(frame) + ":" + std::to_string(frame);
    }
    return ranges;
}

TEST(ShowAtEachSimdLevel, TheShowsFramesAreTheSameBytesAtEveryLevel) {
    testsupport::TempFolder folder;
    const std::vector<fx::SimdLevel> levels = fx::SimdLevels();
    const std::string ranges = SampledFrames();
    for (const fx::SimdLevel& level : levels) {
        const std::string frames = folder / level.name;
        testsupport::ChildResult result =
            testsupport::RunProgram({e2e::kRender, "--fps", "4", "--quiet", "--frames", frames, "--range", ranges},
                                    e2e::kDataDir, {{"MORVA_SIMD", level.name}});
        ASSERT_EQ(result.status, 0) << level.name << ": " << result.err;
        ASSERT_EQ(result.err, "") << level.name;
    }
    for (int frame = 0; frame < kFrames; frame += kEvery) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
        const std::string best = testsupport::ReadText(folder / levels.front().name + name);
        ASSERT_FALSE(best.empty()) << name;
        for (size_t i = 1; i < levels.size(); ++i) {
            ASSERT_TRUE(testsupport::ReadText(folder / levels[i].name + name) == best)
                << "frame " << frame << " differs at level " << levels[i].name << " from " << levels.front().name;
        }
    }
}

// Two frames of the rippling background early (few ripples) and two late
// (many), each drawn after a run without drawing: each way's are the bytes
// of the way timed fastest.
TEST(ShowAtEachSimdLevel, TheWarpsFramesAreTheSameBytesByEveryWay) {
    testsupport::TempFolder folder;
    struct Moment {
        const char *start, *end;
        int frame;  // the first, at 100 frames a second
    } moments[] = {{"12", "12.02", 1200}, {"60", "60.02", 6000}};
    std::vector<std::string> ways = fx::WarpWays();
    ways.insert(ways.begin(), "");  // the timed choice
    for (size_t i = 0; i < ways.size(); ++i) {
        for (const Moment& m : moments) {
            testsupport::ChildResult result =
                testsupport::RunProgram({e2e::kRender, "--fps", "100", "--quiet", "--start", m.start, "--end", m.end,
                                         "--frames", folder / ("way" + std::to_string(i))},
                                        e2e::kDataDir, {{"MORVA_WARP", ways[i]}});
            ASSERT_EQ(result.status, 0) << ways[i] << ": " << result.err;
            ASSERT_EQ(result.err, "") << ways[i];
        }
    }
    for (const Moment& m : moments) {
        for (int frame = m.frame; frame < m.frame + 2; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
            const std::string timed = testsupport::ReadText(folder / "way0" + name);
            ASSERT_FALSE(timed.empty()) << name;
            for (size_t i = 1; i < ways.size(); ++i) {
                ASSERT_TRUE(testsupport::ReadText(folder / ("way" + std::to_string(i)) + name) == timed)
                    << "frame " << frame << " differs by way " << ways[i] << " from the timed choice";
            }
        }
    }
}

TEST(ShowAtEachSimdLevel, AnUnknownLevelOrWayEndsTheProgramsWithTheNamesThereAre) {
    testsupport::TempFolder folder;
    struct Program {
        std::string program;
        std::string prefix;
    } programs[] = {{e2e::kRender, "morva-render: "}, {e2e::kMorva, "morva: "}};
    struct Setting {
        std::string variable, value, message, listed;
    } settings[] = {
        {"MORVA_SIMD", "mmx", "MORVA_SIMD=mmx is not a level of this build; the levels are ", "scalar"},
        {"MORVA_WARP", "fastest", "MORVA_WARP=fastest is not a way of reading the warp's texels; the ways are ",
         "pairs"},
    };
    for (const Program& p : programs) {
        for (const Setting& s : settings) {
            testsupport::ChildResult result =
                testsupport::RunProgram({p.program}, folder.path(), {{s.variable, s.value}});
            EXPECT_EQ(result.status, 2) << p.program << " " << s.variable;
            EXPECT_EQ(result.err.rfind(p.prefix + s.message, 0), 0u) << result.err;
            EXPECT_NE(result.err.find(s.listed), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "") << p.program;
        }
    }
}

}  // namespace
