// The real-time show under faults: no display, no sound device, SIGINT and SIGTERM at start-up and mid-show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "faults/show_folder.h"
#include "support/subprocess.h"

namespace {

using faults::ShowFolder;
using Environment = std::vector<std::pair<std::string, std::string>>;

const Environment kNoWindowNoSound = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

using testsupport::CatchesSignal;

// What a running show has reached, read from /proc: the show's 100 Hz timer
// thread runs beside the main thread (both named after the program) from the
// moment the show starts playing.
bool ShowIsPlaying(int pid) {
    int named = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "morva") ++named;
    }
    return named >= 2;
}

template <typename Condition>
void WaitFor(Condition reached) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reached() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

enum class When { StartUp, MidShow };

// SIGINT (Ctrl+C), SIGTERM and SIGHUP end the show as Escape does, whenever they come:
// the display closed, the exit text printed, status 0.
TEST(ShowFaults, InterruptAndTerminationEndTheShowLikeEscape) {
    struct Case {
        int signal;
        When when;
    } cases[] = {
        {SIGINT, When::StartUp},  {SIGTERM, When::StartUp}, {SIGINT, When::MidShow},
        {SIGTERM, When::MidShow}, {SIGHUP, When::MidShow},  // the terminal or SSH session went away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.when == When::StartUp ? " at start-up" : " mid-show"));
        ShowFolder folder;
        folder.Write();
        testsupport::TempFolder outputs;
        auto show = testsupport::StartProgram({faults::ShowProgram()}, folder.path(), kNoWindowNoSound, outputs);
        WaitFor([&] { return CatchesSignal(show.pid, c.signal); });
        if (c.when == When::MidShow) WaitFor([&] { return ShowIsPlaying(show.pid); });
        kill(show.pid, c.signal);
        auto result = testsupport::WaitProgram(show);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, folder.ExitText());
        EXPECT_FALSE(faults::SanitizerReported(result.err)) << result.err;
    }
}

// Over SSH with no display: the display's own reason, then the show's message.
TEST(ShowFaults, NoDisplayEndsWithTheDisplayMessage) {
    ShowFolder folder;
    folder.Write();
    auto result = folder.Run({faults::ShowProgram()},
                             {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":7391"}, {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "VESA 2.0 required.\n");
    EXPECT_NE(result.err.find("morva: no display: "), std::string::npos) << result.err;
    EXPECT_FALSE(faults::SanitizerReported(result.err)) << result.err;
}

// No sound device: the show says so in one line of its own, without the
// sound library's messages (ALSA prints eight lines of its own for a missing
// card), runs silent and still ends as usual.
TEST(ShowFaults, NoSoundDeviceRunsSilent) {
    const struct {
        const char* name;
        Environment sound;
    } cases[] = {
        {"an unknown SDL sound driver", {{"SDL_AUDIODRIVER", "no-such-device"}}},
        {"ALSA without its card", {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "morva-no-such-card"}}},
    };
    const std::regex oneLine("morva: no sound output \\([^\n]*\\); the show runs silent\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowFolder folder;
        folder.Write();
        testsupport::TempFolder outputs;
        Environment environment = c.sound;
        environment.emplace_back("SDL_VIDEODRIVER", "dummy");
        auto show = testsupport::StartProgram({faults::ShowProgram()}, folder.path(), environment, outputs);
        WaitFor([&] { return ShowIsPlaying(show.pid); });
        kill(show.pid, SIGTERM);
        auto result = testsupport::WaitProgram(show);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, folder.ExitText());
        EXPECT_TRUE(std::regex_match(result.err, oneLine)) << result.err;
    }
}

// Whether a child has ended (a zombie not yet waited for), from /proc.
bool HasEnded(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t name = line.rfind(')');
    return name == std::string::npos || line.compare(name + 1, 3, " Z ") == 0;
}

// A sound server that dies mid-show: a real PulseAudio of the test's own,
// killed while the show plays through it. One line says so, and the show
// plays on silently, in real time, to its end. Skipped without PulseAudio.
TEST(Morva, SoundServerLostMidShowRunsSilent) {
    const std::string server = "/usr/bin/pulseaudio";
    if (access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << server << " (Debian: pulseaudio)";
    testsupport::TempFolder home, serverOutputs, outputs;
    const std::string socket = home / "native";
    Environment environment = {{"HOME", home.path()}, {"XDG_RUNTIME_DIR", home.path()}};
    auto pulse = testsupport::StartProgram(
        {server, "--daemonize=no", "--system=false", "-n", "--exit-idle-time=-1", "--use-pid-file=false",
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket, "--load=module-null-sink"},
        home.path(), environment, serverOutputs);
    WaitFor([&] { return std::filesystem::exists(socket) || HasEnded(pulse.pid); });
    ASSERT_TRUE(std::filesystem::exists(socket)) << testsupport::ReadText(serverOutputs / "err");

    ShowFolder folder;
    folder.Write();
    environment.insert(
        environment.end(),
        {{"PULSE_SERVER", "unix:" + socket}, {"SDL_AUDIODRIVER", "pulseaudio"}, {"SDL_VIDEODRIVER", "dummy"}});
    // 3.68 seconds before the show's end.
    auto show =
        testsupport::StartProgram({faults::ShowProgram(), "--start", "145"}, folder.path(), environment, outputs);
    WaitFor([&] { return ShowIsPlaying(show.pid) || HasEnded(show.pid); });
    auto playing = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pulse.pid, SIGKILL);
    testsupport::WaitProgram(pulse);
    WaitFor([&] { return HasEnded(show.pid); });
    auto played = std::chrono::steady_clock::now() - playing;
    if (!HasEnded(show.pid)) kill(show.pid, SIGKILL);
    auto result = testsupport::WaitProgram(show);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, folder.ExitText());
    EXPECT_TRUE(
        std::regex_match(result.err, std::regex("morva: sound output lost \\([^\n]*\\); the show runs silent\n")))
        << result.err;
    // Not raced to the end once silent: the silent stream plays in real time.
    EXPECT_GE(played, std::chrono::seconds(3));
}

// Started from a terminal and stopped with Ctrl+C mid-show: the terminal's
// settings are as they were before the show, and what was typed is gone.
TEST(ShowFaults, TerminalIsAsItWasAfterCtrlC) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);

    ShowFolder folder;
    folder.Write();
    testsupport::TempFolder outputs;
    std::fflush(nullptr);
    pid_t show = fork();
    if (show == 0) {
        dup2(terminal, STDIN_FILENO);
        int out = open((outputs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((outputs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        for (const auto& [name, value] : kNoWindowNoSound) setenv(name.c_str(), value.c_str(), 1);
        execl(faults::ShowProgram().c_str(), faults::ShowProgram().c_str(), nullptr);
        _exit(127);
    }
    WaitFor([&] { return ShowIsPlaying(show); });
    // Keys typed meanwhile, as a person would, then Ctrl+C.
    ASSERT_EQ(write(master, "abc\n", 4), 4);
    kill(show, SIGINT);
    int raw = 0;
    waitpid(show, &raw, 0);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    // The keys typed during the show do not reach the shell.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    char left[8];
    EXPECT_EQ(read(terminal, left, sizeof left), -1);
    close(terminal);
    close(master);

    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(testsupport::ReadText(outputs / "out"), folder.ExitText());
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.c_cc), NCCS),
              std::string(reinterpret_cast<const char*>(before.c_cc), NCCS));
    EXPECT_FALSE(faults::SanitizerReported(testsupport::ReadText(outputs / "err")));
}

}  // namespace
