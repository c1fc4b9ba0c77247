// The show's programs as a whole: the show's first error, and what both programs do with their standard streams.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/show_data.h"
#include "support/subprocess.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempFolder;
namespace fs = std::filesystem;

TEST(Morva, EmptyFolderIsAnIoErrorOnTheArchive) {
    TempFolder folder;
    auto result = RunProgram({e2e::kMorva}, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "I/O error. (morva.dat)\n");
}

// Standard output that loses what is written: the show keeps its status and
// says so on standard error; the renderer, a tool, ends with status 1.
TEST(ShowPrograms, LostExitTextIsReported) {
    TempFolder folder;
    for (auto [program, status] : {std::pair{e2e::kMorva, 0}, {e2e::kRender, 1}}) {
        auto result = RunProgram(testsupport::ThroughShell(":", {program}, ">/dev/full"), folder.path());
        EXPECT_EQ(result.status, status) << program;
        EXPECT_NE(result.err.find("the exit text could not be written to standard output"), std::string::npos)
            << program << ": " << result.err;
    }
}

// Started with 0, 1 or 2 closed, a program must not hand that number to a
// file of its own (the sound, a window's socket, the log): it becomes /dev/null.
TEST(ShowPrograms, ClosedStandardStreamsBecomeDevNull) {
    TempFolder folder;
    e2e::MakeTestShowFolder(folder.path());
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int closed;
    } cases[] = {
        {e2e::kMorva, {}, 1},
        {e2e::kMorva, {}, 0},
        {e2e::kRender, {"--quiet", "--log", folder / "log.csv"}, 1},
        {e2e::kRender, {"--log", folder / "log.csv"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        TempFolder outputs;
        auto running = testsupport::StartProgram(testsupport::ThroughShell(":", argv, std::to_string(c.closed) + ">&-"),
                                                 folder.path(),
                                                 {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, outputs);
        // Once its signal handlers are in place the program is well into main.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!testsupport::CatchesSignal(running.pid, SIGTERM) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::error_code error;
        std::string seen =
            fs::read_symlink("/proc/" + std::to_string(running.pid) + "/fd/" + std::to_string(c.closed), error);
        EXPECT_EQ(seen, "/dev/null") << c.program << " with " << c.closed << " closed";
        kill(running.pid, SIGTERM);
        testsupport::WaitProgram(running);
    }
    // The log, whose descriptor could have been 1, holds no exit text.
    auto result = RunProgram(
        testsupport::ThroughShell(":", {e2e::kRender, "--quiet", "--limit", "3", "--log", folder / "log.csv"}, ">&-"),
        folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(testsupport::ReadText(folder / "log.csv").rfind("frame,part,tick\n0,0,0\n", 0), 0u);
}

}  // namespace
