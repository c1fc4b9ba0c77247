// morva-render: the show on a virtual clock, frame by frame, with no window and no threads.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "audio/sound_service.h"
#include "common/archive_pack.h"
#include "common/png_write.h"
#include "core/show.h"
#include "core/startup.h"
#include "render/render_hooks.h"
#include "video/display.h"
#include "video/screen.h"

namespace {

struct Options {
    std::string dataDir = ".";
    int32_t framesPerSecond = 60;
    std::string framesDir;
    int64_t firstFrame = 0;
    int64_t lastFrame = INT64_MAX;
    std::string logFile;
};

Options options;
FILE* logStream = nullptr;
int64_t frameIndex = 0;  // the LoopStep running, from 0

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "morva-render: %s\n", problem.c_str());
    std::fprintf(stderr,
                 "usage: morva-render [--data DIR] [--fps N] [--frames DIR] [--range FIRST:LAST] [--log FILE]\n");
    std::exit(2);
}

bool ParseNumber(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (*end != 0 || errno != 0 || parsed < 0) return false;
    value = parsed;
    return true;
}

Options ParseOptions(int argc, char** argv) {
    Options parsed;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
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
            size_t colon = value.find(':');
            int64_t last = 0;
            if (colon == std::string::npos || !ParseNumber(value.substr(0, colon), number) ||
                !ParseNumber(value.substr(colon + 1), last) || last < number) {
                Usage("--range: FIRST:LAST, whole numbers, FIRST <= LAST");
            }
            parsed.firstFrame = number;
            parsed.lastFrame = last;
        } else if (name == "--log") {
            parsed.logFile = value;
        } else {
            Usage("unknown option " + name);
        }
    }
    return parsed;
}

void LogFrame(int32_t part, int32_t tick) {
    if (logStream) std::fprintf(logStream, "%lld,%d,%d\n", static_cast<long long>(frameIndex), part, tick);
}

void WriteFrame() {
    if (options.framesDir.empty() || frameIndex < options.firstFrame || frameIndex > options.lastFrame) return;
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

}  // namespace

namespace render {

void (*FrameDone)(int64_t frame, const Pixel* screen) = nullptr;
void (*PcmFed)(const void* data, uint32_t bytes, uint64_t playPosition) = nullptr;

}  // namespace render

namespace {

void StepStarting() { audio::AdvanceVirtualClock(); }

void StepDone() {
    if (video::Screen.pixels) {
        WriteFrame();
        if (render::FrameDone) render::FrameDone(frameIndex, video::Screen.pixels);
    }
    ++frameIndex;
}

void ForwardPcm(const void* data, uint32_t bytes, uint64_t playPosition) {
    if (render::PcmFed) render::PcmFed(data, bytes, playPosition);
}

}  // namespace

int main(int argc, char** argv) {
    options = ParseOptions(argc, argv);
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
    if (chdir(options.dataDir.c_str()) != 0) Usage(options.dataDir + ": " + std::strerror(errno));

    video::UseOffscreenDisplay();
    audio::UseVirtualClock(options.framesPerSecond, ForwardPcm);
    core::LoopHooks hooks;
    hooks.stepStarting = StepStarting;
    hooks.frameEntered = LogFrame;
    hooks.stepDone = StepDone;
    core::SetLoopHooks(hooks);
    core::RunShow();
}
