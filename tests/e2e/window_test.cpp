// The show in a real window on a virtual X server: its pixels reach the screen, and Escape ends it with the exit text.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_set>

#include "e2e/show_data.h"
#include "support/subprocess.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempFolder;
namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

// An X server on a display number it picks itself (free at that moment),
// stopped when this goes.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ends[2];
        if (pipe(ends) != 0) return;
        server_ = testsupport::StartProgram(
            {"/usr/bin/Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"},
            "/", {}, outputs_);
        close(ends[1]);
        std::string number;
        pollfd wait{ends[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 30000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        close(ends[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (server_.pid > 0) {
            kill(server_.pid, SIGTERM);
            testsupport::WaitProgram(server_);
        }
    }
    const std::string& name() const { return name_; }  // empty when the server did not start

private:
    TempFolder outputs_;
    testsupport::RunningProgram server_;
    std::string name_;
};

// The window's pixels as RGB, through ffmpeg's X11 capture.
std::string Screenshot(const std::string& window, const Environment& environment) {
    auto shot = RunProgram({"/usr/bin/ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-window_id", window,
                            "-i", environment[0].second, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                           "/", environment);
    return shot.out;
}

// Most of the window lit, in many colours: a picture of the show, not an
// empty, black or single-colour window.
bool ShowsPicture(const std::string& rgb) {
    if (rgb.size() != 640u * 480u * 3u) return false;
    size_t lit = 0;
    std::unordered_set<uint32_t> colours;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        uint32_t colour = uint8_t(rgb[i]) << 16 | uint8_t(rgb[i + 1]) << 8 | uint8_t(rgb[i + 2]);
        lit += colour != 0;
        colours.insert(colour);
    }
    return lit > rgb.size() / 3 * 9 / 10 && colours.size() >= 100;
}

// The show's window, once it is there (30 s at most); without one the show
// is killed, the test fails and the result is empty.
std::string ShowWindowOf(testsupport::RunningProgram& show, const Environment& environment) {
    auto search = RunProgram({"/usr/bin/timeout", "30", "/usr/bin/xdotool", "search", "--sync", "--name", "^morva$"},
                             "/", environment);
    std::string window = search.out.substr(0, search.out.find('\n'));
    if (window.empty()) {
        kill(show.pid, SIGKILL);
        testsupport::WaitProgram(show);
        ADD_FAILURE() << "no window: " << search.err;
    }
    return window;
}

// Starts the show from a folder, waits for its picture in the window, then ends it with Escape.
void PlayUntilEscape(const std::string& startFolder, const Environment& environment) {
    TempFolder showOutputs;
    auto show = testsupport::StartProgram({e2e::kMorva}, startFolder, environment, showOutputs);
    std::string window = ShowWindowOf(show, environment);
    if (window.empty()) return;
    // The opening fades its first picture in from black within seconds.
    bool seen = false;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!seen && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        seen = ShowsPicture(Screenshot(window, environment));
    }
    EXPECT_TRUE(seen) << "the window never showed the show's picture";
    RunProgram({"/usr/bin/xdotool", "key", "--window", window, "Escape"}, "/", environment);
    auto result = testsupport::WaitProgram(show);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, e2e::ExitText());
}

// Started in its data folder, and from a folder without data: the show then
// plays the data beside the program, and leaves that folder as it was.
TEST(ShowWindow, ShowsTheShowAndEndsOnEscape) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/ffmpeg"}) {
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " missing";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    Environment environment{{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}};
    TempFolder elsewhere;
    for (const std::string& folder : {e2e::kDataDir, elsewhere.path()}) {
        SCOPED_TRACE("started in " + folder);
        PlayUntilEscape(folder, environment);
    }
    EXPECT_TRUE(testsupport::FolderNames(elsewhere.path()).empty());
}

// The window's title once it begins with `wanted` (or what it said last, after 20 s).
std::string TitleOnceItBegins(const std::string& window, const std::string& wanted, const Environment& environment) {
    std::string title;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        title = RunProgram({"/usr/bin/xdotool", "getwindowname", window}, "/", environment).out;
        if (!title.empty() && title.back() == '\n') title.pop_back();
        if (title.rfind(wanted, 0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return title;
}

// The player's keys in a real window: Space pauses (the title says where the
// show stands), each jump key lands on its tick while paused, Space resumes,
// Escape still ends the show with its exit text.
TEST(ShowWindow, PlayerKeysPauseAndJump) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool"}) {
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " missing";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    Environment environment{{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}};
    TempFolder showOutputs;
    auto show = testsupport::StartProgram({e2e::kMorva, "--start", "1:00"}, e2e::kDataDir, environment, showOutputs);
    std::string window = ShowWindowOf(show, environment);
    if (window.empty()) return;
    auto press = [&](const char* key) {
        RunProgram({"/usr/bin/xdotool", "key", "--window", window, key}, "/", environment);
    };
    // Paused a moment after 1:00, wherever that is; then every jump from there.
    press("space");
    std::string paused = TitleOnceItBegins(window, "morva - paused at ", environment);
    int minutes = -1, seconds = -1, hundredths = -1;
    ASSERT_EQ(std::sscanf(paused.c_str(), "morva - paused at %d:%d.%d", &minutes, &seconds, &hundredths), 3) << paused;
    int at = (minutes * 60 + seconds) * 100 + hundredths;
    EXPECT_GE(at, 6000);
    auto title = [](int ticks) {
        char text[64];
        std::snprintf(text, sizeof text, "morva - paused at %d:%02d.%02d", ticks / 6000, ticks / 100 % 60, ticks % 100);
        return std::string(text);
    };
    struct Jump {
        const char* key;
        int ticks;
    } jumps[] = {
        {"Right", at + 500}, {"Left", at}, {"Next", 7147}, {"Prior", 2}, {"3", 11964},
        {"Prior", 7147},     {"1", 2},     {"Home", 0},    {"2", 7147},
    };
    for (const Jump& jump : jumps) {
        press(jump.key);
        EXPECT_EQ(TitleOnceItBegins(window, title(jump.ticks), environment), title(jump.ticks)) << jump.key;
    }
    // Resumed: the title is the plain name again, so the show is found by it.
    press("space");
    auto resumed = RunProgram({"/usr/bin/timeout", "20", "/usr/bin/xdotool", "search", "--sync", "--name", "^morva$"},
                              "/", environment);
    EXPECT_EQ(resumed.out.substr(0, resumed.out.find('\n')), window);
    press("Escape");
    auto result = testsupport::WaitProgram(show);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, e2e::ExitText());
}

}  // namespace
