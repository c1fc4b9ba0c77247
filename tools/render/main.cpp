// morva-render: the show on a virtual clock, frame by frame, with no window and no threads.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_service.h"
#include "common/archive_pack.h"
#include "common/png_write.h"
#include "core/errors.h"
#include "core/show.h"
#include "core/startup.h"
#include "core/timeline.h"
#include "fx/simd_level.h"
#include "render/progress.h"
#include "render/render_hooks.h"
#include "render/video_export.h"
#include "video/display.h"
#include "video/screen.h"

namespace {

// The show's timeline at 100 frames a second: the first tick, then each of
// the three parts' lengths (7143, 4815 and 2910 ticks) plus their first call
// and the tick that passes their end. Only for the progress line.
constexpr int64_t kShowFramesAt100 = 14876;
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
FILE* logStream = nullptr;
int64_t frameIndex = 0;  // the LoopStep running, from 0
int32_t currentPart = 0;
int endStatus = 0;

constexpr const char* kUsage =
    "usage: morva-render [--data DIR] [--fps N] [--frames DIR] [--range FIRST:LAST[,FIRST:LAST...]]\n"
    "                    [--log FILE] [--video FILE [--scale N]] [--limit FRAMES] [--quiet]\n";

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "morva-render: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

[[noreturn]] void Fail(const std::string& problem) {
    std::fflush(stdout);
    std::fprintf(stderr, "morva-render: %s\n", problem.c_str());
    std::exit(1);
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
    Options parsed;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--quiet") {
            parsed.quiet = true;
            continue;
        }
        if (i + 1 >= argc) Usage(name + " needs a value");
        std::string value = argv[++i];
        int64_t number = 0;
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
        } else {
            Usage("unknown option " + name);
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
    toolkit::RgbPicture picture =
        toolkit::PictureFromPixels(video::Screen.pixels, video::kShowWidth, video::kShowHeight);
    try {
        toolkit::WriteFile(options.framesDir + name, toolkit::EncodePng(picture));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morva-render: %s\n", e.what());
        std::_Exit(1);
    }
}

// The show is over after frameIndex frames: the outputs are completed.
void FinishOutputs() {
    render::EndProgress(frameIndex, currentPart, true);
    if (!render::VideoInProgress()) return;
    std::string problem;
    if (!render::FinishVideo(frameIndex, problem)) {
        render::AbortVideo();
        Fail(problem);
    }
    if (!options.quiet) {
        std::fprintf(stderr, "morva-render: wrote %s (%lld frames, %.2f s)\n", options.videoFile.c_str(),
                     static_cast<long long>(frameIndex), double(frameIndex) / options.framesPerSecond);
    }
}

// An end of the program before the show's end (a fatal error of the show):
// the video is not complete, so nothing is left at its name.
void AtRenderExit() {
    render::EndProgress(frameIndex, currentPart, false);
    if (!render::VideoInProgress()) return;
    render::AbortVideo();
    std::fflush(stdout);
    std::fprintf(stderr, "morva-render: the show ended before its last frame; no video was written\n");
    std::fflush(stderr);
    std::_Exit(endStatus != 0 ? endStatus : 1);
}

// Sees the status of every end through the show's exit path, then lets it go on.
void RememberStatus(int status) {
    endStatus = status;
    core::SetEndProgramHook(nullptr);
    core::EndProgram(status);
}

// Ctrl+C, SIGTERM, a closed terminal: no partial video is left behind.
void OnSignal(int signalNumber) {
    render::AbortVideo();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void InstallVideoSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

namespace render {

void (*FrameDone)(int64_t frame, const Pixel* screen) = nullptr;
void (*PcmFed)(const void* data, uint32_t bytes, uint64_t playPosition) = nullptr;

}  // namespace render

namespace {

void StepStarting() {
    if (frameIndex == options.limit) {
        // As if Escape had been pressed before this frame.
        FinishOutputs();
        core::EndShow();
    }
    audio::AdvanceVirtualClock();
}

void FrameEntered(int32_t part, int32_t tick) {
    currentPart = part;
    if (logStream) std::fprintf(logStream, "%lld,%d,%d\n", static_cast<long long>(frameIndex), part, tick);
    if (part == kEndPart) FinishOutputs();
}

void StepDone() {
    if (video::Screen.pixels) {
        WriteFrame();
        if (render::VideoInProgress()) {
            std::string problem;
            if (!render::AddVideoFrame(video::Screen.pixels, problem)) {
                render::AbortVideo();
                Fail(problem);
            }
        }
        if (render::FrameDone) render::FrameDone(frameIndex, video::Screen.pixels);
    }
    ++frameIndex;
    render::ShowProgress(frameIndex, currentPart);
}

void ForwardPcm(const void* data, uint32_t bytes, uint64_t playPosition) {
    if (render::VideoInProgress()) {
        std::string problem;
        if (!render::AddVideoSound(data, bytes, playPosition, problem)) {
            render::AbortVideo();
            Fail(problem);
        }
    }
    if (render::PcmFed) render::PcmFed(data, bytes, playPosition);
}

}  // namespace

int main(int argc, char** argv) {
    options = ParseOptions(argc, argv);
    std::string simdProblem;
    if (!fx::LimitSimdLevelsFromEnvironment(simdProblem)) Usage(simdProblem);
    namespace fs = std::filesystem;
    // Output paths are taken from where the tool was started, before it moves into DIR.
    std::error_code error;
    if (!options.framesDir.empty()) {
        options.framesDir = fs::absolute(options.framesDir).string();
        fs::create_directories(options.framesDir, error);
        if (error) Usage(options.framesDir + ": " + error.message());
    }
    if (!options.logFile.empty()) {
        logStream = std::fopen(options.logFile.c_str(), "w");
        if (!logStream) Usage(options.logFile + ": " + std::strerror(errno));
        std::fputs("frame,part,tick\n", logStream);
    }
    std::atexit(AtRenderExit);
    core::SetEndProgramHook(RememberStatus);
    if (!options.videoFile.empty()) {
        options.videoFile = fs::absolute(options.videoFile).string();
        InstallVideoSignalHandlers();
        render::VideoSettings settings{options.videoFile, options.framesPerSecond, options.scale};
        std::string problem;
        if (!render::StartVideo(settings, problem)) Fail(problem);
    }
    if (chdir(options.dataDir.c_str()) != 0) {
        render::AbortVideo();
        Usage(options.dataDir + ": " + std::strerror(errno));
    }

    if (!options.quiet) {
        int64_t expected = options.limit > 0 ? options.limit
                                             : (kShowFramesAt100 * options.framesPerSecond + 99) / 100;
        render::StartProgress(expected);
    }
    video::UseOffscreenDisplay();
    audio::UseVirtualClock(options.framesPerSecond, ForwardPcm);
    core::LoopHooks hooks;
    hooks.stepStarting = StepStarting;
    hooks.frameEntered = FrameEntered;
    hooks.stepDone = StepDone;
    core::SetLoopHooks(hooks);
    core::RunShow();
}
