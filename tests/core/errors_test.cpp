// The ErrorCode message table, and every fatal path's message and exit status.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/system.h"
#include "support/subprocess.h"

namespace {

using testsupport::RunInChild;

// Code 0 gives an empty message and only code 2 names the file. Code 9, and anything outside 1 to
// 9 (negatives and INT32_MIN included), gives the unknown message.
TEST(ErrorMessage, TableOfCodes) {
    struct Case {
        int32_t code;
        const char* expected;
    } cases[] = {
        {0, ""},
        {1, "Not enough memory.\n"},
        {2, "I/O error. (flat1.png)\n"},
        {3, "Mouse driver not found.\n"},
        {4, "Memory allocation error.\n"},
        {5, "VESA 2.0 required.\n"},
        {6, "Internal memory allocation error.\n"},
        {7, "DPMI memory allocation error.\n"},
        {8, "MMX not detected.\n"},
        {9, "Unknown error.\n"},
        {-1, "Unknown error.\n"},
        {INT32_MIN, "Unknown error.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ErrorMessage(c.code, "flat1.png"), c.expected) << "code " << c.code;
    }
}

// A fatal failure ends the program with status 0 and AtExit prints the
// message on standard output, after the CleanupStack has run.
TEST(FatalError, EveryCodeEndsWithItsMessageAndStatusZero) {
    // -5 covers a negative code, which takes the unknown message.
    for (int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, -5}) {
        auto result = RunInChild([code] {
            core::SystemStart();
            core::PushCleanup([] { std::fputs("[handler]", stdout); });
            core::FatalError(code, "thanxtlo.png");
        });
        EXPECT_EQ(result.status, 0) << "code " << code;
        // The handler's text comes first, since AtExit prints the message after the stack has run.
        EXPECT_EQ(result.out, "[handler]" + core::ErrorMessage(code, "thanxtlo.png")) << "code " << code;
        EXPECT_EQ(result.err, "") << "code " << code;
    }
}

TEST(FatalError, AllocCheckedOfZeroBytesIsCodeSix) {
    auto result = RunInChild([] {
        core::SystemStart();
        // A request for zero bytes counts as a failure, with code 6.
        core::AllocChecked(0);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Internal memory allocation error.\n");
}

TEST(FatalError, ReportedFailureKeepsItsOwnStatus) {
    auto result = RunInChild([] {
        core::SystemStart();
        core::ReportError(stderr, "morva.mp3: No such file or directory\n");
        // A reported error followed by its own EndProgram keeps that status, 1, and writes only to
        // stderr. FatalError, by contrast, ends with status 0 and prints on stdout.
        core::EndProgram(1);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "morva.mp3: No such file or directory\n");
}

}  // namespace
