// The show's programs as a whole: the show's first error, and what both programs do with their standard streams.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/show_data.h"
#include "support/subprocess.h"

namespace {

using testsupport::FolderNames;
using testsupport::RunProgram;
using testsupport::TempFolder;
namespace fs = std::filesystem;

// With no data in the current folder nor beside the program (a copy of it
// elsewhere), the show ends as it always did, and says where it looked.
TEST(ShowPrograms, NoDataAnywhereIsAnIoErrorOnTheArchive) {
    TempFolder place, folder;
    for (const std::string& program : {e2e::kMorva, e2e::kRender}) {
        std::string copy = place / fs::path(program).filename().string();
        fs::copy_file(program, copy);
        auto result = RunProgram({copy}, folder.path());
        EXPECT_EQ(result.status, 0) << program;
        EXPECT_EQ(result.out, "I/O error. (morva.dat)\n") << program;
        std::string share = (fs::path(place.path()).parent_path() / "share/games/morva").string();
        EXPECT_EQ(result.err, fs::path(program).filename().string() + ": no morva.dat in the current folder, " +
                                  place.path() + "/data or " + share + "\n")
            << program;
    }
}

// From a folder without data, the programs play the data beside them (the build tree's).
TEST(ShowPrograms, DataBesideTheProgramIsFoundFromAnyFolder) {
    TempFolder folder;
    auto render = [&](const std::string& log, const std::string& from) {
        return RunProgram({e2e::kRender, "--quiet", "--fps", "10", "--limit", "30", "--log", folder / log}, from);
    };
    auto away = render("away.csv", folder.path());
    EXPECT_EQ(away.status, 0) << away.err;
    EXPECT_EQ(away.err, "");
    auto there = render("there.csv", MORVA_DATA_DIR);
    EXPECT_EQ(away.out, there.out);
    EXPECT_EQ(testsupport::ReadText(folder / "away.csv"), testsupport::ReadText(folder / "there.csv"));
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"away.csv", "there.csv"}));
}

TEST(Morva, CommandLineMessages) {
    TempFolder folder, empty;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the start of standard output
        std::string err;  // the start of standard error
    } cases[] = {
        {{"--help"}, 0, "usage: morva [--data DIR]", ""},
        {{"-h"}, 0, "usage: morva [--data DIR]", ""},
        {{"--version"}, 0, "morva " MORVA_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "morva: unknown option --bogus\nusage: morva"},
        {{"--scale", "0"}, 2, "", "morva: --scale: a whole number from 1 to 16\nusage: morva"},
        {{"--data"}, 2, "", "morva: --data needs a value\nusage: morva"},
        {{"--data", empty / "missing"}, 2, "", "morva: " + (empty / "missing") + ": No such file or directory\n"},
        {{"--data", empty.path()}, 0, "I/O error. (morva.dat)\n", "morva: no morva.dat in " + empty.path() + "\n"},
    };
    for (Case& c : cases) {
        c.args.insert(c.args.begin(), e2e::kMorva);
        auto result = RunProgram(c.args, folder.path(), {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(result.status, c.status) << c.args[1] << ": " << result.err;
        EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.args[1] << ": " << result.out;
        EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << c.args[1] << ": " << result.err;
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "") << c.args[1];
        }
        if (c.out.empty()) {
            EXPECT_EQ(result.out, "") << c.args[1];
        }
    }
    EXPECT_TRUE(FolderNames(folder.path()).empty());
}

// --version names the program, its version and the project's licence, the
// same words from every program.
TEST(ShowPrograms, VersionNamesTheLicence) {
    TempFolder folder;
    std::string licence;
    for (const std::string& program : {e2e::kMorva, e2e::kRender, e2e::kBuildDir + "/morva-archive"}) {
        auto result = RunProgram({program, "--version"}, folder.path());
        EXPECT_EQ(result.status, 0) << program;
        EXPECT_EQ(result.err, "") << program;
        std::string name = fs::path(program).filename().string();
        size_t firstLine = result.out.find('\n');
        ASSERT_NE(firstLine, std::string::npos) << program << ": " << result.out;
        EXPECT_EQ(result.out.substr(0, firstLine), name + " " MORVA_VERSION);
        std::string rest = result.out.substr(firstLine + 1);
        EXPECT_EQ(rest.rfind("Copyright (C) 2026 the morva developers\nLicense MIT: ", 0), 0u)
            << program << ": " << rest;
        if (licence.empty()) licence = rest;
        EXPECT_EQ(rest, licence) << program;
    }
}

// Standard output that loses what is written: the show keeps its status and
// says so on standard error; the renderer, a tool, ends with status 1.
TEST(ShowPrograms, LostExitTextIsReported) {
    TempFolder folder;
    for (auto [program, status] : {std::pair{e2e::kMorva, 0}, {e2e::kRender, 1}}) {
        auto result =
            RunProgram(testsupport::ThroughShell(":", {program, "--data", folder.path()}, ">/dev/full"), folder.path());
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
