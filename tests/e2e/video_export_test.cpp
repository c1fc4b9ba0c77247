// morva-render --video: a short stretch of the show encoded through ffmpeg, checked with ffprobe; its failures leave no
// file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "common/archive_pack.h"
#include "common/mp3_encode.h"
#include "core/byte_order.h"
#include "e2e/show_data.h"
#include "support/subprocess.h"

namespace {

using testsupport::FolderNames;
using testsupport::RunProgram;
using testsupport::TempFolder;
namespace fs = std::filesystem;

bool HaveFfmpeg() { return fs::exists("/usr/bin/ffmpeg") && fs::exists("/usr/bin/ffprobe"); }

// ffprobe's key=value lines for the given entries.
std::map<std::string, std::string> Probe(const std::string& file, const std::string& streams,
                                         const std::string& entries) {
    auto result = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-count_packets", "-select_streams", streams,
                              "-show_entries", entries, "-of", "default=noprint_wrappers=1", file},
                             "/");
    std::map<std::string, std::string> values;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// The video's sound as 44100 Hz 16-bit samples of its left channel.
std::vector<int16_t> DecodeSound(const std::string& file) {
    auto result = RunProgram(
        {"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", "-ac", "2", "-ar", "44100", "-"},
        "/");
    std::vector<int16_t> left;
    for (size_t i = 0; i + 4 <= result.out.size(); i += 4) {
        left.push_back(int16_t(core::GetLittleEndian16(reinterpret_cast<const uint8_t*>(&result.out[i]))));
    }
    return left;
}

size_t FirstLoud(const std::vector<int16_t>& samples, int threshold) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) > threshold) return i;
    }
    return samples.size();
}

TEST(VideoExport, ShortStretchHasItsDurationSizeAndSound) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    struct Case {
        const char* name;
        int fps, frames, scale;
    } cases[] = {{"show.mp4", 25, 40, 1}, {"show.mkv", 30, 36, 2}};
    for (const Case& c : cases) {
        TempFolder out;
        std::string file = out / c.name;
        auto result = RunProgram({e2e::kRender, "--fps", std::to_string(c.fps), "--limit", std::to_string(c.frames),
                                  "--scale", std::to_string(c.scale), "--quiet", "--video", file},
                                 e2e::kDataDir);
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, e2e::ExitText());
        EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{c.name}) << "no temporary file is left";

        auto picture =
            Probe(file, "v", "stream=codec_name,width,height,nb_read_packets,r_frame_rate,color_range,color_space");
        EXPECT_EQ(picture["codec_name"], "h264") << c.name;
        EXPECT_EQ(picture["width"], std::to_string(640 * c.scale));
        EXPECT_EQ(picture["height"], std::to_string(480 * c.scale));
        EXPECT_EQ(picture["nb_read_packets"], std::to_string(c.frames));
        EXPECT_EQ(picture["r_frame_rate"], std::to_string(c.fps) + "/1");
        // Tagged with the matrix the pictures were converted with: BT.601 below 720 lines, BT.709 above.
        EXPECT_EQ(picture["color_range"], "tv");
        EXPECT_EQ(picture["color_space"], c.scale == 1 ? "smpte170m" : "bt709");
        auto sound = Probe(file, "a", "stream=codec_name,sample_rate,channels");
        EXPECT_EQ(sound["codec_name"], "aac") << c.name;
        EXPECT_EQ(sound["sample_rate"], "44100");
        EXPECT_EQ(sound["channels"], "2");
        double duration = std::stod(Probe(file, "v", "format=duration")["duration"]);
        EXPECT_NEAR(duration, double(c.frames) / c.fps, 0.05) << c.name;
        if (&c == &cases[0]) {
            // The same data and options give the same bytes.
            auto again = RunProgram({e2e::kRender, "--fps", std::to_string(c.fps), "--limit", std::to_string(c.frames),
                                     "--quiet", "--video", out / "again.mp4"},
                                    e2e::kDataDir);
            ASSERT_EQ(again.status, 0) << again.err;
            EXPECT_TRUE(testsupport::ReadText(file) == testsupport::ReadText(out / "again.mp4"));
        }
    }
}

// The chapters of a clip over the hand-over from the opening to the flight, in
// both containers: frames 1775 up to 1825 at 25 frames a second, the flight's
// first at 1787 (71.47 s).
TEST(VideoExport, ChaptersMarkTheParts) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    TempFolder out;
    for (const char* name : {"clip.mp4", "clip.mkv"}) {
        auto result =
            RunProgram({e2e::kRender, "--fps", "25", "--start", "71", "--end", "73", "--quiet", "--video", out / name},
                       e2e::kDataDir);
        ASSERT_EQ(result.status, 0) << result.err;
        auto chapters = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                    "chapter=start_time,end_time:chapter_tags=title", "-of", "csv=p=0", out / name},
                                   "/");
        EXPECT_EQ(chapters.out, "0.000000,0.480000,Opening\n0.480000,2.000000,Flight\n") << name;
    }
}

// Decodes the first frame of a video, or a picture, as RGB, 3 bytes a pixel.
std::string FirstFrameRgb(const std::string& file) {
    auto result = RunProgram(
        {"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
        "/");
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// The video-site sizes: a 16:9 picture with the show enlarged by the largest
// whole factor that fits, centred on black. The decoded first frame is black
// outside the show and, inside, the drawn frame with each pixel a square of
// factor x factor (what H.264 leaves of it: a small mean difference, which a
// wrong factor or place would make large).
TEST(VideoExport, SizesCentreTheShowOnBlackInWholeFactors) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    struct Case {
        const char* size;
        int width, height, factor, left, top;
    } cases[] = {{"1080p", 1920, 1080, 2, 320, 60}, {"1440p", 2560, 1440, 3, 320, 0}};
    for (const Case& c : cases) {
        TempFolder out;
        auto result = RunProgram({e2e::kRender, "--fps", "25", "--start", "1:16", "--end", "1:16.08", "--quiet",
                                  "--size", c.size, "--video", out / "v.mp4", "--frames", out / "frames"},
                                 e2e::kDataDir);
        ASSERT_EQ(result.status, 0) << c.size << ": " << result.err;
        auto picture = Probe(out / "v.mp4", "v", "stream=width,height,nb_read_packets");
        EXPECT_EQ(picture["width"], std::to_string(c.width)) << c.size;
        EXPECT_EQ(picture["height"], std::to_string(c.height)) << c.size;
        EXPECT_EQ(picture["nb_read_packets"], "2") << c.size;
        std::string video = FirstFrameRgb(out / "v.mp4");
        std::string drawn = FirstFrameRgb(out / "frames/frame-001900.png");
        ASSERT_EQ(video.size(), size_t(c.width) * c.height * 3) << c.size;
        ASSERT_EQ(drawn.size(), size_t(640 * 480 * 3));
        int brightestBar = 0;
        double difference = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const auto* got = reinterpret_cast<const uint8_t*>(&video[(size_t(y) * c.width + x) * 3]);
                int fx = x - c.left, fy = y - c.top;
                bool inside = fx >= 0 && fy >= 0 && fx < 640 * c.factor && fy < 480 * c.factor;
                // The coding blocks and the decoder's chroma smoothing reach a few pixels across the edge.
                constexpr int kEdge = 8;
                bool clearOfTheShow =
                    fx < -kEdge || fy < -kEdge || fx >= 640 * c.factor + kEdge || fy >= 480 * c.factor + kEdge;
                for (int k = 0; k < 3; ++k) {
                    if (clearOfTheShow) {
                        brightestBar = std::max(brightestBar, int(got[k]));
                    } else if (inside) {
                        size_t i = (size_t(fy / c.factor) * 640 + size_t(fx / c.factor)) * 3 + k;
                        difference += std::abs(int(got[k]) - int(uint8_t(drawn[i])));
                    }
                }
            }
        }
        EXPECT_LE(brightestBar, 2) << c.size << ": the bars are black";
        double mean = difference / (640.0 * c.factor * 480 * c.factor * 3);
        EXPECT_LT(mean, 3.0) << c.size << ": the show is not where it belongs";
    }
}

// A soundtrack that is silent but for a burst at exactly 1 s: in the video
// the burst is heard where it is in the soundtrack. Blocks are fed to the
// stream 113 to 206 ms before they play, so placing them by feed time would
// show here; the 30 ms allowed cover the MP3 encoder's delay, which the
// show's decoder plays and ffmpeg's may skip.
TEST(VideoExport, SoundPlaysAtTheTimeTheShowPlayedIt) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    TempFolder data, out;
    fs::create_symlink(e2e::kDataDir + "/morva.dat", data / "morva.dat");
    std::vector<int16_t> pcm(44100 * 2 * 2, 0);
    for (int i = 44100; i < 44100 + 2205; ++i) {
        int16_t value = int16_t(12000 * std::sin(i * 0.2));
        pcm[2 * i] = pcm[2 * i + 1] = value;
    }
    toolkit::WriteFile(data / "morva.mp3", toolkit::EncodeMp3(pcm, 2, 44100, 192));
    auto result =
        RunProgram({e2e::kRender, "--fps", "25", "--limit", "45", "--quiet", "--video", out / "s.mp4"}, data.path());
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<int16_t> video = DecodeSound(out / "s.mp4");
    std::vector<int16_t> original = DecodeSound(data / "morva.mp3");
    EXPECT_NEAR(double(video.size()) / 44100, 45.0 / 25, 0.03);
    size_t burstInOriginal = FirstLoud(original, 2000);
    ASSERT_LT(burstInOriginal, original.size());
    EXPECT_NEAR(double(FirstLoud(video, 2000)), double(burstInOriginal), 0.03 * 44100);
}

// A fake encoder that says what is wrong and fails.
void WriteFailingEncoder(const TempFolder& folder) {
    std::string script = "#!/bin/sh\necho 'fake encoder: no codec' >&2\nexit 3\n";
    toolkit::WriteFile(folder / "ffmpeg", std::vector<uint8_t>(script.begin(), script.end()));
    chmod((folder / "ffmpeg").c_str(), 0755);
}

TEST(VideoExport, FailuresSayWhatIsWrongAndLeaveNoFile) {
    TempFolder tools, emptyPath, brokenData;
    WriteFailingEncoder(tools);
    toolkit::WriteFile(brokenData / "morva.dat", std::vector<uint8_t>{});
    struct Case {
        const char* what;
        std::string folder;
        std::string output;  // relative to the output folder
        std::string path;    // PATH for the renderer
        std::string message;
    } cases[] = {
        {"no ffmpeg", e2e::kDataDir, "v.mp4", emptyPath.path(), "Debian's package ffmpeg"},
        {"encoder fails", e2e::kDataDir, "v.mp4", tools.path(), "fake encoder: no codec"},
        {"folder missing", e2e::kDataDir, "no/such/folder/v.mp4", "/usr/bin:/bin", "cannot write"},
        {"unknown container", e2e::kDataDir, "v.avi", "/usr/bin:/bin", ".mp4, .m4v, .mov or .mkv"},
        {"show fails at start", brokenData.path(), "v.mp4", "/usr/bin:/bin", "no video was written"},
    };
    for (const Case& c : cases) {
        if (c.path == "/usr/bin:/bin" && !HaveFfmpeg()) continue;
        TempFolder out, temporary;
        auto result = RunProgram({e2e::kRender, "--quiet", "--frames", out / "frames", "--video", out / c.output},
                                 c.folder, {{"PATH", c.path}, {"TMPDIR", temporary.path()}});
        EXPECT_NE(result.status, 0) << c.what;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        // Frames finished before the failure stay; a frames folder made for none goes.
        std::vector<std::string> names = FolderNames(out.path());
        if (names == std::vector<std::string>{"frames"}) {
            std::vector<std::string> frames = FolderNames(out / "frames");
            EXPECT_FALSE(frames.empty()) << c.what;
            for (const std::string& name : frames) EXPECT_EQ(name.rfind("frame-", 0), 0u) << c.what << ": " << name;
        } else {
            EXPECT_TRUE(names.empty()) << c.what;
        }
        EXPECT_TRUE(FolderNames(temporary.path()).empty()) << c.what;
    }
}

// Waits until the encoder is writing its pictures in the temporary folder.
bool WaitForEncoding(const std::string& temporary) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(temporary, error)) {
            if (entry.path().filename() == "picture.mp4" && entry.file_size(error) > 0) return true;
        }
    }
    return false;
}

// A signal while the show is being encoded: the encoder is stopped, every
// temporary file goes, and the render says that nothing was written.
TEST(VideoExport, SignalsRemoveThePartialVideoAndSaySo) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        TempFolder out, temporary, outputs;
        auto render =
            testsupport::StartProgram({e2e::kRender, "--quiet", "--video", out / "v.mp4", "--log", out / "log.csv"},
                                      e2e::kDataDir, {{"TMPDIR", temporary.path()}}, outputs);
        EXPECT_TRUE(WaitForEncoding(temporary.path())) << signalNumber;
        kill(render.pid, signalNumber);
        auto result = testsupport::WaitProgram(render);
        EXPECT_EQ(result.status, 128 + signalNumber) << result.err;
        EXPECT_NE(result.err.find("interrupted; nothing was written to " + out / "v.mp4" + " or " + out / "log.csv"),
                  std::string::npos)
            << signalNumber << ": " << result.err;
        EXPECT_TRUE(FolderNames(out.path()).empty()) << signalNumber;
        EXPECT_TRUE(FolderNames(temporary.path()).empty()) << signalNumber;
    }
}

// Started with SIGHUP or SIGINT ignored (nohup, a background job), the
// render keeps them ignored and finishes its video.
TEST(VideoExport, IgnoredHangUpAndInterruptStayIgnored) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    for (auto [name, signalNumber] : {std::pair{"HUP", SIGHUP}, {"INT", SIGINT}}) {
        TempFolder out, outputs;
        auto render = testsupport::StartProgram(
            testsupport::ThroughShell(std::string("trap '' ") + name, {e2e::kRender, "--quiet", "--fps", "25",
                                                                       "--limit", "50", "--video", out / "v.mp4"}),
            e2e::kDataDir, {}, outputs);
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!testsupport::CatchesSignal(render.pid, SIGTERM) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(kill(render.pid, signalNumber), 0) << name;
        auto result = testsupport::WaitProgram(render);
        EXPECT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"v.mp4"}) << name;
    }
}

// A frame that cannot be written ends the render; the partial video and the
// temporary folder go with it.
TEST(VideoExport, FailedFrameWriteRemovesTheVideosTemporaryFiles) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    TempFolder out, temporary;
    fs::create_directories(out / "frames/frame-000005.png");
    auto result = RunProgram({e2e::kRender, "--quiet", "--frames", out / "frames", "--video", out / "v.mp4"},
                             e2e::kDataDir, {{"TMPDIR", temporary.path()}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("frame-000005.png: is a folder"), std::string::npos) << result.err;
    EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"frames"});
    EXPECT_TRUE(FolderNames(temporary.path()).empty());
}

// The longest name a folder holds is a valid video name: the temporary
// name beside it is short. An existing video of that name is replaced.
TEST(VideoExport, LongestNameIsWritten) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    TempFolder out;
    std::string name = std::string(251, 'v') + ".mp4";
    toolkit::WriteFile(out / name, std::vector<uint8_t>{'o', 'l', 'd'});
    auto result =
        RunProgram({e2e::kRender, "--quiet", "--fps", "25", "--limit", "5", "--video", out / name}, e2e::kDataDir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{name});
    EXPECT_EQ(Probe(out / name, "v", "stream=nb_read_packets")["nb_read_packets"], "5");
}

// With standard error closed, the progress lines must not land in a file
// of the render's own (the sound track): the video is the same.
TEST(VideoExport, ClosedStandardErrorChangesNothing) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    TempFolder out;
    for (const char* closed : {"", "2>&-"}) {
        auto result = RunProgram(testsupport::ThroughShell(":",
                                                           {e2e::kRender, "--fps", "25", "--limit", "30", "--video",
                                                            out / (std::string("v") + closed + ".mp4")},
                                                           closed),
                                 e2e::kDataDir);
        EXPECT_EQ(result.status, 0) << closed << ": " << result.err;
    }
    EXPECT_TRUE(testsupport::ReadText(out / "v.mp4") == testsupport::ReadText(out / "v2>&-.mp4"));
}

// A temporary folder that fills up: the render says why, in the encoder's
// words or its own. Needs a private mount of a small tmpfs (root).
TEST(VideoExport, FullTemporaryFolderSaysWhy) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    TempFolder out, temporary;
    auto probe = RunProgram({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/true"}, "/");
    if (probe.status != 0) GTEST_SKIP() << "no private mounts here: " << probe.err;
    std::string setup = "mount -t tmpfs -o size=600k tmpfs " + temporary.path();
    auto result = RunProgram(
        {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", setup + " && exec \"$0\" \"$@\"",
         e2e::kRender, "--quiet", "--fps", "100", "--limit", "300", "--video", out / "v.mp4"},
        e2e::kDataDir, {{"TMPDIR", temporary.path()}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
    EXPECT_TRUE(FolderNames(out.path()).empty());
}

}  // namespace
