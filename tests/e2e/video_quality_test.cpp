// The picture of morva-render --video: its frames decoded again look like the frames the show drew.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <string>

#include "e2e/show_data.h"
#include "support/subprocess.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempFolder;

// Through the opening's pictures and ripples into the 3D scene, at 10 frames a second.
constexpr int kFrames = 760;
const int kChecked[] = {100, 300, 500, 700, 720, 740, 759};

TEST(VideoQuality, DecodedFramesMatchTheDrawnFrames) {
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    TempFolder out;
    std::string ranges, select;
    for (int frame : kChecked) {
        ranges += (ranges.empty() ? "" : ",") + std::to_string(frame) + ":" + std::to_string(frame);
        // The comma is escaped: unescaped, it would end the filter.
        select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(frame) + ")";
    }
    auto drawn = RunProgram({e2e::kRender, "--fps", "10", "--limit", std::to_string(kFrames), "--quiet", "--frames",
                             out / "drawn", "--range", ranges},
                            e2e::kDataDir);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    auto video = RunProgram(
        {e2e::kRender, "--fps", "10", "--limit", std::to_string(kFrames), "--quiet", "--video", out / "show.mp4"},
        e2e::kDataDir);
    ASSERT_EQ(video.status, 0) << video.err;
    std::filesystem::create_directory(out / "decoded");
    auto decoded = RunProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", out / "show.mp4", "-vf", "select=" + select,
                               "-vsync", "0", out / "decoded/%02d.png"},
                              "/");
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    auto files = std::filesystem::directory_iterator(out / "decoded");
    ASSERT_EQ(std::distance(begin(files), end(files)), std::ssize(kChecked)) << "one decoded frame per drawn frame";

    // Mean SSIM over the checked frames, both sides in the video's 4:2:0 colours.
    auto compared = RunProgram({"/usr/bin/ffmpeg", "-hide_banner", "-framerate", "1", "-i", out / "decoded/%02d.png",
                                "-framerate", "1", "-pattern_type", "glob", "-i", out / "drawn/*.png", "-lavfi",
                                "[0:v]format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]ssim", "-f", "null", "-"},
                               "/");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(compared.err, match, std::regex("SSIM Y:.* All:([0-9.]+)"))) << compared.err;
    EXPECT_GE(std::stod(match[1]), 0.98) << compared.err;
}

}  // namespace
