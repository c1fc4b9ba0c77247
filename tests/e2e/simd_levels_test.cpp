// The show under MORVA_SIMD: the same frames, byte for byte, at every level this machine has,
// and a clear refusal of a level the build does not have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/show_data.h"
#include "fx/simd_level.h"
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

TEST(ShowAtEachSimdLevel, AnUnknownLevelEndsTheProgramsWithTheLevelsThereAre) {
    testsupport::TempFolder folder;
    struct Case {
        std::string program;
        std::string prefix;
    } cases[] = {{e2e::kRender, "morva-render: "}, {e2e::kMorva, "morva: "}};
    for (const Case& c : cases) {
        testsupport::ChildResult result = testsupport::RunProgram({c.program}, folder.path(), {{"MORVA_SIMD", "mmx"}});
        EXPECT_EQ(result.status, 2) << c.program;
        EXPECT_EQ(result.err.rfind(c.prefix + "MORVA_SIMD=mmx is not a level of this build; the levels are ", 0), 0u)
            << result.err;
        EXPECT_NE(result.err.find("scalar"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.program;
    }
}

}  // namespace
