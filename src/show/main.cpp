// morva: the show, in real time, in a window with sound.
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/standard_streams.h"
#include "core/version.h"
#include "fx/simd_level.h"
#include "fx/warp.h"
#include "show/data_folder.h"
#include "show/options.h"
#include "show/platform.h"
#include "show/player.h"
#include "show/startup.h"
#include "video/window_settings.h"

namespace {

// What the user asked for instead of the show: printed on standard output, then the end.
[[noreturn]] void PrintAndEnd(const std::string& text) {
    // The status is 0 only when CloseStandardOutput reports success, so a failed write of the help
    // or version text ends with 1.
    std::fputs(text.c_str(), stdout);
    core::EndProgram(core::CloseStandardOutput("morva") ? 0 : 1);
}

// Status 2, with the usage text after the problem.
[[noreturn]] void UsageError(const std::string& problem) {
    core::ReportError(stderr, "morva: " + problem + "\n" + show::kShowUsage);
    core::EndProgram(2);
}

}  // namespace

int main(int argc, char** argv) {
    core::OpenMissingStandardStreams();
    show::ShowOptions options = show::ParseShowOptions(std::vector<std::string>(argv + 1, argv + argc));
    // No case needs a break, because PrintAndEnd and UsageError never return.
    switch (options.action) {
        case show::ShowOptions::Action::kHelp:
            PrintAndEnd(show::kShowUsage);
        case show::ShowOptions::Action::kVersion:
            PrintAndEnd(core::VersionText("morva"));
        case show::ShowOptions::Action::kUsageError:
            UsageError(options.problem);
        case show::ShowOptions::Action::kPlay:
            break;
    }
    std::string problem;
    // This is checked only once the action is kPlay, so --help and --version work whatever the
    // environment holds; failure gives status 2 without the usage text.
    if (!fx::LimitSimdLevelsFromEnvironment(problem) || !fx::ChooseWarpWayFromEnvironment(problem)) {
        core::ReportError(stderr, "morva: " + problem + "\n");
        core::EndProgram(2);
    }
    // A named data folder that is missing or not a folder is reported as a usage error, with the
    // usage text.
    if (!show::EnterDataFolder(options.dataDir, "morva", problem)) UsageError(problem);
    if (options.startTick) show::SetStartTick(*options.startTick);
    // Each option given on the command line overrides the same setting from the environment.
    video::UseWindowSettings(show::WindowSettingsFor(options, video::WindowSettingsFromEnvironment()));
    show::UseRealTimePlatform();
    show::RunShow();
}
