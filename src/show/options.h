// The command line of morva: its options, read into a record before anything opens.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "video/window_settings.h"

namespace show {

struct ShowOptions {
    enum class Action { kPlay, kHelp, kVersion, kUsageError };
    Action action = Action::kPlay;
    std::string problem;  // what is wrong, for kUsageError
    std::string dataDir;  // empty: found as the program finds it (show/data_folder.h)
    // Each window setting given on the command line; unset ones come from the environment.
    std::optional<bool> fullscreen;
    std::optional<int> scale;
    std::optional<bool> vsync;
    std::optional<int32_t> startTick;  // --start: the moment the show begins at, in ticks
};

// Usage of morva, for --help (standard output) and after a usage error (standard error).
extern const char* const kShowUsage;

// The options after the program's name. The first --help, -h or --version
// decides the action; an unknown option, a missing or wrong value is a usage error.
ShowOptions ParseShowOptions(const std::vector<std::string>& args);

// The window the show opens: the settings from the environment, each given option in their place.
video::WindowSettings WindowSettingsFor(const ShowOptions& options, video::WindowSettings fromEnvironment);

}  // namespace show
