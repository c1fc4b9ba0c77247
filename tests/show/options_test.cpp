// morva's command line: each option read into the record, mistakes found before anything opens, options over variables.
#include <gtest/gtest.h>

#include "show/options.h"

namespace {

using show::ParseShowOptions;
using show::ShowOptions;
using Action = ShowOptions::Action;

// Each case lists the arguments and the record fields they should set; an unset optional means the
// option was not given, so nothing overrides it later. Times become hundredths of a second: "1:16"
// is 76 seconds, so 7600, and "148.67" gives 14867.
TEST(ShowOptions, ReadsEachOptionIntoTheRecord) {
    struct Case {
        std::vector<std::string> args;
        std::string dataDir;
        std::optional<bool> fullscreen;
        std::optional<int> scale;
        std::optional<bool> vsync;
        // Defaults to empty, so cases that leave out this last field expect no start tick.
        std::optional<int32_t> startTick = {};
    } cases[] = {
        {{}, "", {}, {}, {}},
        {{"--start", "1:16"}, "", {}, {}, {}, 7600},
        {{"--start", "0"}, "", {}, {}, {}, 0},
        {{"--start", "148.67"}, "", {}, {}, {}, 14867},
        {{"--data", "/srv/show"}, "/srv/show", {}, {}, {}},
        {{"--fullscreen"}, "", true, {}, {}},
        {{"--scale", "1"}, "", {}, 1, {}},
        {{"--scale", "16"}, "", {}, 16, {}},
        {{"--no-vsync"}, "", {}, {}, false},
        {{"--scale", "2", "--data", "d", "--no-vsync", "--fullscreen"}, "d", true, 2, false},
        {{"--scale", "2", "--scale", "3"}, "", {}, 3, {}},
    };
    // Every case here must parse as play; on failure the message also shows the parser's problem
    // text.
    for (const Case& c : cases) {
        ShowOptions options = ParseShowOptions(c.args);
        // The empty-argument case has no args[0], so it is labelled "(none)" instead.
        std::string said = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(options.action, Action::kPlay) << said << ": " << options.problem;
        EXPECT_EQ(options.dataDir, c.dataDir) << said;
        EXPECT_EQ(options.fullscreen, c.fullscreen) << said;
        EXPECT_EQ(options.scale, c.scale) << said;
        EXPECT_EQ(options.vsync, c.vsync) << said;
        EXPECT_EQ(options.startTick, c.startTick) << said;
    }
}

// Help and version win over options read before them and stop reading: "-h --bogus" is help, not
// an unknown option. Each mistake yields the usage-error action with its exact message, including
// out-of-range, non-numeric and overflowing scales.
TEST(ShowOptions, HelpVersionAndMistakes) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::string problem;
    } cases[] = {
        {{"--help"}, Action::kHelp, ""},
        {{"-h", "--bogus"}, Action::kHelp, ""},
        {{"--scale", "2", "--version"}, Action::kVersion, ""},
        {{"--bogus"}, Action::kUsageError, "unknown option --bogus"},
        {{"-x"}, Action::kUsageError, "unknown option -x"},
        {{"morva.dat"}, Action::kUsageError, "unexpected argument morva.dat"},
        {{"--data"}, Action::kUsageError, "--data needs a value"},
        {{"--data", ""}, Action::kUsageError, "--data needs a value, not an empty one"},
        {{"--scale", "0"}, Action::kUsageError, "--scale: a whole number from 1 to 16"},
        {{"--scale", "17"}, Action::kUsageError, "--scale: a whole number from 1 to 16"},
        {{"--scale", "-1"}, Action::kUsageError, "--scale: a whole number from 1 to 16"},
        {{"--scale", "2x"}, Action::kUsageError, "--scale: a whole number from 1 to 16"},
        {{"--scale", "99999999999999999999"}, Action::kUsageError, "--scale: a whole number from 1 to 16"},
        {{"--start"}, Action::kUsageError, "--start needs a value"},
        {{"--start", "148.68"}, Action::kUsageError, "--start: past the end of the show"},
        {{"--start", "1:60"},
         Action::kUsageError,
         "--start: a time is seconds or m:ss (for example 76, 75.98 or 1:16), not \"1:60\""},
        // A mistake before --help is still a mistake: options are read in order.
        {{"--scale", "0", "--help"}, Action::kUsageError, "--scale: a whole number from 1 to 16"},
    };
    for (const Case& c : cases) {
        ShowOptions options = ParseShowOptions(c.args);
        // Every case here has at least one argument, so args[0] exists for the failure label.
        EXPECT_EQ(options.action, c.action) << c.args[0];
        EXPECT_EQ(options.problem, c.problem) << c.args[0];
    }
}

// The environment stands for the settings taken from the variable: fullscreen on, scale 3, vsync
// off. An option replaces only the field it names; "--fullscreen --no-vsync" asks for what the
// environment already has, so nothing changes.
TEST(ShowOptions, AnOptionWinsOverTheVariable) {
    video::WindowSettings environment{true, 3, false};
    struct Case {
        std::vector<std::string> args;
        video::WindowSettings expected;
    } cases[] = {
        {{}, {true, 3, false}},
        {{"--scale", "2"}, {true, 2, false}},
        {{"--fullscreen", "--no-vsync"}, {true, 3, false}},
    };
    for (const Case& c : cases) {
        video::WindowSettings settings = show::WindowSettingsFor(ParseShowOptions(c.args), environment);
        EXPECT_EQ(settings.fullscreen, c.expected.fullscreen);
        EXPECT_EQ(settings.scale, c.expected.scale);
        EXPECT_EQ(settings.vsync, c.expected.vsync);
    }
    // Starting from default settings, the three options alone must set all three fields.
    video::WindowSettings fromDefaults = show::WindowSettingsFor(
        ParseShowOptions({"--fullscreen", "--scale", "4", "--no-vsync"}), video::WindowSettings{});
    EXPECT_TRUE(fromDefaults.fullscreen);
    EXPECT_EQ(fromDefaults.scale, 4);
    EXPECT_FALSE(fromDefaults.vsync);
}

}  // namespace
