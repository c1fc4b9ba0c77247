// The programs end to end: morva-render on a virtual clock, and morva itself.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "common/archive_pack.h"
#include "common/mp3_encode.h"
#include "parts/timeline.h"
#include "support/subprocess.h"

namespace {

using testsupport::FolderNames;
using testsupport::RunProgram;
using testsupport::TempFolder;
namespace fs = std::filesystem;

// Both programs are run from the build folder given by MORVA_BUILD_DIR.
const std::string kMorva = std::string(MORVA_BUILD_DIR) + "/morva";
const std::string kRender = std::string(MORVA_BUILD_DIR) + "/morva-render";
// The exit text of the test data, with CR LF line ends and blank lines around it; a finished run
// prints it to standard output.
const std::string kExitText = "\r\n  m o r v a  (test data)\r\n\r\n";

// The built show data, with the exit text of the tests as a loose file.
void CopyShowArchive(const TempFolder& folder) {
    // copy_file without options throws if morva.dat already exists, so a folder can take this only
    // once; MakeShowData calls it first.
    fs::copy_file(std::string(MORVA_DATA_DIR) + "/morva.dat", folder / "morva.dat");
    std::vector<uint8_t> text(kExitText.begin(), kExitText.end());
    // The exit text file gets a terminating zero byte after the text.
    text.push_back(0);
    toolkit::WriteFile(folder / "quendral.asc", text);
}

// A show folder: the built Archive, the tests' exit text, and half a second of soundtrack.
void MakeShowData(const TempFolder& folder) {
    CopyShowArchive(folder);
    // Interleaved stereo: 44100 samples in all, 22050 per channel, which at 44100 Hz is half a
    // second.
    std::vector<int16_t> pcm(22050 * 2);
    // A sine of amplitude 6000 that advances 0.03 radians per sample; interleaving gives the right
    // channel the next step of the same wave.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(6000 * std::sin(double(i) * 0.03));
    toolkit::WriteFile(folder / "morva.mp3", toolkit::EncodeMp3(pcm, 2, 44100, 128));
}

// One row of the render log: frame number, part index and that part's tick.
struct LogRow {
    int64_t frame;
    int part;
    int tick;
};

// The first line goes to header; each later line is read as three numbers with the commas taken
// into chars and not checked, and every line gives a row, its fields left zero where reading
// stopped.
std::vector<LogRow> ReadLog(const std::string& path, std::string& header) {
    std::ifstream file(path);
    std::getline(file, header);
    std::vector<LogRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        LogRow row{};
        char comma1, comma2;
        std::istringstream(line) >> row.frame >> comma1 >> row.part >> comma2 >> row.tick;
        rows.push_back(row);
    }
    return rows;
}

// At 100 frames a second each frame is one tick later: part 0 sees ticks 0
// and 1, each demo part starts with the tick left over (1) plus one, restarts
// at 0, and hands over when its TickCount has passed its length.
TEST(MorvaRender, LogShowsEveryPartForItsLength) {
    TempFolder folder;
    MakeShowData(folder);
    // --fps 100 and no --limit: the whole show is rendered one tick per frame, with the show data
    // in the working folder.
    auto result = RunProgram({kRender, "--fps", "100", "--log", folder / "log.csv"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kExitText);
    std::string header;
    std::vector<LogRow> rows = ReadLog(folder / "log.csv", header);
    // The header names the three columns in this order.
    EXPECT_EQ(header, "frame,part,tick");
    std::map<int, std::vector<int>> ticksOfPart;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Frame numbers run from 0 without a gap, and parts never go back.
        ASSERT_EQ(rows[i].frame, int64_t(i));
        if (i > 0) {
            ASSERT_GE(rows[i].part, rows[i - 1].part);
        }
        // Each part's ticks are kept in log order.
        ticksOfPart[rows[i].part].push_back(rows[i].tick);
    }
    EXPECT_EQ(ticksOfPart[0], (std::vector<int>{0, 1}));
    for (auto [part, length] :
         {std::pair{1, parts::kOpeningLength}, {2, parts::kMorphSceneLength}, {3, parts::kThanksLength}}) {
        // The expected list for length L has L + 2 entries, 2 and then 1 to L + 1, so length 2
        // gives {2, 1, 2, 3}.
        std::vector<int> expected{2};
        for (int tick = 1; tick <= length + 1; ++tick) expected.push_back(tick);
        EXPECT_EQ(ticksOfPart[part], expected) << "part " << part;
    }
    // The last part is logged for a single frame before the show ends.
    EXPECT_EQ(ticksOfPart[4], (std::vector<int>{2}));
}

// Reads a PNG through libpng's simplified API as packed 8-bit RGB, three bytes a pixel; if the
// file cannot be opened it returns an empty vector and leaves width and height as they were.
std::vector<uint8_t> DecodeRgb(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE uses the chosen format, so a 640 x 480 frame takes 640 * 480 * 3 = 921600
    // bytes.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Row stride 0 means the rows follow each other with no padding.
    png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    width = int(image.width);
    height = int(image.height);
    return rgb;
}

TEST(MorvaRender, FramesInRangeAreWrittenAndRepeatByteForByte) {
    TempFolder folder;
    MakeShowData(folder);
    std::vector<std::string> names;
    std::string logs[2];
    // The same render twice, into separate frames folders and logs.
    for (int run = 0; run < 2; ++run) {
        std::string frames = folder / ("frames" + std::to_string(run));
        std::string log = folder / ("log" + std::to_string(run) + ".csv");
        // The root as working folder, so the data is found only through --data.
        auto result = RunProgram(
            {kRender, "--fps", "10", "--data", folder.path(), "--frames", frames, "--range", "2:4", "--log", log}, "/");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, kExitText);
        logs[run] = testsupport::ReadText(log);
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(frames)) written.push_back(entry.path().filename());
        std::sort(written.begin(), written.end());
        // --range 2:4 includes both ends, so exactly frames 2, 3 and 4 are written, named with six
        // zero-padded digits.
        EXPECT_EQ(written, (std::vector<std::string>{"frame-000002.png", "frame-000003.png", "frame-000004.png"}));
        if (run == 1) {
            for (const std::string& name : written) {
                // The second run's frames must equal the first's byte for byte.
                EXPECT_EQ(testsupport::ReadText(folder / "frames0/" + name), testsupport::ReadText(frames + "/" + name))
                    << name;
            }
        }
    }
    EXPECT_EQ(logs[0], logs[1]);
    // Over 1000 bytes: the log has rows beyond the three frames of the range.
    EXPECT_GT(logs[0].size(), 1000u);
    // Frame 2 is part 1's first call (nothing drawn yet); frame 3 shows its picture.
    int width = 0, height = 0;
    std::vector<uint8_t> blank = DecodeRgb(folder / "frames0/frame-000002.png", width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // All bytes zero: the frame is entirely black.
    EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](uint8_t b) { return b == 0; }));
    std::vector<uint8_t> drawn = DecodeRgb(folder / "frames0/frame-000003.png", width, height);
    // Some nonzero byte: something was drawn by frame 3.
    EXPECT_FALSE(std::all_of(drawn.begin(), drawn.end(), [](uint8_t b) { return b == 0; }));
}

TEST(MorvaRender, EndsLikeTheShowOnAFatalError) {
    TempFolder folder;
    // No data at all: the renderer ends with status 0 and the show's I/O error text, as the show
    // does.
    auto result = RunProgram({kRender, "--data", folder.path()}, "/");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "I/O error. (morva.dat)\n");
    CopyShowArchive(folder);
    // With the archive and exit text but no soundtrack, the renderer fails on its own terms:
    // status 1 and a system error naming the file.
    result = RunProgram({kRender, "--data", folder.path()}, "/");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morva.mp3: No such file or directory\n");
}

// With no data in the current folder nor beside the program (a copy of it
// elsewhere), the show ends as it always did, and says where it looked.
TEST(ShowPrograms, NoDataAnywhereIsAnIoErrorOnTheArchive) {
    TempFolder place, folder;
    for (const std::string& program : {kMorva, kRender}) {
        // A copy in a folder without data, run from another empty folder, so no place searched
        // holds morva.dat.
        std::string copy = place / fs::path(program).filename().string();
        fs::copy_file(program, copy);
        auto result = RunProgram({copy}, folder.path());
        EXPECT_EQ(result.status, 0) << program;
        EXPECT_EQ(result.out, "I/O error. (morva.dat)\n") << program;
        // The third place is share/games/morva beside the copy's parent folder: a copy in /a/b is
        // told about /a/share/games/morva.
        std::string share = (fs::path(place.path()).parent_path() / "share/games/morva").string();
        // The message starts with the program's own file name and lists the working folder, the
        // data folder next to the copy and that share folder.
        EXPECT_EQ(result.err, fs::path(program).filename().string() + ": no morva.dat in the current folder, " +
                                  place.path() + "/data or " + share + "\n")
            << program;
    }
}

// From a folder without data, the programs play the data beside them (the build tree's).
TEST(ShowPrograms, DataBesideTheProgramIsFoundFromAnyFolder) {
    TempFolder folder;
    // --quiet, 30 frames at 10 fps, logging into the test folder; from is the folder the renderer
    // starts in.
    auto render = [&](const std::string& log, const std::string& from) {
        return RunProgram({kRender, "--quiet", "--fps", "10", "--limit", "30", "--log", folder / log}, from);
    };
    auto away = render("away.csv", folder.path());
    EXPECT_EQ(away.status, 0) << away.err;
    EXPECT_EQ(away.err, "");
    // The same render, started from the data folder itself.
    auto there = render("there.csv", MORVA_DATA_DIR);
    // Same output and the same log from both places: the data beside the program is the data that
    // was played.
    EXPECT_EQ(away.out, there.out);
    EXPECT_EQ(testsupport::ReadText(folder / "away.csv"), testsupport::ReadText(folder / "there.csv"));
    // Only the two logs: starting in this folder wrote nothing else there.
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"away.csv", "there.csv"}));
}

TEST(Morva, CommandLineMessages) {
    TempFolder folder, empty;
    // out and err are prefixes; an empty one requires that stream to be wholly empty.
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
    // The cases check --data early: a missing folder is a usage error with status 2, while an
    // existing one without morva.dat plays on to the I/O error with status 0.
    for (Case& c : cases) {
        c.args.insert(c.args.begin(), kMorva);
        // The dummy SDL drivers let the show start without a display or a sound device.
        auto result = RunProgram(c.args, folder.path(), {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(result.status, c.status) << c.args[1] << ": " << result.err;
        // rfind with start 0 returns 0 only when the stream begins with the expected text.
        EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.args[1] << ": " << result.out;
        EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << c.args[1] << ": " << result.err;
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "") << c.args[1];
        }
        if (c.out.empty()) {
            EXPECT_EQ(result.out, "") << c.args[1];
        }
    }
    // No case writes into the working folder.
    EXPECT_TRUE(FolderNames(folder.path()).empty());
}

// True once the process catches SIGTERM (its handler is installed).
bool CatchesSigterm(int pid) {
    // Reads the kernel's status file for the process; if the process is gone the file does not
    // open and the function returns false.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // SigCgt is a hex mask of caught signals with signal n at bit n - 1; stoull skips the tab
        // after the label.
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

TEST(Morva, TerminationEndsTheShowLikeEscape) {
    TempFolder folder, outputs;
    MakeShowData(folder);
    auto show = testsupport::StartProgram({kMorva}, folder.path(),
                                          {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, outputs);
    // Waits up to 30 seconds, polling every 2 ms, so the signal is not sent before it would be
    // caught; after that it is sent anyway.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!CatchesSigterm(show.pid) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(show.pid, SIGTERM);
    // The ended show's status and outputs are collected here.
    auto result = testsupport::WaitProgram(show);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kExitText);
}

// A real window on a virtual X server: it opens at 640 x 480 and Escape ends the show.
TEST(Morva, WindowUnderXvfbEndsOnEscape) {
    // The test needs both programs at these paths and is skipped otherwise.
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    TempFolder folder, serverOutputs, showOutputs;
    MakeShowData(folder);
    // Display numbers 200 to 699 come from the process id, so test runs at the same moment rarely
    // share a server: pid 12345 gives :545.
    std::string display = ":" + std::to_string(200 + getpid() % 500);
    auto server = testsupport::StartProgram(
        {"/usr/bin/Xvfb", display, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, folder.path(), {}, serverOutputs);
    // Xvfb is ready once its socket for this display number appears; the wait gives up after 30
    // seconds.
    std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(socket) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The show gets the display and a dummy sound driver only, so its video goes to a real window
    // on that server.
    std::vector<std::pair<std::string, std::string>> environment{{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}};
    auto show = testsupport::StartProgram({kMorva}, folder.path(), environment, showOutputs);
    // xdotool --sync waits for a window named exactly morva; timeout bounds that wait at 30
    // seconds.
    auto search = RunProgram({"/usr/bin/timeout", "30", "/usr/bin/xdotool", "search", "--sync", "--name", "^morva$"},
                             folder.path(), environment);
    // The first output line is the window id; it stays empty if no window was found.
    std::string window = search.out.substr(0, search.out.find('\n'));
    if (!window.empty()) {
        auto geometry = RunProgram({"/usr/bin/xdotool", "getwindowgeometry", window}, folder.path(), environment);
        // The window must be 640 x 480 on the 800 x 600 screen.
        EXPECT_NE(geometry.out.find("640x480"), std::string::npos) << geometry.out;
        // Escape is sent to that window; the show should then end by itself.
        RunProgram({"/usr/bin/xdotool", "key", "--window", window, "Escape"}, folder.path(), environment);
    } else {
        ADD_FAILURE() << "no window: " << search.err;
        // Without a window the show is killed, so waiting for it cannot hang.
        kill(show.pid, SIGKILL);
    }
    auto result = testsupport::WaitProgram(show);
    // The server is stopped only after the show has ended, since the show needs it until then.
    kill(server.pid, SIGTERM);
    testsupport::WaitProgram(server);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kExitText);
}

// What sits at an output's name before the render: none of these is ever
// replaced, and nothing is rendered.
TEST(MorvaRender, RefusesOutputsThatAreNotRegularFiles) {
    TempFolder folder, out;
    MakeShowData(folder);
    // Output names are taken by a FIFO, a folder, a Unix socket and, where allowed, a character
    // device.
    mkfifo((out / "fifo.mp4").c_str(), 0644);
    fs::create_directory(out / "folder.mp4");
    // The socket file is made by bind and stays after the descriptor is closed.
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (out / "socket.mp4").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(sock);
    // A copy of /dev/full, where the system allows making one (as root).
    bool device = mknod((out / "full.mp4").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    struct Case {
        const char* option;
        std::string path;
        const char* message;
    } cases[] = {
        {"--video", out / "fifo.mp4", "not a regular file"}, {"--video", out / "socket.mp4", "not a regular file"},
        {"--video", out / "full.mp4", "not a regular file"}, {"--video", out / "folder.mp4", "is a folder"},
        {"--video", "/dev/full", "not a regular file"},      {"--log", out / "fifo.mp4", "not a regular file"},
        {"--log", "/dev/full", "not a regular file"},
    };
    std::vector<std::string> before = FolderNames(out.path());
    for (const Case& c : cases) {
        // Skipped when the device could not be made.
        if (c.path == out / "full.mp4" && !device) continue;
        // --limit 3 keeps any render short; the check must come before rendering starts.
        auto result = RunProgram({kRender, "--limit", "3", c.option, c.path}, folder.path());
        EXPECT_EQ(result.status, 1) << c.path;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.path << ": " << result.err;
        // No exit text on standard output: nothing was rendered.
        EXPECT_EQ(result.out, "") << c.path << ": rendering started";
    }
    // Nothing was added or removed, and the special files keep their kinds.
    EXPECT_EQ(FolderNames(out.path()), before);
    EXPECT_TRUE(fs::is_fifo(out / "fifo.mp4"));
    EXPECT_TRUE(fs::is_socket(out / "socket.mp4"));
    if (device) {
        EXPECT_TRUE(fs::is_character_file(out / "full.mp4"));
    }
}

// A mistake in the options or the inputs leaves every file as it was.
TEST(MorvaRender, OptionsAndInputsAreCheckedBeforeAnyOutputIsMade) {
    TempFolder folder, out;
    MakeShowData(folder);
    toolkit::WriteFile(out / "keep.csv", std::vector<uint8_t>{'o', 'l', 'd'});
    // Mistakes paired with outputs: a refused video name, a missing data folder, fps 0, the log
    // and video at one path, and frames at an existing regular file.
    std::vector<std::vector<std::string>> cases = {
        {"--log", out / "keep.csv", "--video", out / "out.avi"},
        {"--frames", out / "new", "--data", "/nonexistent"},
        {"--log", out / "keep.csv", "--data", "/nonexistent"},
        {"--frames", out / "new", "--log", out / "keep.csv", "--fps", "0"},
        {"--log", out / "keep.csv", "--video", out / "keep.csv"},
        {"--frames", out / "keep.csv"},
    };
    // Each case is copied, so after the insert args[1] and args[3] name its first two options in
    // the messages.
    for (std::vector<std::string> args : cases) {
        args.insert(args.begin(), kRender);
        auto result = RunProgram(args, folder.path());
        EXPECT_NE(result.status, 0) << args[1] << " " << args[3];
        EXPECT_NE(result.err, "") << args[1] << " " << args[3];
        // Only keep.csv is left, still reading old: no frames folder, no video, no cleared log.
        EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"keep.csv"}) << args[1] << " " << args[3];
        EXPECT_EQ(testsupport::ReadText(out / "keep.csv"), "old");
    }
}

TEST(MorvaRender, CommandLineMessages) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole standard output
        const char* err;  // in standard error
    } cases[] = {
        {{"--help"}, 0, "", ""},
        {{"-h"}, 0, "", ""},
        {{"--version"}, 0, "morva-render " MORVA_VERSION "\n", ""},
        {{"--quiet", "--bogus"}, 2, "", "unknown option --bogus"},
        {{"--limit"}, 2, "", "--limit needs a value"},
        {{"--video", ""}, 2, "", "--video needs a value, not an empty one"},
        {{"--log", "", "--quiet"}, 2, "", "--log needs a value, not an empty one"},
    };
    // Each case's arguments get the program path in front, hence the reference; help is checked
    // only by the start of its usage text.
    for (Case& c : cases) {
        c.args.insert(c.args.begin(), kRender);
        auto result = RunProgram(c.args, folder.path());
        EXPECT_EQ(result.status, c.status) << c.args[1] << ": " << result.err;
        if (c.args[1] == "--help" || c.args[1] == "-h") {
            EXPECT_EQ(result.out.rfind("usage: morva-render", 0), 0u) << result.out;
        } else {
            EXPECT_EQ(result.out, c.out) << c.args[1];
        }
        // An empty expected error is always found, so such cases also need standard error to be
        // empty below.
        EXPECT_NE(result.err.find(c.err), std::string::npos) << c.args[1] << ": " << result.err;
        if (!*c.err) {
            EXPECT_EQ(result.err, "") << c.args[1];
        }
    }
    // No case leaves a file in the working folder.
    EXPECT_TRUE(FolderNames(folder.path()).empty());
}

// A frame that cannot be written (a folder by its name, a full disk) ends
// the render with status 1 and the reason; the log is not written and no
// temporary file is left. The frames finished before stay.
TEST(MorvaRender, FailedFrameWriteLeavesNothingHalfDone) {
    struct Case {
        const char* what;
        // setup runs in the shell before the renderer: ':' does nothing, and the full disk setup
        // makes writes fail with File too large.
        std::string setup;
        const char* message;
    } cases[] = {
        {"folder named like a frame", ":", "frame-000003.png: is a folder"},
        {"full disk", testsupport::FileSizeLimit(100), "File too large"},
    };
    for (const Case& c : cases) {
        TempFolder folder, out;
        MakeShowData(folder);
        // A folder at frame 3's name blocks that write; for the full disk case it is removed so
        // that the setup causes the failure.
        fs::create_directories(out / "frames/frame-000003.png");
        if (std::string(c.what) == "full disk") fs::remove(out / "frames/frame-000003.png");
        // An old log, which must still read old afterwards.
        toolkit::WriteFile(out / "log.csv", std::vector<uint8_t>{'o', 'l', 'd'});
        auto result =
            RunProgram(testsupport::ThroughShell(c.setup, {kRender, "--fps", "10", "--limit", "40", "--frames",
                                                           out / "frames", "--log", out / "log.csv"}),
                       folder.path());
        // Status 1 and a message naming the frame write, plus the case's own reason.
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_NE(result.err.find("cannot write the frame"), std::string::npos) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(testsupport::ReadText(out / "log.csv"), "old") << c.what;
        // Only frames and log.csv in the output folder, and only frame- names in frames: no
        // temporary file.
        EXPECT_EQ(FolderNames(out.path()), (std::vector<std::string>{"frames", "log.csv"})) << c.what;
        for (const std::string& name : FolderNames(out / "frames")) {
            EXPECT_EQ(name.rfind("frame-", 0), 0u) << c.what << ": " << name;
        }
    }
}

// Standard output that loses what is written: the show keeps its status and
// says so on standard error; the renderer, a tool, ends with status 1.
TEST(ShowPrograms, LostExitTextIsReported) {
    TempFolder folder;
    for (auto [program, status] : {std::pair{kMorva, 0}, {kRender, 1}}) {
        // The shell sends standard output to /dev/full, where every write fails; the empty data
        // folder makes the run end at once with the I/O error text.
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
    MakeShowData(folder);
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int closed;
    } cases[] = {
        {kMorva, {}, 1},
        {kMorva, {}, 0},
        {kRender, {"--quiet", "--log", folder / "log.csv"}, 1},
        {kRender, {"--log", folder / "log.csv"}, 2},
    };
    // Each case closes one standard descriptor in the shell with N>&- before the program starts.
    for (const Case& c : cases) {
        std::vector<std::string> argv = {c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        TempFolder outputs;
        // Started in the background, so its open descriptors can be inspected while it runs.
        auto running = testsupport::StartProgram(testsupport::ThroughShell(":", argv, std::to_string(c.closed) + ">&-"),
                                                 folder.path(),
                                                 {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, outputs);
        // Once its signal handlers are in place the program is well into main.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!CatchesSigterm(running.pid) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::error_code error;
        // The /proc fd link shows what the descriptor points to; with an error_code a missing
        // descriptor yields an empty path and fails the check.
        std::string seen =
            fs::read_symlink("/proc/" + std::to_string(running.pid) + "/fd/" + std::to_string(c.closed), error);
        EXPECT_EQ(seen, "/dev/null") << c.program << " with " << c.closed << " closed";
        // Ended by SIGTERM and waited for, so no process outlives the case.
        kill(running.pid, SIGTERM);
        testsupport::WaitProgram(running);
    }
    // The log, whose descriptor could have been 1, holds no exit text.
    auto result = RunProgram(
        testsupport::ThroughShell(":", {kRender, "--quiet", "--limit", "3", "--log", folder / "log.csv"}, ">&-"),
        folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
    // This run has descriptor 1 closed by >&- and renders three frames; the log must start with
    // its header and frame 0 of part 0 at tick 0, with no exit text before them.
    EXPECT_EQ(testsupport::ReadText(folder / "log.csv").rfind("frame,part,tick\n0,0,0\n", 0), 0u);
}

}  // namespace
