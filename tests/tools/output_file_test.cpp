// The tools' output files: only a missing name or a regular file is replaced, and only once complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/output_file.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Binding a Unix socket creates a socket node at the path, and closing the descriptor leaves that
// node behind, so the cases can include an existing socket; snprintf cuts a path longer than
// sun_path.
void MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
}

// Each case writes "new" to its path: a null refusal means the write must succeed, otherwise it
// must throw a runtime_error whose message contains that text.
TEST(OutputFile, OnlyAMissingNameOrARegularFileIsReplaced) {
    TempFolder folder;
    toolkit::WriteFile(folder / "old.txt", Bytes("old"));
    // One node of each non-regular kind, plus a folder and two links, so the check on the node
    // type is tried on every branch.
    mkfifo((folder / "fifo").c_str(), 0644);
    MakeSocket(folder / "socket");
    fs::create_directory(folder / "folder");
    // A link to a character device must be refused like the device itself, so the type is judged
    // after following the link.
    fs::create_symlink("/dev/null", folder / "to-device");
    // A link to a regular file is accepted and written through, which is why old.txt is checked
    // for "new" afterwards.
    fs::create_symlink(folder / "old.txt", folder / "to-file");
    struct Case {
        std::string path;
        const char* refusal;  // nullptr: written
    } cases[] = {
        {folder / "new.txt", nullptr},
        {folder / "old.txt", nullptr},
        {folder / "to-file", nullptr},
        {"/dev/null", "not a regular file"},
        {folder / "fifo", "not a regular file"},
        {folder / "socket", "not a regular file"},
        {folder / "to-device", "not a regular file"},
        {folder / "folder", "is a folder"},
        {folder / "no/such/folder/x.txt", "No such file or directory"},
        {"", "needs a file name"},
    };
    for (const Case& c : cases) {
        try {
            toolkit::WriteFile(c.path, Bytes("new"));
            EXPECT_EQ(c.refusal, nullptr) << c.path << ": written";
        } catch (const std::runtime_error& e) {
            // ASSERT rather than EXPECT: with a null refusal, the find below would be given a null
            // pointer.
            ASSERT_NE(c.refusal, nullptr) << c.path << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.path << ": " << e.what();
        }
    }
    // The link named by the user leads to the file written; the refused ones are as they were.
    EXPECT_TRUE(fs::is_symlink(folder / "to-file"));
    EXPECT_EQ(testsupport::ReadText(folder / "old.txt"), "new");
    EXPECT_EQ(testsupport::ReadText(folder / "new.txt"), "new");
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_socket(folder / "socket"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The listing shows that no temporary file was left and that nothing was created for the
    // missing folder or the empty name.
    EXPECT_EQ(testsupport::FolderNames(folder.path()),
              (std::vector<std::string>{"fifo", "folder", "new.txt", "old.txt", "socket", "to-device", "to-file"}));
}

// A link in a folder whose contents come from elsewhere is replaced by the
// new file; the file it pointed to is never written.
TEST(OutputFile, ReplacedLinkIsNotWrittenThrough) {
    TempFolder folder, elsewhere;
    toolkit::WriteFile(elsewhere / "victim", Bytes("keep"));
    fs::create_symlink(elsewhere / "victim", folder / "member");
    // Replace makes the output take the link's place instead of following it.
    toolkit::OutputFile out(folder / "member", toolkit::LinkAtTarget::Replace);
    out.Write(std::string("member bytes"));
    out.Commit();
    EXPECT_FALSE(fs::is_symlink(folder / "member"));
    EXPECT_EQ(testsupport::ReadText(folder / "member"), "member bytes");
    EXPECT_EQ(testsupport::ReadText(elsewhere / "victim"), "keep");
}

TEST(OutputFile, ReplacementKeepsTheOldFilesPermissions) {
    TempFolder folder;
    toolkit::WriteFile(folder / "private", Bytes("old"));
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
    // 0640 must come back exactly.
    chmod((folder / "private").c_str(), 0640);
    toolkit::WriteFile(folder / "private", Bytes("new"));
    struct stat info;
    ASSERT_EQ(stat((folder / "private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A write that fails (the disk full), an output given up and a signal: the
// old file stays whole and no temporary file is left.
TEST(OutputFile, NothingHalfWrittenIsLeft) {
    // Each body runs in a child, so the file-size limit, the signal disposition and the raised
    // signal stay out of the test process.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> body;
    } cases[] = {
        {"disk full",
         [](const std::string& path) {
             // With a 4096-byte limit and SIGXFSZ ignored, a write past 4096 bytes fails with
             // EFBIG instead of killing the child, so the 100000-byte write throws "File too
             // large".
             rlimit limit{4096, 4096};
             setrlimit(RLIMIT_FSIZE, &limit);
             signal(SIGXFSZ, SIG_IGN);
             toolkit::WriteFile(path, std::vector<uint8_t>(100000, 'x'));
         }},
        {"given up",
         [](const std::string& path) {
             // out is destroyed without Commit, so the half-written output is dropped.
             toolkit::OutputFile out(path);
             out.Write(std::string(100000, 'x'));
         }},
        {"signal",
         [](const std::string& path) {
             toolkit::EndOnSignals(nullptr, "interrupted\n");
             toolkit::OutputFile out(path);
             out.Write(std::string(100000, 'x'));
             // The signal handler is expected to print its message and end with 128 + SIGTERM,
             // that is 143.
             raise(SIGTERM);
         }},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        toolkit::WriteFile(folder / "keep.dat", Bytes("old contents"));
        auto result = testsupport::RunInChild([&] {
            try {
                c.body(folder / "keep.dat");
            } catch (const std::runtime_error& e) {
                std::fprintf(stderr, "%s\n", e.what());
                // _exit does not flush stdio, so the message is flushed first or the parent would
                // read an empty error stream.
                std::fflush(stderr);
                _exit(1);
            }
        });
        EXPECT_EQ(testsupport::ReadText(folder / "keep.dat"), "old contents") << c.what;
        EXPECT_EQ(testsupport::FolderNames(folder.path()), std::vector<std::string>{"keep.dat"}) << c.what;
        // The given-up case ends normally, so its status is not checked.
        if (std::string(c.what) == "disk full") {
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
        }
        if (std::string(c.what) == "signal") {
            EXPECT_EQ(result.status, 128 + SIGTERM);
            EXPECT_EQ(result.err, "interrupted\n");
        }
    }
}

}  // namespace
