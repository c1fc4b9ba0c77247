// morva-render end to end on a virtual clock: the log, the frames, its messages and its outputs under faults.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/archive_pack.h"
#include "e2e/show_data.h"
#include "parts/timeline.h"
#include "support/subprocess.h"

namespace {

using testsupport::FolderNames;
using testsupport::RunProgram;
using testsupport::TempFolder;
namespace fs = std::filesystem;

// At 100 frames a second each frame is one tick later: part 0 sees ticks 0
// and 1, each demo part starts with the tick left over (1) plus one, restarts
// at 0, and hands over when its TickCount has passed its length.
TEST(MorvaRender, LogShowsEveryPartForItsLength) {
    TempFolder folder;
    // The show data goes into the folder the program then runs in, so it is found there without
    // --data.
    e2e::MakeTestShowFolder(folder.path());
    // No --limit: the render goes on until the show ends by itself, so the log covers every part.
    auto result = RunProgram({e2e::kRender, "--fps", "100", "--log", folder / "log.csv"}, folder.path());
    // A failed run leaves no log worth reading, so the test stops here and prints standard error.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, e2e::kTestExitText);
    std::vector<e2e::LogRow> rows = e2e::ReadRenderLog(folder / "log.csv");
    std::map<int, std::vector<int>> ticksOfPart;
    // Rows must number the frames 0, 1, 2 and on with no gap, and the part may only stay or grow,
    // never go back.
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].frame, int64_t(i));
        if (i > 0) {
            ASSERT_GE(rows[i].part, rows[i - 1].part);
        }
        // Ticks are grouped by part in log order, so each vector is that part's tick sequence.
        ticksOfPart[rows[i].part].push_back(rows[i].tick);
    }
    EXPECT_EQ(ticksOfPart[0], (std::vector<int>{0, 1}));
    // Each demo part expects its carried-over tick 2, then 1 up to its length plus one: a length
    // of 3 gives {2, 1, 2, 3, 4}, five frames.
    for (auto [part, length] :
         {std::pair{1, parts::kOpeningLength}, {2, parts::kMorphSceneLength}, {3, parts::kThanksLength}}) {
        std::vector<int> expected{2};
        for (int tick = 1; tick <= length + 1; ++tick) expected.push_back(tick);
        EXPECT_EQ(ticksOfPart[part], expected) << "part " << part;
    }
    // The last part shows up for one frame only, with the carried-over tick, before the show ends.
    EXPECT_EQ(ticksOfPart[4], (std::vector<int>{2}));
}

TEST(MorvaRender, FramesInRangeAreWrittenAndRepeatByteForByte) {
    TempFolder folder;
    e2e::MakeTestShowFolder(folder.path());
    std::vector<std::string> names;
    std::string logs[2];
    // Two identical runs, each with its own frames folder and log, so the second can be compared
    // with the first.
    for (int run = 0; run < 2; ++run) {
        std::string frames = folder / ("frames" + std::to_string(run));
        std::string log = folder / ("log" + std::to_string(run) + ".csv");
        // The root as working folder leaves --data as the only way to the show data.
        auto result = RunProgram(
            {e2e::kRender, "--fps", "10", "--data", folder.path(), "--frames", frames, "--range", "2:4", "--log", log},
            "/");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, e2e::kTestExitText);
        logs[run] = testsupport::ReadText(log);
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(frames)) written.push_back(entry.path().filename());
        std::sort(written.begin(), written.end());
        // The range 2:4 includes both ends: exactly three frames, each named by a six-digit
        // zero-padded frame number, and nothing for the frames outside it.
        EXPECT_EQ(written, (std::vector<std::string>{"frame-000002.png", "frame-000003.png", "frame-000004.png"}));
        if (run == 1) {
            for (const std::string& name : written) {
                // Frames of the second run must equal the first's byte for byte, so rendering does
                // not depend on time or chance.
                EXPECT_EQ(testsupport::ReadText(folder / "frames0/" + name), testsupport::ReadText(frames + "/" + name))
                    << name;
            }
        }
    }
    EXPECT_EQ(logs[0], logs[1]);
    // More than 1000 bytes means the log holds far more than the three rows of the range: it is
    // written for frames outside the range too.
    EXPECT_GT(logs[0].size(), 1000u);
    // Frame 2 is part 1's first call (nothing drawn yet); frame 3 shows its picture.
    e2e::RgbImage blank = e2e::DecodePngFile(folder / "frames0/frame-000002.png");
    // Frames are written at 640 x 480.
    ASSERT_EQ(blank.width, 640);
    ASSERT_EQ(blank.height, 480);
    // Every byte zero means a wholly black frame.
    EXPECT_TRUE(std::all_of(blank.rgb.begin(), blank.rgb.end(), [](uint8_t b) { return b == 0; }));
    e2e::RgbImage drawn = e2e::DecodePngFile(folder / "frames0/frame-000003.png");
    // At least one nonzero byte: part 1 has drawn something by frame 3.
    EXPECT_FALSE(std::all_of(drawn.rgb.begin(), drawn.rgb.end(), [](uint8_t b) { return b == 0; }));
}

TEST(MorvaRender, EndsLikeTheShowOnAFatalError) {
    TempFolder folder;
    // An empty data folder: the renderer ends like the show, with status 0 and its I/O error text
    // on standard output.
    auto result = RunProgram({e2e::kRender, "--data", folder.path()}, "/");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "I/O error. (morva.dat)\n");
    // With the archive but no soundtrack the failure is the renderer's own: status 1 and the
    // file's system error on standard error.
    e2e::CopyTestShowArchive(folder.path());
    result = RunProgram({e2e::kRender, "--data", folder.path()}, "/");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morva.mp3: No such file or directory\n");
}

// What sits at an output's name before the render: none of these is ever
// replaced, and nothing is rendered.
TEST(MorvaRender, RefusesOutputsThatAreNotRegularFiles) {
    TempFolder folder, out;
    e2e::MakeTestShowFolder(folder.path());
    // A FIFO, a folder, a socket and possibly a character device take output names before any
    // render.
    mkfifo((out / "fifo.mp4").c_str(), 0644);
    fs::create_directory(out / "folder.mp4");
    // Binding a Unix socket creates a socket file at its path; closing the descriptor leaves that
    // file in place.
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
    // A snapshot of the names, so the end can show nothing was added, removed or replaced.
    std::vector<std::string> before = FolderNames(out.path());
    for (const Case& c : cases) {
        if (c.path == out / "full.mp4" && !device) continue;
        // --limit 3 keeps the render short should a check fail to refuse the output.
        auto result = RunProgram({e2e::kRender, "--limit", "3", c.option, c.path}, folder.path());
        EXPECT_EQ(result.status, 1) << c.path;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.path << ": " << result.err;
        // Empty standard output means no exit text, so the render never ran.
        EXPECT_EQ(result.out, "") << c.path << ": rendering started";
    }
    EXPECT_EQ(FolderNames(out.path()), before);
    // Each special file keeps its kind, so none was replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(out / "fifo.mp4"));
    EXPECT_TRUE(fs::is_socket(out / "socket.mp4"));
    if (device) {
        EXPECT_TRUE(fs::is_character_file(out / "full.mp4"));
    }
}

// A mistake in the options or the inputs leaves every file as it was.
TEST(MorvaRender, OptionsAndInputsAreCheckedBeforeAnyOutputIsMade) {
    TempFolder folder, out;
    e2e::MakeTestShowFolder(folder.path());
    toolkit::WriteFile(out / "keep.csv", std::vector<uint8_t>{'o', 'l', 'd'});
    // Each case pairs an output with a mistake: a refused video extension, a missing data folder,
    // zero fps, the log and the video at one path, and frames at an existing file.
    std::vector<std::vector<std::string>> cases = {
        {"--log", out / "keep.csv", "--video", out / "out.avi"},
        {"--frames", out / "new", "--data", "/nonexistent"},
        {"--log", out / "keep.csv", "--data", "/nonexistent"},
        {"--frames", out / "new", "--log", out / "keep.csv", "--fps", "0"},
        {"--log", out / "keep.csv", "--video", out / "keep.csv"},
        {"--frames", out / "keep.csv"},
    };
    // Taken by value, so inserting the program name does not change the case list; args[1] and
    // args[3] are then the first two options of each case.
    for (std::vector<std::string> args : cases) {
        args.insert(args.begin(), e2e::kRender);
        auto result = RunProgram(args, folder.path());
        EXPECT_NE(result.status, 0) << args[1] << " " << args[3];
        EXPECT_NE(result.err, "") << args[1] << " " << args[3];
        // Only keep.csv remains and it still reads old: no folder named new, no video, no
        // truncated log.
        EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"keep.csv"}) << args[1] << " " << args[3];
        EXPECT_EQ(testsupport::ReadText(out / "keep.csv"), "old");
    }
}

// Video options that do not go together are refused with status 2 and the
// reason before anything is written: an old log stays as it was.
TEST(MorvaRender, RefusedVideoOptionsWriteNothing) {
    TempFolder folder, out;
    e2e::MakeTestShowFolder(folder.path());
    toolkit::WriteFile(out / "keep.csv", std::vector<uint8_t>{'o', 'l', 'd'});
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--lossless", "--video", out / "v.mp4"}, "--lossless writes a Matroska file"},
        {{"--lossless", "--video", out / "v"}, "--lossless writes a Matroska file"},
        {{"--size", "1080p", "--scale", "2", "--video", out / "v.mp4"}, "--size and --scale cannot be used together"},
        {{"--scale", "1", "--size", "1440p", "--video", out / "v.mp4"}, "--size and --scale cannot be used together"},
        {{"--lossless", "--size", "2160p", "--video", out / "v.mkv"}, "it takes neither --scale nor --size"},
        {{"--lossless", "--scale", "2", "--video", out / "v.mkv"}, "it takes neither --scale nor --size"},
        {{"--size", "720p", "--video", out / "v.mp4"}, "--size: 1080p, 1440p or 2160p"},
        {{"--size", "1080p"}, "--size applies to --video"},
        {{"--lossless"}, "--lossless applies to --video"},
        {{"--scale", "2"}, "--scale applies to --video"},
    };
    for (const Case& c : cases) {
        // Every case also names a log and a frames folder, so the test can see that neither was
        // made or touched.
        std::vector<std::string> argv = {e2e::kRender, "--log", out / "keep.csv", "--frames", out / "frames"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto result = RunProgram(argv, folder.path());
        EXPECT_EQ(result.status, 2) << c.message;
        // The reason is searched for anywhere in standard error, so the message may carry more
        // text around it.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.message << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.message;
        // Refused before anything is opened: no frames folder appears and the log still reads old.
        EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"keep.csv"}) << c.message;
        EXPECT_EQ(testsupport::ReadText(out / "keep.csv"), "old") << c.message;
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
        {{"--quiet", "--bogus"}, 2, "", "unknown option --bogus"},
        {{"--limit"}, 2, "", "--limit needs a value"},
        {{"--video", ""}, 2, "", "--video needs a value, not an empty one"},
        {{"--log", "", "--quiet"}, 2, "", "--log needs a value, not an empty one"},
    };
    // Taken by reference because the program name is put in front of each case's own arguments.
    for (Case& c : cases) {
        c.args.insert(c.args.begin(), e2e::kRender);
        auto result = RunProgram(c.args, folder.path());
        EXPECT_EQ(result.status, c.status) << c.args[1] << ": " << result.err;
        // Help prints a usage text on standard output, checked only for its start.
        if (c.args[1] == "--help" || c.args[1] == "-h") {
            EXPECT_EQ(result.out.rfind("usage: morva-render", 0), 0u) << result.out;
        } else {
            EXPECT_EQ(result.out, c.out) << c.args[1];
        }
        // Searching for an empty string always finds it, so cases without an expected error rely
        // on the check below that standard error is empty.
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
    // setup is a shell command run before the renderer: ':' does nothing, while the full disk
    // setup makes frame writes fail with File too large.
    struct Case {
        const char* what;
        std::string setup;
        const char* message;
    } cases[] = {
        {"folder named like a frame", ":", "frame-000003.png: is a folder"},
        {"full disk", testsupport::FileSizeLimit(100), "File too large"},
    };
    for (const Case& c : cases) {
        TempFolder folder, out;
        e2e::MakeTestShowFolder(folder.path());
        // A folder at frame 3's name makes that write fail; the full disk case removes it so that
        // the failure comes from its setup instead.
        fs::create_directories(out / "frames/frame-000003.png");
        if (std::string(c.what) == "full disk") fs::remove(out / "frames/frame-000003.png");
        toolkit::WriteFile(out / "log.csv", std::vector<uint8_t>{'o', 'l', 'd'});
        // --limit 40 at 10 fps lets frames be finished before the failure, so the test can check
        // that they stay.
        auto result =
            RunProgram(testsupport::ThroughShell(c.setup, {e2e::kRender, "--fps", "10", "--limit", "40", "--frames",
                                                           out / "frames", "--log", out / "log.csv"}),
                       folder.path());
        EXPECT_EQ(result.status, 1) << c.what;
        // Standard error must hold both the general message and the case's own reason.
        EXPECT_NE(result.err.find("cannot write the frame"), std::string::npos) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(testsupport::ReadText(out / "log.csv"), "old") << c.what;
        // Only frames and log.csv in the output folder, and only frame- names inside frames: no
        // temporary file anywhere.
        EXPECT_EQ(FolderNames(out.path()), (std::vector<std::string>{"frames", "log.csv"})) << c.what;
        for (const std::string& name : FolderNames(out / "frames")) {
            EXPECT_EQ(name.rfind("frame-", 0), 0u) << c.what << ": " << name;
        }
    }
}

}  // namespace
