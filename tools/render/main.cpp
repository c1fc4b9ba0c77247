// morva-render: the show on a virtual clock, frame by frame, with no window; a video's frames are written on a second
// thread.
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
#include "core/system.h"
#include "core/timeline.h"
#include "core/version.h"
#include "fx/simd_level.h"
#include "fx/warp.h"
#include "parts/timeline.h"
#include "render/progress.h"
#include "render/video_export.h"
#include "show/data_folder.h"
#include "show/loop.h"
#include "show/platform.h"
#include "show/show_time.h"
#include "show/startup.h"

namespace {

// The show's frames at 100 frames a second, only for the progress line.
constexpr int64_t kShowFramesAt100 = parts::kShowFramesAt100;
constexpr int32_t kEndPart = core::kPartCount - 1;

struct Options {
    std::string dataDir;  // empty: found as morva finds it (show/data_folder.h)
    int32_t framesPerSecond = 60;
    std::string framesDir;
    std::vector<std::pair<int64_t, int64_t>> ranges;  // frames to write; empty: all
    std::string logFile;
    std::string videoFile;
    int32_t scale = 1;
    bool scaleGiven = false;
    int32_t sizeLines = 0;  // --size: 1080, 1440 or 2160; 0 for none
    bool lossless = false;
    int64_t limit = -1;  // end the show before this frame; -1: run to its end
    int32_t startTicks = 0;
    int32_t endTicks = -1;  // -1: to the show's end
    bool quiet = false;
};

// Everything the render keeps while the show runs.
struct Run {
    Options options;
    // The frames that make the outputs: from firstFrame on (the frame of
    // --start); before drawnFrame the frames run without drawing.
    int64_t firstFrame = 0;
    int64_t drawnFrame = 0;
    toolkit::OutputFile logFile;
    int64_t frameIndex = 0;  // the LoopStep running, from 0
    int32_t currentPart = 0;
    bool outputsFinished = false;
    bool failed = false;
    bool madeFramesDir = false;  // the frames' folder is new: removed again when a failure leaves it empty
};
Run run;
const Options& options = run.options;

constexpr const char* kUsage =
    "usage: morva-render [--data DIR] [--fps N] [--frames DIR] [--range FIRST:LAST[,FIRST:LAST...]]\n"
    "                    [--log FILE] [--video FILE [--scale N | --size 1080p|1440p|2160p | --lossless]]\n"
    "                    [--start TIME] [--end TIME] [--limit FRAMES] [--quiet]\n"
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
    run.logFile.Discard();
    if (run.madeFramesDir) rmdir(options.framesDir.c_str());
}

// A failure of the renderer itself (not of the show): status 1.
[[noreturn]] void Fail(const std::string& problem) {
    run.failed = true;
    DiscardOutputs();
    render::EndProgress(run.frameIndex, run.currentPart, false);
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

// Ticks as seconds with two decimals, the way --start and --end take them.
std::string FormatTicks(int32_t ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d s", ticks / show::kTicksPerSecond, ticks % show::kTicksPerSecond);
    return text;
}

Options ParseOptions(int argc, char** argv) {
    const std::set<std::string> withValue = {"--data",  "--fps",  "--frames", "--range", "--log", "--video",
                                             "--scale", "--size", "--limit",  "--start", "--end"};
    Options parsed;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") PrintAndEnd(kUsage);
        if (name == "--version") PrintAndEnd(core::VersionText("morva-render"));
        if (name == "--quiet" || name == "--lossless") {
            (name == "--quiet" ? parsed.quiet : parsed.lossless) = true;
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
            parsed.scaleGiven = true;
        } else if (name == "--size") {
            parsed.sizeLines = render::SizeLinesByName(value);
            if (parsed.sizeLines == 0) Usage("--size: 1080p, 1440p or 2160p");
        } else if (name == "--start" || name == "--end") {
            int32_t ticks = 0;
            std::string problem;
            if (!show::ParseShowTime(value, ticks, problem)) Usage(name + ": " + problem);
            (name == "--start" ? parsed.startTicks : parsed.endTicks) = ticks;
        } else if (name == "--limit") {
            if (!ParseNumber(value, number) || number < 1) Usage("--limit: a whole number of frames from 1");
            parsed.limit = number;
        }
    }
    for (auto [given, option] :
         {std::pair{parsed.scaleGiven, "--scale"}, {parsed.sizeLines > 0, "--size"}, {parsed.lossless, "--lossless"}}) {
        if (given && parsed.videoFile.empty()) Usage(std::string(option) + " applies to --video");
    }
    if (parsed.scaleGiven && parsed.sizeLines > 0) {
        Usage("--size and --scale cannot be used together: --size chooses the enlargement itself");
    }
    if (parsed.lossless && (parsed.scaleGiven || parsed.sizeLines > 0)) {
        Usage("--lossless keeps the show's own 640 x 480 pixels: it takes neither --scale nor --size");
    }
    if (parsed.lossless && render::ContainerForPath(parsed.videoFile) != "matroska") {
        Usage("--lossless writes a Matroska file: the video's name must end in .mkv, not " + parsed.videoFile);
    }
    if (parsed.startTicks >= show::kShowLengthTicks) {
        Usage("--start: the show lasts " + FormatTicks(show::kShowLengthTicks) + "; it cannot start at " +
              FormatTicks(parsed.startTicks));
    }
    if (parsed.endTicks >= 0 && parsed.endTicks <= parsed.startTicks) {
        Usage("--end: " + FormatTicks(parsed.endTicks) + " is not after the start, " + FormatTicks(parsed.startTicks));
    }
    return parsed;
}

bool FrameWanted(int64_t frame) {
    if (frame < run.firstFrame) return false;
    if (options.ranges.empty()) return true;
    for (const auto& [first, last] : options.ranges) {
        if (frame >= first && frame <= last) return true;
    }
    return false;
}

void WriteFrame() {
    if (options.framesDir.empty() || !FrameWanted(run.frameIndex)) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(run.frameIndex));
    toolkit::RgbPicture picture = toolkit::PictureFromPixels(core::Screen.pixels, core::kShowWidth, core::kShowHeight);
    try {
        toolkit::WriteFile(options.framesDir + name, toolkit::EncodePng(picture));
    } catch (const std::exception& e) {
        Fail(std::string("cannot write the frame ") + e.what());
    }
}

// The show is over after run.frameIndex frames: the outputs are completed.
void FinishOutputs() {
    if (run.outputsFinished) return;
    run.outputsFinished = true;
    render::EndProgress(run.frameIndex, run.currentPart, true);
    if (render::VideoInProgress()) {
        std::string problem;
        if (!render::FinishVideo(run.frameIndex, problem)) Fail(problem);
        if (!options.quiet) {
            int64_t frames = run.frameIndex - run.firstFrame;
            std::fprintf(stderr, "morva-render: wrote %s (%lld frames, %.2f s)\n", options.videoFile.c_str(),
                         static_cast<long long>(frames), double(frames) / options.framesPerSecond);
        }
    }
    if (run.logFile.IsOpen()) {
        try {
            run.logFile.Commit();
        } catch (const std::exception& e) {
            Fail(std::string("cannot write the log ") + e.what());
        }
    }
}

// The one way out of the render: every end of the program passes here (the
// end-program hook of the show's exit path). A failure of the renderer itself
// has reported and cleaned up already. Otherwise the show ended, at its last
// frame (the outputs are finished) or with an error of the show: an
// unfinished video is removed, as the show did not reach its end, and the log
// of the frames that ran is kept. Then the show's exit path runs, and a write
// that failed, also of the exit text on standard output (the show says so),
// makes the status 1.
void EndRender(int status) {
    core::SetEndProgramHook(nullptr);
    if (!run.failed) {
        render::EndProgress(run.frameIndex, run.currentPart, false);
        if (render::VideoInProgress()) {
            render::AbortVideo();
            std::fflush(stdout);
            std::fprintf(stderr, "morva-render: the show ended before its last frame; no video was written\n");
            if (status == 0) status = 1;
        }
        if (run.logFile.IsOpen()) {
            try {
                run.logFile.Commit();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "morva-render: cannot write the log %s\n", e.what());
                if (status == 0) status = 1;
            }
        }
        // Only when no frame was written.
        if (run.madeFramesDir && !run.outputsFinished) rmdir(options.framesDir.c_str());
        core::AtExit();
        if (std::ferror(stdout) && status == 0) status = 1;
    }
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
    for (std::string* path : {&run.options.framesDir, &run.options.logFile, &run.options.videoFile}) {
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
    std::string dataProblem;
    if (!show::EnterDataFolder(options.dataDir, "morva-render", dataProblem)) Usage(dataProblem);

    if (options.framesDir.empty() && options.logFile.empty() && options.videoFile.empty()) return;
    toolkit::EndOnSignals(render::StopVideoWork, InterruptMessage());
    try {
        if (!options.logFile.empty()) {
            run.logFile = toolkit::OutputFile(options.logFile);
            run.logFile.Write("frame,part,tick\n");
        }
    } catch (const std::exception& e) {
        Fail(std::string("cannot write the log ") + e.what());
    }
    if (!options.videoFile.empty()) {
        render::VideoSettings settings{options.videoFile, options.framesPerSecond, options.scale,
                                       options.sizeLines, options.lossless,        run.firstFrame};
        std::string problem;
        if (!render::StartVideo(settings, problem)) Fail(problem);
    }
    if (!options.framesDir.empty()) {
        run.madeFramesDir = fs::create_directories(options.framesDir, error);
        if (error) Fail("cannot write frames to " + options.framesDir + ": " + error.message());
    }
}

void StepStarting() {
    // Before --start the frames only move the show on; the last few are drawn
    // so that the first frame written is the whole run's.
    core::DrawingSkipped = run.frameIndex < run.drawnFrame;
    if (run.frameIndex == options.limit) {
        // As if Escape had been pressed before this frame.
        FinishOutputs();
        show::EndShow();
    }
    audio::AdvanceVirtualClock();
}

void FrameEntered(int32_t part, int32_t tick) {
    run.currentPart = part;
    if (run.logFile.IsOpen() && run.frameIndex >= run.firstFrame) {
        char row[64];
        int length = std::snprintf(row, sizeof row, "%lld,%d,%d\n", static_cast<long long>(run.frameIndex), part, tick);
        try {
            run.logFile.Write(row, size_t(length));
        } catch (const std::exception& e) {
            Fail(std::string("cannot write the log ") + e.what());
        }
    }
    if (part == kEndPart) FinishOutputs();
}

void StepDone() {
    if (core::Screen.pixels && run.frameIndex >= run.firstFrame) {
        WriteFrame();
        if (render::VideoInProgress()) {
            std::string problem;
            if (!render::AddVideoFrame(core::Screen.pixels, problem)) Fail(problem);
        }
    }
    ++run.frameIndex;
    render::ShowProgress(run.frameIndex, run.currentPart);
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
    run.options = ParseOptions(argc, argv);
    std::string kernelProblem;
    if (!fx::LimitSimdLevelsFromEnvironment(kernelProblem) || !fx::ChooseWarpWayFromEnvironment(kernelProblem)) {
        Usage(kernelProblem);
    }
    run.firstFrame = parts::FirstFrameAt(options.startTicks, options.framesPerSecond);
    run.drawnFrame = parts::FirstFrameToDraw(run.firstFrame, options.framesPerSecond);
    if (options.limit >= 0 && options.limit <= run.firstFrame) {
        Usage("--limit: frame " + std::to_string(options.limit) + " is not after the start, frame " +
              std::to_string(run.firstFrame));
    }
    if (options.endTicks >= 0) {
        int64_t endFrame = parts::FirstFrameAt(options.endTicks, options.framesPerSecond);
        if (endFrame == run.firstFrame) {
            Usage("--end: no frame begins between the start and the end at " + std::to_string(options.framesPerSecond) +
                  " frames a second");
        }
        if (options.limit < 0 || endFrame < options.limit) run.options.limit = endFrame;
    }
    core::SetEndProgramHook(EndRender);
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
