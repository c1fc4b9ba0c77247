// The command line of morva: its options, read into a record before anything opens.
#include "show/options.h"

#include <cerrno>
#include <cstdlib>

#include "show/show_time.h"

namespace show {

// Printed alone on standard output for --help, and after the problem on standard error for a usage
// error; it should match kOptionTable.
const char* const kShowUsage =
    "usage: morva [--data DIR] [--fullscreen] [--scale N] [--no-vsync] [--start TIME]\n"
    "       morva --help | --version\n"
    "  --data DIR    play the data in DIR (default: morva.dat in the current folder,\n"
    "                else the data installed with the program)\n"
    "  --fullscreen  full screen at the desktop's resolution (MORVA_FULLSCREEN=1)\n"
    "  --scale N     a window of 640N x 480N pixels, N from 1 to 16 (MORVA_SCALE=N)\n"
    "  --no-vsync    present frames without waiting for the display (MORVA_VSYNC=0)\n"
    "  --start TIME  begin at that moment of the show: seconds (76) or m:ss (1:16)\n"
    "keys while it plays:\n"
    "  Space        pause, resume         Left, Right    5 seconds back, on\n"
    "  Home         start again           Page Up, Down  the previous, the next part\n"
    "  1, 2, 3      the opening, the flight, the thanks\n"
    "  Escape       end the show\n";

namespace {

// One option: its name, whether it takes a value, and what it sets (false with the problem).
struct OptionRow {
    const char* name;
    bool takesValue;
    // Returns false and fills problem when the value is wrong; the option's field is then left as
    // it was.
    bool (*apply)(ShowOptions& options, const std::string& value, std::string& problem);
};

bool ParseWholeNumber(const std::string& text, long minimum, long maximum, int& value) {
    // The first character must be a digit, so strtol never gets to skip leading space or read a
    // sign: " 2", "+2" and "-1" all fail.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text.c_str(), &end, 10);
    // *end catches trailing text, as in "3x", and errno catches an overflow; the range test bounds
    // the rest. value is left unchanged on failure.
    if (*end != 0 || errno != 0 || parsed < minimum || parsed > maximum) return false;
    value = int(parsed);
    return true;
}

constexpr int kLargestScale = video::kLargestWindowScale;

// A row's apply runs each time its option appears, so a repeated option keeps its last value.
const OptionRow kOptionTable[] = {
    {"--data", true,
     [](ShowOptions& options, const std::string& value, std::string&) {
         options.dataDir = value;
         return true;
     }},
    {"--fullscreen", false,
     [](ShowOptions& options, const std::string&, std::string&) {
         options.fullscreen = true;
         return true;
     }},
    {"--scale", true,
     [](ShowOptions& options, const std::string& value, std::string& problem) {
         int scale = 0;
         if (!ParseWholeNumber(value, 1, kLargestScale, scale)) {
             problem = "--scale: a whole number from 1 to " + std::to_string(kLargestScale);
             return false;
         }
         options.scale = scale;
         return true;
     }},
    {"--no-vsync", false,
     [](ShowOptions& options, const std::string&, std::string&) {
         options.vsync = false;
         return true;
     }},
    {"--start", true,
     [](ShowOptions& options, const std::string& value, std::string& problem) {
         int32_t ticks = 0;
         if (!ParseShowTime(value, ticks, problem)) {
             problem = "--start: " + problem;
             return false;
         }
         // A start at or past kShowLengthTicks is refused, since the show would have no moment
         // left to play.
         if (ticks >= kShowLengthTicks) {
             problem = "--start: past the end of the show";
             return false;
         }
         options.startTick = ticks;
         return true;
     }},
};

// The options parsed so far are dropped, because after an error only the action and the problem
// matter.
ShowOptions UsageError(const std::string& problem) {
    ShowOptions options;
    options.action = ShowOptions::Action::kUsageError;
    options.problem = problem;
    return options;
}

}  // namespace

ShowOptions ParseShowOptions(const std::vector<std::string>& args) {
    ShowOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Arguments are taken in order, so --help wins only when reached first: "--help --bogus"
        // prints help, while "--bogus --help" is a usage error.
        if (name == "--help" || name == "-h") {
            options.action = ShowOptions::Action::kHelp;
            return options;
        }
        if (name == "--version") {
            options.action = ShowOptions::Action::kVersion;
            return options;
        }
        const OptionRow* row = nullptr;
        // Only an exact name matches; an abbreviation such as --dat is unknown.
        for (const OptionRow& candidate : kOptionTable) {
            if (name == candidate.name) row = &candidate;
        }
        // A name that starts with "-", even "-" alone, is an unknown option; anything else, such
        // as a bare folder name, is an unexpected argument.
        if (!row) return UsageError(name.rfind("-", 0) == 0 ? "unknown option " + name : "unexpected argument " + name);
        std::string value;
        if (row->takesValue) {
            if (i + 1 >= args.size()) return UsageError(name + " needs a value");
            // The next argument is the value whatever it looks like: with "--data --fullscreen",
            // the folder name is --fullscreen.
            value = args[++i];
            if (value.empty()) return UsageError(name + " needs a value, not an empty one");
        }
        std::string problem;
        if (!row->apply(options, value, problem)) return UsageError(problem);
    }
    return options;
}

video::WindowSettings WindowSettingsFor(const ShowOptions& options, video::WindowSettings fromEnvironment) {
    // An option not given leaves its optional empty, so the environment's value stands; the flags
    // can only set fullscreen to true and vsync to false.
    video::WindowSettings settings = fromEnvironment;
    if (options.fullscreen) settings.fullscreen = *options.fullscreen;
    if (options.scale) settings.scale = *options.scale;
    if (options.vsync) settings.vsync = *options.vsync;
    return settings;
}

}  // namespace show
