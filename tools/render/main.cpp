// morva-render: the show on a virtual clock, frame by frame, with no window and no threads.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/virtual_clock.h"
#include "common/archive_pack.h"
#include "common/output_file.h"
#include "common/png_write.h"
#include "core/errors.h"
#include "core/screen.h"
#include "core/standard_streams.h"
#include "core/timeline.h"
#include "fx/simd_level.h"
#include "parts/timeline.h"
#include "render/progress.h"
#include "render/video_export.h"
#include "show/loop.h"
#include "show/platform.h"
#include "show/startup.h"

namespace {

// The show's frames at 100 frames a second, only for the progress line.
constexpr int64_t kShowFramesAt100 = parts::kShowFramesAt100;
constexpr int32_t kEndPart = core::kPartCount - 1;

struct Options {
    std::string dataDir = ".";
    int32_t framesPerSecond = 60;
    std::string framesDir;
    std::vector<std::pair<int64_t, int64_t>> ranges;  // frames to write; empty: all
    std::string logFile;
    std::string videoFile;
    int32_t scale = 1;
    int64_t limit = -1;  // end the show before this frame; -1: run to its end
    bool quiet = false;
};

Options options;
toolkit::OutputFile logFile;
int64_t frameIndex = 0;  // the LoopStep running, from 0
int32_t currentPart = 0;
int endStatus = 0;
bool outputsFinished = false;
bool failed = false;
bool madeFramesDir = false;  // the frames' folder is new: removed again when a failure leaves it empty

constexpr const char* kUsage =
    "usage: morva-render [--data DIR] [--fps N] [--frames DIR] [--range FIRST:LAST[,FIRST:LAST...]]\n"
    "                    [--log FILE] [--video FILE [--scale N]] [--limit FRAMES] [--quiet]\n"
    "       morva-render --help | --version\n";

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "morva-render: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

// What the user asked for instead of a render: printed, then the end.
[[noreturn]] void PrintAndEnd(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::exit(toolkit::CloseStandardOutput("morva-render") ? 0 : 1);
}

// Nothing half-done stays: the video, the log and the frame being written
// are removed, the old files at their names untouched.
void DiscardOutputs() {
    render::AbortVideo();
    logFile.Discard();
    if (madeFramesDir) rmdir(options.framesDir.c_str());
}

// A failure of the renderer itself (not of the show): status 1.
[[noreturn]] void Fail(const std::string& problem) {
    failed = true;
    DiscardOutputs();
    render::EndProgress(frameIndex, currentPart, false);
    std::fflush(stdout);
    std::fprintf(stderr, "morva-render: %s\n", problem.c_str());
    core::EndProgram(1);
}

bool ParseNumber(const std::string& text, int64_t& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (*end != 0 || errno != 0 || parsed < 0) return false;
    value = parsed;
    return true;
}

bool ParseRanges(const std::string& text, std::vector<std::pair<int64_t, int64_t>>& ranges) {
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t colon = piece.find(':');
        int64_t first = 0, last = 0;
        if (colon == std::string::npos || !ParseNumber(piece.substr(0, colon), first) ||
            !ParseNumber(piece.substr(colon + 1), last) || last < first) {
            return false;
        }
        ranges.emplace_back(first, last);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

Options ParseOptions(int argc, char** argv) {
    const std::set<std::string> withValue = {"--data", "--fps",   "--frames", "--range",
                                             "--log",  "--video", "--scale",  "--limit"};
    Options parsed;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") PrintAndEnd(kUsage);
        if (name == "--version") PrintAndEnd(std::string("morva-render ") + MORVA_VERSION + "\n");
        if (name == "--quiet") {
            parsed.quiet = true;
            continue;
        }
        if (!withValue.count(name)) Usage("unknown option " + name);
        if (i + 1 >= argc) Usage(name + " needs a value");
        std::string value = argv[++i];
        int64_t number = 0;
        if (value.empty()) Usage(name + " needs a value, not an empty one");
        if (name == "--data") {
            parsed.dataDir = value;
        } else if (name == "--fps") {
            if (!ParseNumber(value, number) || number < 1 || number > 1000000) Usage("--fps: a whole number from 1");
            parsed.framesPerSecond = int32_t(number);
        } else if (name == "--frames") {
            parsed.framesDir = value;
        } else if (name == "--range") {
            if (!ParseRanges(value, parsed.ranges)) Usage("--range: FIRST:LAST, whole numbers, FIRST <= LAST");
        } else if (name == "--log") {
            parsed.logFile = value;
        } else if (name == "--video") {
            parsed.videoFile = value;
        } else if (name == "--scale") {
            if (!ParseNumber(value, number) || number < 1 || number > 8) Usage("--scale: a whole number from 1 to 8");
            parsed.scale = int32_t(number);
        } else if (name == "--limit") {
            if (!ParseNumber(value, number) || number < 1) Usage("--limit: a whole number of frames from 1");
            parsed.limit = number;
        }
    }
    if (parsed.scale != 1 && parsed.videoFile.empty()) Usage("--scale applies to --video");
    return parsed;
}

bool FrameWanted(int64_t frame) {
    if (options.ranges.empty()) return true;
    for (const auto& [first, last] : options.ranges) {
        if (frame >= first && frame <= last) return true;
    }
    return false;
}

void WriteFrame() {
    if (options.framesDir.empty() || !FrameWanted(frameIndex)) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frameIndex));
    toolkit::RgbPicture picture = toolkit::PictureFromPixels(core::Screen.pixels, core::kShowWidth, core::kShowHeight);
    try {
        toolkit::WriteFile(options.framesDir + name, toolkit::EncodePng(picture));
    } catch (const std::exception& e) {
        Fail(std::string("cannot write the frame ") + e.what());
    }
}

// The show is over after frameIndex frames: the outputs are completed.
void FinishOutputs() {
    if (outputsFinished) return;
    outputsFinished = true;
    render::EndProgress(frameIndex, currentPart, true);
    if (render::VideoInProgress()) {
        std::string problem;
        if (!render::FinishVideo(frameIndex, problem)) Fail(problem);
        if (!options.quiet) {
            std::fprintf(stderr, "morva-render: wrote %s (%lld frames, %.2f s)\n", options.videoFile.c_str(),
                         static_cast<long long>(frameIndex), double(frameIndex) / options.framesPerSecond);
        }
    }
    if (logFile.IsOpen()) {
        try {
            logFile.Commit();
        } catch (const std::exception& e) {
            Fail(std::string("cannot write the log ") + e.what());
        }
    }
}

// Every end through the process exit but a failure of the renderer: the
// show's last frame (outputs already finished) or a fatal error of the show.
// An unfinished video is removed, as the show did not reach its end; the log
// of the frames that ran is kept. A write that failed, also of the exit text
// on standard output (the show says so), makes the status 1.
void AtRenderExit() {
    if (failed) return;
    render::EndProgress(frameIndex, currentPart, false);
    int status = endStatus;
    if (render::VideoInProgress()) {
        render::AbortVideo();
        std::fflush(stdout);
        std::fprintf(stderr, "morva-render: the show ended before its last frame; no video was written\n");
        if (status == 0) status = 1;
    }
    if (logFile.IsOpen()) {
        try {
            logFile.Commit();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "morva-render: cannot write the log %s\n", e.what());
            if (status == 0) status = 1;
        }
    }
    if (madeFramesDir && !outputsFinished) rmdir(options.framesDir.c_str());  // only when no frame was written
    if (std::ferror(stdout) && status == 0) status = 1;
    if (status != endStatus) {
        std::fflush(stderr);
        std::_Exit(status);
    }
}

// Sees the status of every end through the show's exit path, then lets it go on.
void RememberStatus(int status) {
    endStatus = status;
    core::SetEndProgramHook(nullptr);
    core::EndProgram(status);
}

// What a signal leaves: the outputs not complete are named as not written.
std::string InterruptMessage() {
    std::string text = isatty(STDERR_FILENO) ? "\nmorva-render: interrupted" : "morva-render: interrupted";
    std::string unwritten;
    for (const std::string* path : {&options.videoFile, &options.logFile}) {
        if (!path->empty()) unwritten += (unwritten.empty() ? "" : " or ") + *path;
    }
    if (!unwritten.empty()) text += "; nothing was written to " + unwritten;
    if (!options.framesDir.empty()) text += "; the frames in " + options.framesDir + " are the ones finished";
    return text + "\n";
}

// Options and inputs are all checked before the first output is made, so a
// mistake leaves every file as it was.
void CheckOptionsThenMakeOutputs() {
    namespace fs = std::filesystem;
    // Output paths are taken from where the tool was started, before it moves into DIR.
    for (std::string* path : {&options.framesDir, &options.logFile, &options.videoFile}) {
        if (!path->empty()) *path = fs::absolute(*path).string();
    }
    std::string videoTarget, logTarget;
    try {
        if (!options.videoFile.empty()) {
            if (render::ContainerForPath(options.videoFile).empty()) {
                Fail(options.videoFile + ": a video's name ends in .mp4, .m4v, .mov or .mkv");
            }
            videoTarget = toolkit::CheckOutputTarget(options.videoFile);
        }
        if (!options.logFile.empty()) logTarget = toolkit::CheckOutputTarget(options.logFile);
    } catch (const std::exception& e) {
        Fail(std::string("cannot write ") + e.what());
    }
    if (!videoTarget.empty() && videoTarget == logTarget) Fail("the log and the video cannot be the same file");
    std::error_code error;
    if (!options.framesDir.empty() && fs::exists(options.framesDir, error) &&
        !fs::is_directory(options.framesDir, error)) {
        Fail("cannot write frames to " + options.framesDir + ": not a folder");
    }
    if (chdir(options.dataDir.c_str()) != 0) Usage(options.dataDir + ": " + std::strerror(errno));

    if (options.framesDir.empty() && options.logFile.empty() && options.videoFile.empty()) return;
    toolkit::EndOnSignals(render::StopVideoWork, InterruptMessage());
    try {
        if (!options.logFile.empty()) {
            logFile = toolkit::OutputFile(options.logFile);
            logFile.Write("frame,part,tick\n");
        }
    } catch (const std::exception& e) {
        Fail(std::string("cannot write the log ") + e.what());
    }
    if (!options.videoFile.empty()) {
        render::VideoSettings settings{options.videoFile, options.framesPerSecond, options.scale};
        std::string problem;
        if (!render::StartVideo(settings, problem)) Fail(problem);
    }
    if (!options.framesDir.empty()) {
        madeFramesDir = fs::create_directories(options.framesDir, error);
        if (error) Fail("cannot write frames to " + options.framesDir + ": " + error.message());
    }
}

void StepStarting() {
    if (frameIndex == options.limit) {
        // As if Escape had been pressed before this frame.
        FinishOutputs();
        show::EndShow();
    }
    audio::AdvanceVirtualClock();
}

void FrameEntered(int32_t part, int32_t tick) {
    currentPart = part;
    if (logFile.IsOpen()) {
        char row[64];
        int length = std::snprintf(row, sizeof row, "%lld,%d,%d\n", static_cast<long long>(frameIndex), part, tick);
        try {
            logFile.Write(row, size_t(length));
        } catch (const std::exception& e) {
            Fail(std::string("cannot write the log ") + e.what());
        }
    }
    if (part == kEndPart) FinishOutputs();
}

void StepDone() {
    if (core::Screen.pixels) {
        WriteFrame();
        if (render::VideoInProgress()) {
            std::string problem;
            if (!render::AddVideoFrame(core::Screen.pixels, problem)) Fail(problem);
        }
    }
    ++frameIndex;
    render::ShowProgress(frameIndex, currentPart);
}

void ForwardPcm(const void* data, uint32_t bytes, uint64_t playPosition) {
    if (render::VideoInProgress()) {
        std::string problem;
        if (!render::AddVideoSound(data, bytes, playPosition, problem)) Fail(problem);
    }
}

}  // namespace

int main(int argc, char** argv) {
    core::OpenMissingStandardStreams();
    options = ParseOptions(argc, argv);
    std::string simdProblem;
    if (!fx::LimitSimdLevelsFromEnvironment(simdProblem)) Usage(simdProblem);
    std::atexit(AtRenderExit);
    core::SetEndProgramHook(RememberStatus);
    CheckOptionsThenMakeOutputs();

    if (!options.quiet) {
        int64_t expected = options.limit > 0 ? options.limit : (kShowFramesAt100 * options.framesPerSecond + 99) / 100;
        render::StartProgress(expected);
    }
    show::UseVirtualPlatform(options.framesPerSecond, ForwardPcm);
    show::LoopHooks hooks;
    hooks.stepStarting = StepStarting;
    hooks.frameEntered = FrameEntered;
    hooks.stepDone = StepDone;
    show::SetLoopHooks(hooks);
    show::RunShow();
}
