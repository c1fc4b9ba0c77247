// morva-render --start and --end: the frames, log, sound and pictures of a clip are the whole render's over the same
// frames, and bad times are refused before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "e2e/show_data.h"
#include "support/subprocess.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempFolder;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> FrameNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string FrameName(int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    return name;
}

// Start points in every part at 25 frames a second, with the first frame each
// clip writes: the opening's first frames, the glow, a credit screen's
// fade-in, the last frames of the opening and the first of the flight, the
// flash, the thanks' first ticks and its fade to black. Each clip lasts 5
// frames (--end 0.2 s later).
TEST(MorvaRenderClip, FramesFromTheStartAreTheWholeRenders) {
    struct Start {
        const char* start;
        const char* end;
        int64_t firstFrame;
    } starts[] = {
        {"0.04", "0.24", 1},    {"9.6", "9.8", 240},      {"38", "38.2", 950},      {"71.4", "71.6", 1785},
        {"71.6", "71.8", 1790}, {"1:16", "1:16.2", 1900}, {"1:59.8", "2:00", 2995}, {"2:26", "2:26.2", 3650},
    };
    TempFolder out;
    std::string ranges;
    for (const Start& s : starts) {
        ranges += (ranges.empty() ? "" : ",") + std::to_string(s.firstFrame) + ":" + std::to_string(s.firstFrame + 4);
    }
    auto whole = RunProgram({e2e::kRender, "--fps", "25", "--quiet", "--frames", out / "whole", "--range", ranges,
                             "--log", out / "whole.csv"},
                            e2e::kDataDir);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<e2e::LogRow> wholeLog = e2e::ReadRenderLog(out / "whole.csv");
    for (const Start& s : starts) {
        std::string clip = out / (std::string("clip-") + s.start);
        auto result = RunProgram({e2e::kRender, "--fps", "25", "--quiet", "--start", s.start, "--end", s.end,
                                  "--frames", clip, "--log", clip + ".csv"},
                                 e2e::kDataDir);
        ASSERT_EQ(result.status, 0) << s.start << ": " << result.err;
        EXPECT_EQ(result.out, e2e::ExitText()) << s.start;
        std::vector<std::string> expected;
        for (int64_t frame = s.firstFrame; frame < s.firstFrame + 5; ++frame) expected.push_back(FrameName(frame));
        ASSERT_EQ(FrameNames(clip), expected) << s.start;
        for (const std::string& name : expected) {
            EXPECT_EQ(ReadBytes(clip + "/" + name), ReadBytes(out / "whole" + ("/" + name))) << s.start << " " << name;
        }
        // The log covers the clip's frames, numbered and timed as in the whole run.
        std::vector<e2e::LogRow> log = e2e::ReadRenderLog(clip + ".csv");
        ASSERT_EQ(log.size(), 5u) << s.start;
        for (size_t i = 0; i < log.size(); ++i) {
            const e2e::LogRow& row = log[i];
            ASSERT_EQ(row.frame, s.firstFrame + int64_t(i)) << s.start;
            EXPECT_EQ(row.part, wholeLog[row.frame].part) << s.start << " frame " << row.frame;
            EXPECT_EQ(row.tick, wholeLog[row.frame].tick) << s.start << " frame " << row.frame;
        }
    }
}

// A stand-in for ffmpeg that keeps what it is given: the raw frames of the
// picture run and the WAV of the mux run, in the folder $KEEP.
void WriteKeepingEncoder(const TempFolder& folder) {
    std::string script =
        "#!/bin/sh\n"
        "for last; do :; done\n"
        "case \" $* \" in\n"
        "*' pipe:0 '*) cat > \"$KEEP/frames.raw\" ;;\n"
        "*) while [ $# -gt 0 ]; do case \"$1\" in *.wav) cp \"$1\" \"$KEEP/sound.wav\" ;; esac; shift; done ;;\n"
        "esac\n"
        ": > \"$last\"\n";
    toolkit::WriteFile(folder / "ffmpeg", std::vector<uint8_t>(script.begin(), script.end()));
    chmod((folder / "ffmpeg").c_str(), 0755);
}

constexpr size_t kWavHeader = 44;
// The pictures reach the encoder as planar 4:2:0, 1.5 bytes a pixel.
constexpr size_t kFrameBytes = 640 * 480 * 3 / 2;

// At 23 frames a second a frame is not a whole number of samples: the clip's
// sound starts and ends where its first and end frames begin in the whole
// export's sound, floor(n x 44100 / 23) samples in.
TEST(MorvaRenderClip, ClipSoundAndPicturesAreTheWholeExportsSampleForSample) {
    TempFolder tools, whole, clip, out;
    WriteKeepingEncoder(tools);
    std::string path = tools.path() + ":/usr/bin:/bin";
    auto wholeRun = RunProgram({e2e::kRender, "--fps", "23", "--quiet", "--limit", "200", "--video", out / "w.mp4"},
                               e2e::kDataDir, {{"PATH", path}, {"KEEP", whole.path()}});
    ASSERT_EQ(wholeRun.status, 0) << wholeRun.err;
    // Frames 58 up to 155, not included: the first frames that begin at or after 2.5 s and 6.7 s.
    auto clipRun =
        RunProgram({e2e::kRender, "--fps", "23", "--quiet", "--start", "2.5", "--end", "6.7", "--video", out / "c.mp4"},
                   e2e::kDataDir, {{"PATH", path}, {"KEEP", clip.path()}});
    ASSERT_EQ(clipRun.status, 0) << clipRun.err;
    std::vector<uint8_t> wholeSound = ReadBytes(whole / "sound.wav");
    std::vector<uint8_t> clipSound = ReadBytes(clip / "sound.wav");
    auto soundAt = [](int64_t frame) { return kWavHeader + size_t(frame * 44100 / 23) * 4; };
    ASSERT_EQ(clipSound.size(), kWavHeader + soundAt(155) - soundAt(58));
    EXPECT_TRUE(std::equal(clipSound.begin() + kWavHeader, clipSound.end(), wholeSound.begin() + soundAt(58)));
    std::vector<uint8_t> wholeFrames = ReadBytes(whole / "frames.raw");
    std::vector<uint8_t> clipFrames = ReadBytes(clip / "frames.raw");
    ASSERT_EQ(clipFrames.size(), (155 - 58) * kFrameBytes);
    EXPECT_TRUE(std::equal(clipFrames.begin(), clipFrames.end(), wholeFrames.begin() + 58 * kFrameBytes));
}

// Decodes a video's or pictures' frames as RGB, 3 bytes a pixel.
std::string DecodedRgb(const std::vector<std::string>& input) {
    std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-v", "error"};
    argv.insert(argv.end(), input.begin(), input.end());
    argv.insert(argv.end(), {"-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    auto result = RunProgram(argv, "/");
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// A lossless clip across the hand-over from the opening to the flight: every
// decoded frame is the PNG --frames writes, byte for byte, and the decoded
// FLAC is the sound the encoder was given, sample for sample.
TEST(MorvaRenderClip, LosslessClipHoldsTheDrawnFramesAndTheSoundExactly) {
    if (!fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    TempFolder tools, kept, out;
    WriteKeepingEncoder(tools);
    const std::vector<std::string> clip = {"--fps", "25", "--quiet", "--start", "71.2", "--end", "71.8"};
    auto run = [&](const std::vector<std::string>& outputs,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
        std::vector<std::string> argv = {e2e::kRender};
        argv.insert(argv.end(), clip.begin(), clip.end());
        argv.insert(argv.end(), outputs.begin(), outputs.end());
        auto result = RunProgram(argv, e2e::kDataDir, environment);
        EXPECT_EQ(result.status, 0) << result.err;
    };
    run({"--lossless", "--video", out / "master.mkv", "--frames", out / "frames"}, {});
    run({"--video", out / "kept.mp4"}, {{"PATH", tools.path() + ":/usr/bin:/bin"}, {"KEEP", kept.path()}});

    // Frames 1780 up to 1795, not included.
    std::vector<std::string> names = FrameNames(out / "frames");
    ASSERT_EQ(names.size(), 15u);
    ASSERT_EQ(names.front(), FrameName(1780));
    std::string video = DecodedRgb({"-i", out / "master.mkv"});
    std::string pictures = DecodedRgb({"-start_number", "1780", "-i", out / "frames/frame-%06d.png"});
    ASSERT_EQ(video.size(), 15u * 640 * 480 * 3);
    EXPECT_TRUE(video == pictures) << "the decoded frames differ from the PNGs";

    auto probe = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_name,pix_fmt", "-of",
                             "csv=p=0", out / "master.mkv"},
                            "/");
    EXPECT_EQ(probe.out, "ffv1,bgr0\nflac\n");
    auto sound = RunProgram(
        {"/usr/bin/ffmpeg", "-v", "error", "-i", out / "master.mkv", "-map", "0:a:0", "-f", "s16le", "-"}, "/");
    std::vector<uint8_t> given = ReadBytes(kept / "sound.wav");
    ASSERT_GT(given.size(), kWavHeader);
    EXPECT_EQ(sound.out.size(), given.size() - kWavHeader);
    EXPECT_TRUE(sound.out == std::string(given.begin() + kWavHeader, given.end()))
        << "the decoded sound differs from the sound before encoding";
}

TEST(MorvaRenderClip, BadTimesAreRefusedWithStatusTwo) {
    struct Case {
        std::vector<std::string> times;
        const char* message;
    } cases[] = {
        {{"--start", "1:5"}, "seconds or m:ss"},
        {{"--start", "-3"}, "seconds or m:ss"},
        {{"--end", "1:60"}, "seconds or m:ss"},
        {{"--start", "12.345"}, "seconds or m:ss"},
        {{"--start", "2:29"}, "the show lasts 148.68 s"},
        {{"--start", "30", "--end", "20"}, "is not after the start"},
        {{"--start", "30", "--end", "30"}, "is not after the start"},
        {{"--end", "0"}, "is not after the start"},
        {{"--start", "10", "--limit", "600"}, "--limit: frame 600 is not after the start"},
        {{"--fps", "1", "--start", "10.2", "--end", "10.9"}, "no frame begins between"},
    };
    for (const Case& c : cases) {
        TempFolder out;
        std::vector<std::string> argv = {e2e::kRender, "--quiet", "--frames", out / "frames"};
        argv.insert(argv.end(), c.times.begin(), c.times.end());
        auto result = RunProgram(argv, e2e::kDataDir);
        EXPECT_EQ(result.status, 2) << c.times[1];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.times[1] << ": " << result.err;
        EXPECT_FALSE(fs::exists(out / "frames")) << c.times[1];
    }
    // The show itself refuses them before it opens a window.
    for (const char* start : {"1:5", "2:29", "x"}) {
        auto result = RunProgram({e2e::kMorva, "--start", start}, e2e::kDataDir,
                                 {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(result.status, 2) << start;
        EXPECT_NE(result.err.find("--start"), std::string::npos) << start << ": " << result.err;
        EXPECT_EQ(result.out, "") << start;
    }
}

}  // namespace
