// morva: the show, in real time, in a window with sound.
#include <string>

#include "core/errors.h"
#include "core/standard_streams.h"
#include "fx/simd_level.h"
#include "show/platform.h"
#include "show/player.h"
#include "show/show_time.h"
#include "show/startup.h"

namespace {

[[noreturn]] void UsageError(const std::string& problem) {
    core::ReportError(stderr, "morva: " + problem + "\n");
    core::EndProgram(2);
}

// --start TIME: the show begins at that moment. Other arguments are left alone.
void ReadStartTime(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--start") continue;
        if (i + 1 >= argc) UsageError("--start needs a time (seconds or m:ss)");
        int32_t ticks = 0;
        std::string problem;
        if (!show::ParseShowTime(argv[i + 1], ticks, problem)) UsageError("--start: " + problem);
        if (ticks >= show::kShowLengthTicks) UsageError("--start: past the end of the show");
        show::SetStartTick(ticks);
        ++i;
    }
}

}  // namespace

int main(int argc, char** argv) {
    core::OpenMissingStandardStreams();
    ReadStartTime(argc, argv);
    std::string problem;
    if (!fx::LimitSimdLevelsFromEnvironment(problem)) UsageError(problem);
    show::UseRealTimePlatform();
    show::RunShow();
}
