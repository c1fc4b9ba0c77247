// The Archive: plain files first, members by exact name, and the damaged-directory cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/archive_pack.h"
#include "core/archive.h"
#include "core/system.h"
#include "support/subprocess.h"

namespace {

using testsupport::RunInChild;
using testsupport::TempFolder;
using toolkit::Member;

// The bytes of the text, without a terminating zero.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// In the child: start up in folder with its morva.dat, then print each
// requested file's first count bytes.
void StartIn(const std::string& folder) {
    // Relative names, the archive's included, are resolved in folder. Status 99 keeps a setup
    // failure apart from the program's own statuses.
    if (chdir(folder.c_str()) != 0) _exit(99);
    // Set before SystemStart, which opens the archive: with no archive, start-up itself fails
    // naming morva.dat.
    core::ArchiveName = "morva.dat";
    core::SystemStart();
}

void PrintStart(FILE* file, int count) {
    // Reads at most count bytes and writes only those read, so a short file prints short.
    char text[64] = {};
    size_t n = std::fread(text, 1, size_t(count), file);
    std::fwrite(text, 1, n, stdout);
}

TEST(Archive, MembersResolveByExactNameFirstEntryFirstPlainFileFirst) {
    TempFolder folder;
    toolkit::WriteFile(folder / "morva.dat", toolkit::PackArchive({
                                                 {"flat1.png", Bytes("member-flat")},
                                                 {"twice.onv", Bytes("first-twice")},
                                                 {"twice.onv", Bytes("secnd-twice")},
                                                 {"plain.asc", Bytes("member-plain")},
                                             }));
    // A loose plain.asc sits beside the member of the same name, and the loose file is the one
    // opened.
    toolkit::WriteFile(folder / "plain.asc", Bytes("loose-plain!"));
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"flat1.png", "member-flat"},
        {"twice.onv", "first-twice"},
        {"plain.asc", "loose-plain!"},
    };
    for (const Case& c : cases) {
        auto result = RunInChild([&] {
            StartIn(folder.path());
            PrintStart(core::OpenDataFile(c.name), 11);
        });
        // Only 11 bytes are printed, so "loose-plain!" is compared as "loose-plain".
        EXPECT_EQ(result.out, std::string(c.expected).substr(0, 11)) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
    }
}

TEST(Archive, TwoHandlesOfOneMemberReadIndependently) {
    TempFolder folder;
    toolkit::WriteFile(folder / "morva.dat",
                       toolkit::PackArchive({{"a.onf", Bytes("xx")}, {"b.onf", Bytes("0123456789")}}));
    auto result = RunInChild([&] {
        StartIn(folder.path());
        FILE* first = core::OpenArchiveMember("b.onf");
        PrintStart(first, 4);
        FILE* second = core::OpenArchiveMember("b.onf");
        PrintStart(second, 2);
        // The second handle starts at byte 0 while the first carries on from byte 4, giving
        // "0123", "01", then "45".
        PrintStart(first, 2);
    });
    EXPECT_EQ(result.out, "01230145");
}

// Every failure ends with status 0 and the message naming what failed.
TEST(Archive, FailuresNameTheFile) {
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;  // empty: no morva.dat at all
        const char* request;           // opened after start-up, if any
        const char* expected;
    } cases[] = {
        {"no archive", {}, nullptr, "I/O error. (morva.dat)\n"},
        {"a name in another case", toolkit::PackArchive({{"Flat1.png", Bytes("x")}}), "flat1.png",
         "I/O error. (flat1.png)\n"},
        {"an unknown name", toolkit::PackArchive({{"flat1.png", Bytes("x")}}), "flat2.png", "I/O error. (flat2.png)\n"},
        {"count 0", {0, 0, 0, 0}, nullptr, "Internal memory allocation error.\n"},
        {"a negative count", {0xFF, 0xFF, 0xFF, 0xFF}, nullptr, "Internal memory allocation error.\n"},
        {"a count whose size passes 32 bits", {0x00, 0x00, 0x00, 0x10}, nullptr, "Internal memory allocation error.\n"},
        {"a short count", {1, 0}, nullptr, "I/O error. (morva.dat)\n"},
        {"a short directory", {2, 0, 0, 0, 'a', 0, 0}, nullptr, "I/O error. (morva.dat)\n"},
    };
    // The damaged archives hold just a count, or less: zero, all bits set, one whose directory
    // size passes 32 bits, a count cut to 2 bytes, and a count of 2 followed by only 3 directory
    // bytes.
    for (const Case& c : cases) {
        TempFolder folder;
        // An empty case writes no morva.dat at all.
        if (!c.archive.empty()) toolkit::WriteFile(folder / "morva.dat", c.archive);
        auto result = RunInChild([&] {
            StartIn(folder.path());
            if (c.request) core::OpenDataFile(c.request);
            // Printed only if the program went on, so its absence from every expected output shows
            // that each failure ended the program.
            std::fputs("not ended", stdout);
        });
        EXPECT_EQ(result.out, c.expected) << c.what;
        EXPECT_EQ(result.status, 0) << c.what;
    }
}

TEST(Archive, ArchiveGoneAfterStartUpFailsWithItsOwnName) {
    TempFolder folder;
    toolkit::WriteFile(folder / "morva.dat", toolkit::PackArchive({{"flat1.png", Bytes("x")}}));
    auto result = RunInChild([&] {
        StartIn(folder.path());
        // Removing the archive after start-up makes the next member open fail under the archive's
        // own name rather than the member's.
        std::remove("morva.dat");
        core::OpenDataFile("flat1.png");
    });
    EXPECT_EQ(result.out, "I/O error. (morva.dat)\n");
}

TEST(Archive, FolderOfAMembersNameDoesNotHideTheMember) {
    TempFolder folder;
    toolkit::WriteFile(folder / "morva.dat", toolkit::PackArchive({{"flat1.png", Bytes("member")}}));
    // A folder named like the member is not taken for a plain file, so the member is still found.
    std::filesystem::create_directory(folder / "flat1.png");
    auto result = RunInChild([&] {
        StartIn(folder.path());
        PrintStart(core::OpenDataFile("flat1.png"), 6);
    });
    EXPECT_EQ(result.out, "member");
}

}  // namespace
