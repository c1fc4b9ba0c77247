// The archive directory reader and the morva-archive tool, on good and damaged archives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/archive_pack.h"
#include "common/archive_read.h"
#include "core/byte_order.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Two members, "a.txt" then "b.bin", packed by the toolkit.
std::vector<uint8_t> GoodArchive() {
    // As the offsets below use it, the archive starts with a 4-byte little-endian member count,
    // then one 19-byte directory entry per member: a 15-byte NUL-ended name, then a 4-byte offset
    // at byte 15.
    return toolkit::PackArchive({{"a.txt", Bytes("hello")}, {"b.bin", Bytes("world!!")}});
}

// Unlike ChildResult, a signal gives -1 here, not 128 plus its number.
struct ToolRun {
    int status = -1;  // exit status, or -1 when ended by a signal
    std::string out, err;
};

class ArchiveTool : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process and test, so tests and parallel runs never share files; anything
        // left from an earlier run is removed first.
        dir_ = fs::temp_directory_path() / ("morva-archive-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // setup: shell commands first (a file size limit); out: where standard output goes.
    ToolRun Tool(const std::string& args, const std::string& setup = "", const std::string& out = "") const {
        // Run by std::system through the shell, so setup such as a ulimit applies to the tool
        // alone. Paths are joined without quoting and must hold no shell-special characters.
        // out.txt and err.txt live in dir_, which is why folder listings below include them; when
        // out names another file, out.txt keeps what an earlier run left.
        std::string command = (setup.empty() ? "" : setup + "; ") + std::string(MORVA_BUILD_DIR) + "/morva-archive " +
                              args + " >" + (out.empty() ? Path("out.txt") : out) + " 2>" + Path("err.txt");
        int raw = std::system(command.c_str());
        ToolRun run;
        // std::system's raw status decodes like waitpid's.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(Path("out.txt"));
        run.err = Slurp(Path("err.txt"));
        return run;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

TEST(ArchiveDirectory, LengthsRunToTheNextMemberInFileOrder) {
    // Members stored out of directory order: "late" first in the directory, last in the file.
    std::vector<uint8_t> archive = toolkit::PackArchive({{"late", Bytes("LLLL")}, {"early", Bytes("EE")}});
    // The directory is 4 + 2 × 19 = 42 bytes; entry i starts at 4 + 19i and its offset 15 bytes
    // further. With "late" moved to 44 and "early" to 42, "late" runs to the end of the file and
    // "early" up to 44, so 2 bytes.
    size_t dataStart = 4 + 2 * 19;
    core::PutLittleEndian32(&archive[4 + 15], uint32_t(dataStart + 2));   // "late" now starts after "EE"
    core::PutLittleEndian32(&archive[4 + 19 + 15], uint32_t(dataStart));  // "early" at the start of the data
    std::vector<toolkit::ArchiveItem> items = toolkit::ReadArchiveDirectory(archive);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "late");
    EXPECT_EQ(items[0].length, archive.size() - (dataStart + 2));  // to the end of the file
    EXPECT_EQ(items[1].name, "early");
    EXPECT_EQ(items[1].length, 2u);
}

TEST(ArchiveDirectory, DamagedArchivesAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // Fewer bytes than the count's four.
    cases.push_back({"empty file", {}, "too short"});
    cases.push_back({"half a count", {1, 0}, "too short"});
    // Counts are little-endian and signed: four 0xFF bytes read as -1.
    cases.push_back({"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, "negative"});
    std::vector<uint8_t> beyond = GoodArchive();
    core::PutLittleEndian32(&beyond[0], 1000);
    cases.push_back({"count beyond the file", beyond, "needs a directory"});
    std::vector<uint8_t> huge = GoodArchive();
    // 0x7FFFFFFF entries of 19 bytes need more than 32 bits to size, so this case catches a
    // directory size worked out in 32 bits.
    core::PutLittleEndian32(&huge[0], 0x7FFFFFFF);
    cases.push_back({"largest count", huge, "needs a directory"});
    std::vector<uint8_t> past = GoodArchive();
    // The second entry's offset, one past the last byte; an offset equal to the size is a valid
    // empty member.
    core::PutLittleEndian32(&past[4 + 19 + 15], uint32_t(past.size() + 1));
    cases.push_back({"offset past the end", past, "past the end"});
    std::vector<uint8_t> inside = GoodArchive();
    // The first entry's offset now lies inside the 42-byte directory.
    core::PutLittleEndian32(&inside[4 + 15], 5);
    cases.push_back({"offset inside the directory", inside, "inside the directory"});
    std::vector<uint8_t> noNul = GoodArchive();
    // Fills all 15 bytes of the second name, leaving it no terminator.
    for (int i = 0; i < 15; ++i) noNul[4 + 19 + i] = 'x';
    cases.push_back({"name without NUL", noNul, "no NUL"});
    for (const Case& c : cases) {
        try {
            toolkit::ReadArchiveDirectory(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const toolkit::ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(ArchiveDirectory, EmptyArchiveAndMemberAtTheEndAreValid) {
    EXPECT_TRUE(toolkit::ReadArchiveDirectory(toolkit::PackArchive({})).empty());
    // A zero-length member last in the file, its offset equal to the file size, is accepted.
    std::vector<toolkit::ArchiveItem> items = toolkit::ReadArchiveDirectory(toolkit::PackArchive({{"e", {}}}));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].length, 0u);
}

TEST(ArchiveDirectory, SafeFileNames) {
    // The cases expect a refusal for any name holding "..", a slash, or empty or "." itself, and
    // acceptance of a leading dot.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"flat1.png", true}, {"a..b", false}, {"..", false},   {".", false},     {"", false},
                 {"../x", false},     {"a/b", false},  {"/etc", false}, {".hidden", true}};
    for (const Case& c : cases) EXPECT_EQ(toolkit::IsSafeMemberFileName(c.name), c.safe) << c.name;
}

TEST_F(ArchiveTool, PackListExtractRoundTrip) {
    toolkit::WriteFile(Path("a.txt"), Bytes("hello"));
    toolkit::WriteFile(Path("b.bin"), Bytes("world!!"));
    // b.bin is given first; only the file's own name is stored, as the listing shows.
    ToolRun pack = Tool("pack " + Path("t.dat") + " " + Path("b.bin") + " " + Path("a.txt"));
    ASSERT_EQ(pack.status, 0) << pack.err;
    ToolRun list = Tool("list " + Path("t.dat"));
    ASSERT_EQ(list.status, 0) << list.err;
    // Order as given, offsets after the 4 + 2 x 19 byte directory, lengths up to the next member.
    std::istringstream lines(list.out);
    std::string name;
    unsigned offset, length;
    ASSERT_TRUE(lines >> name >> offset >> length);
    EXPECT_EQ(name, "b.bin");
    // 42 is the directory's size, so b.bin's 7 bytes put a.txt at 49.
    EXPECT_EQ(offset, 42u);
    EXPECT_EQ(length, 7u);
    ASSERT_TRUE(lines >> name >> offset >> length);
    EXPECT_EQ(name, "a.txt");
    EXPECT_EQ(offset, 49u);
    EXPECT_EQ(length, 5u);

    fs::create_directories(Path("out"));
    ToolRun all = Tool("extract " + Path("t.dat") + " -C " + Path("out"));
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(toolkit::ReadFile(Path("out/a.txt")), Bytes("hello"));
    EXPECT_EQ(toolkit::ReadFile(Path("out/b.bin")), Bytes("world!!"));

    fs::create_directories(Path("one"));
    // A member name after the archive extracts only that member.
    ToolRun one = Tool("extract " + Path("t.dat") + " a.txt -C " + Path("one"));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(fs::exists(Path("one/a.txt")));
    EXPECT_FALSE(fs::exists(Path("one/b.bin")));

    ToolRun missing = Tool("extract " + Path("t.dat") + " nothing.png -C " + Path("one"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no member named 'nothing.png'"), std::string::npos) << missing.err;
}

TEST_F(ArchiveTool, ExtractionNeverWritesOutsideTheFolder) {
    // Built in memory, so these names get past the checks pack makes; entry i starts at 4 + 19i,
    // so byte 61 is the first of the fourth name.
    std::vector<uint8_t> archive = toolkit::PackArchive(
        {{"ok.txt", Bytes("fine")}, {"../escape", Bytes("bad")}, {"a/b", Bytes("bad")}, {"x", Bytes("bad")}});
    archive[4 + 3 * 19] = 0;  // the fourth name becomes empty
    toolkit::WriteFile(Path("evil.dat"), archive);
    fs::create_directories(Path("in/deep"));
    // Extracting into in/deep makes any escape upward land in in, which is what the checks below
    // look at.
    ToolRun run = Tool("extract " + Path("evil.dat") + " -C " + Path("in/deep"));
    // Bad members are refused one by one while ok.txt is still extracted, and any refusal makes
    // the status 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("refusing to extract member '../escape'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("refusing to extract member 'a/b'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("refusing to extract member ''"), std::string::npos) << run.err;
    EXPECT_EQ(toolkit::ReadFile(Path("in/deep/ok.txt")), Bytes("fine"));
    EXPECT_FALSE(fs::exists(Path("in/escape")));
    size_t files = 0;
    // Exactly one regular file in the whole tree: nothing from "a/b" or the empty name landed
    // anywhere.
    for (auto& entry : fs::recursive_directory_iterator(Path("in"))) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(ArchiveTool, DamagedArchivesEndWithAClearMessage) {
    std::vector<uint8_t> past = GoodArchive();
    core::PutLittleEndian32(&past[4 + 15], 9999);
    std::vector<uint8_t> beyond = GoodArchive();
    core::PutLittleEndian32(&beyond[0], 0x7FFFFFFF);
    // {0, 0, 0, 0x80} is the little-endian count 0x80000000, negative as a signed value; past
    // moves the first member to offset 9999.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {{"negative count", {0, 0, 0, 0x80}, "negative"},
                 {"count beyond the file", beyond, "needs a directory"},
                 {"offset past the end", past, "past the end"},
                 {"three bytes", {1, 2, 3}, "too short"}};
    fs::create_directories(Path("out"));
    for (const Case& c : cases) {
        toolkit::WriteFile(Path("bad.dat"), c.bytes);
        for (const char* command : {"list ", "extract "}) {
            // extract also needs an output folder.
            std::string args = std::string(command) + Path("bad.dat") + (command[0] == 'e' ? " -C " + Path("out") : "");
            ToolRun run = Tool(args);
            EXPECT_EQ(run.status, 1) << c.what << ": " << command;  // a status, not a crash
            EXPECT_NE(run.err.find("damaged archive"), std::string::npos) << c.what << ": " << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        }
    }
    ToolRun absent = Tool("list " + Path("absent.dat"));
    EXPECT_EQ(absent.status, 1);
    // The system's message for a missing file, as strerror gives it.
    EXPECT_NE(absent.err.find("No such file"), std::string::npos) << absent.err;
}

TEST_F(ArchiveTool, PackRefusesNamesTheArchiveCannotHold) {
    toolkit::WriteFile(Path("fifteen_bytes.x"), Bytes("x"));
    toolkit::WriteFile(Path("fourteen_bytes"), Bytes("y"));
    // The name field holds 14 bytes and its NUL; "fifteen_bytes.x" is 15.
    ToolRun tooLong = Tool("pack " + Path("t.dat") + " " + Path("fifteen_bytes.x"));
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_NE(tooLong.err.find("must be 1 to 14 bytes"), std::string::npos) << tooLong.err;
    // A refused pack leaves no archive behind.
    EXPECT_FALSE(fs::exists(Path("t.dat")));
    fs::create_directories(Path("other"));
    toolkit::WriteFile(Path("other/fourteen_bytes"), Bytes("z"));
    // Two paths with the same file name would give two members of one name.
    ToolRun twice = Tool("pack " + Path("t.dat") + " " + Path("fourteen_bytes") + " " + Path("other/fourteen_bytes"));
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("already given"), std::string::npos) << twice.err;
    ToolRun good = Tool("pack " + Path("t.dat") + " " + Path("fourteen_bytes"));
    EXPECT_EQ(good.status, 0) << good.err;
    ToolRun usage = Tool("frobnicate " + Path("t.dat"));
    // An unknown command is a usage error, status 2, not 1.
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("usage"), std::string::npos);
}

// Inputs that are not regular files, or that would pass the 32-bit offsets,
// are refused before anything is read or written; the old archive stays.
TEST_F(ArchiveTool, PackRefusesInputsItCannotSizeAndKeepsTheOldArchive) {
    toolkit::WriteFile(Path("keep.dat"), GoodArchive());
    toolkit::WriteFile(Path("a.txt"), Bytes("hello"));
    fs::create_directories(Path("folder"));
    mkfifo(Path("fifo").c_str(), 0644);
    // A sparse file of 4 GiB: its size alone passes the offsets.
    { std::ofstream(Path("huge")).flush(); }
    // A sparse file of size 2^32, past what 32-bit offsets can hold, made without writing its
    // data.
    fs::resize_file(Path("huge"), uint64_t(1) << 32);
    struct Case {
        std::string input;
        const char* message;
    } cases[] = {{"/dev/zero", "not a regular file"},
                 {Path("fifo"), "not a regular file"},
                 {Path("folder"), "is a folder"},
                 {Path("absent"), "No such file"},
                 {Path("huge"), "larger than 4 GiB"}};
    for (const Case& c : cases) {
        // a.txt comes first, so a refusal must come before anything of the new archive is written.
        ToolRun run = Tool("pack " + Path("keep.dat") + " " + Path("a.txt") + " " + c.input);
        EXPECT_EQ(run.status, 1) << c.input;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.input << ": " << run.err;
        EXPECT_EQ(toolkit::ReadFile(Path("keep.dat")), GoodArchive()) << c.input;
    }
    // No temporary file is left in dir_ by any of the refused packs.
    EXPECT_EQ(testsupport::FolderNames(dir_),
              (std::vector<std::string>{"a.txt", "err.txt", "fifo", "folder", "huge", "keep.dat", "out.txt"}));
}

// A disk that fills up while the archive or a member is written: the old
// file is whole, no temporary file is left, and the tool says why.
TEST_F(ArchiveTool, FullDiskLeavesTheOldFilesWhole) {
    // 200000 bytes pass the 64 KiB limit, so both the new archive and the extracted member fail
    // while being written; i * 7 wraps to a byte pattern.
    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    toolkit::WriteFile(Path("big.bin"), big);
    toolkit::WriteFile(Path("keep.dat"), GoodArchive());
    toolkit::WriteFile(Path("packed.dat"), toolkit::PackArchive({{"big.bin", big}}));
    fs::create_directories(Path("out"));
    toolkit::WriteFile(Path("out/big.bin"), Bytes("old member"));
    std::string limit = testsupport::FileSizeLimit(64);
    ToolRun pack = Tool("pack " + Path("keep.dat") + " " + Path("big.bin"), limit);
    ToolRun extract = Tool("extract " + Path("packed.dat") + " -C " + Path("out"), limit);
    for (const ToolRun* run : {&pack, &extract}) {
        EXPECT_EQ(run->status, 1);
        // "File too large" is the message for EFBIG, which FileSizeLimit makes the write give.
        EXPECT_NE(run->err.find("File too large"), std::string::npos) << run->err;
    }
    EXPECT_EQ(toolkit::ReadFile(Path("keep.dat")), GoodArchive());
    EXPECT_EQ(toolkit::ReadFile(Path("out/big.bin")), Bytes("old member"));
    // out.txt and err.txt are Tool's own; no other file appeared.
    EXPECT_EQ(testsupport::FolderNames(dir_),
              (std::vector<std::string>{"big.bin", "err.txt", "keep.dat", "out", "out.txt", "packed.dat"}));
    EXPECT_EQ(testsupport::FolderNames(dir_ / "out"), std::vector<std::string>{"big.bin"});
    // Without the limit the member is copied whole, a block at a time.
    ToolRun again = Tool("extract " + Path("packed.dat") + " -C " + Path("out"));
    // Succeeding here shows the first failure came from the limit alone.
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(toolkit::ReadFile(Path("out/big.bin")), big);
}

// A link already in the folder is replaced by the member, never written through.
TEST_F(ArchiveTool, ExtractReplacesLinksInsteadOfFollowingThem) {
    toolkit::WriteFile(Path("t.dat"), GoodArchive());
    toolkit::WriteFile(Path("victim"), Bytes("precious"));
    fs::create_directories(Path("out"));
    // One link points at a file to keep, the other at a path that does not exist.
    fs::create_symlink(Path("victim"), Path("out/a.txt"));
    fs::create_symlink(Path("nowhere"), Path("out/b.bin"));
    ToolRun run = Tool("extract " + Path("t.dat") + " -C " + Path("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(toolkit::ReadFile(Path("victim")), Bytes("precious"));
    // Writing through the dangling link would have created nowhere.
    EXPECT_FALSE(fs::exists(Path("nowhere")));
    for (const char* name : {"out/a.txt", "out/b.bin"}) EXPECT_FALSE(fs::is_symlink(Path(name))) << name;
    EXPECT_EQ(toolkit::ReadFile(Path("out/a.txt")), Bytes("hello"));
    EXPECT_EQ(toolkit::ReadFile(Path("out/b.bin")), Bytes("world!!"));
}

TEST_F(ArchiveTool, OutputThatCannotBeWrittenAndOtherMessages) {
    toolkit::WriteFile(Path("t.dat"), GoodArchive());
    fs::create_directories(Path("folder"));
    // /dev/full refuses every write with ENOSPC, which tests the tool's check of standard output.
    // An empty inOut always matches, and with out set to /dev/full run.out is an earlier run's
    // out.txt, so those cases check only standard error.
    struct Case {
        std::string args;
        std::string out;  // where standard output goes; empty: a file
        int status;
        const char* inOut;  // expected in standard output
        const char* inErr;  // expected in standard error
    } cases[] = {
        {"list " + Path("t.dat"), "/dev/full", 1, "", "cannot write to standard output: No space left on device"},
        {"list " + Path("folder"), "", 1, "", "is a folder"},
        {"--help", "", 0, "usage: morva-archive", ""},
        {"-h", "", 0, "usage: morva-archive", ""},
        {"--version", "", 0, "morva-archive " MORVA_VERSION "\n", ""},
        {"--help", "/dev/full", 1, "", "cannot write to standard output"},
    };
    for (const Case& c : cases) {
        ToolRun run = Tool(c.args, "", c.out);
        EXPECT_EQ(run.status, c.status) << c.args << " > " << c.out << ": " << run.err;
        EXPECT_NE(run.out.find(c.inOut), std::string::npos) << c.args << ": " << run.out;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << c.args << ": " << run.err;
        // An empty inErr means standard error must be empty, since finding an empty string always
        // succeeds.
        if (!*c.inErr) {
            EXPECT_EQ(run.err, "") << c.args;
        }
    }
}

}  // namespace
