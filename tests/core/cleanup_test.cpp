// The CleanupStack: order, removal, and what AtExit does at every end of the program.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/errors.h"
#include "core/system.h"
#include "support/subprocess.h"

namespace {

using core::PushCleanup;
using core::RemoveCleanup;
using testsupport::RunInChild;

// Each handler prints one letter, so the output spells the order in which AtExit ran them.
void A() { std::fputs("A", stdout); }
void B() { std::fputs("B", stdout); }
void C() { std::fputs("C", stdout); }
// Run during AtExit, it removes A before A's turn comes, so only R is printed.
void RemovesA() {
    std::fputs("R", stdout);
    RemoveCleanup(A);
}
// The handler it pushes is the newest, so it runs next, ahead of older ones: P, then C, then A.
void PushesC() {
    std::fputs("P", stdout);
    PushCleanup(C);
}
// A handler whose shutdown fails ends the program again from inside the exit path.
void FailsWithSeven() {
    std::fputs("F", stdout);
    core::EndProgram(7);
}

struct CleanupCase {
    const char* name;
    void (*setUp)();
    const char* printed;  // by AtExit at a normal end
    int status;
};

TEST(CleanupStack, AtExitRunsHandlersNewestFirstEachOnce) {
    // Pushing A twice keeps two entries, yet AtExit runs A once, at the newer entry's place.
    // RemoveCleanup drops every copy, as DepthFollowsPushAndRemove confirms.
    const CleanupCase cases[] = {
        {"newest first", [] { PushCleanup(A), PushCleanup(B), PushCleanup(C); }, "CBA", 0},
        {"pushed twice runs once", [] { PushCleanup(A), PushCleanup(B), PushCleanup(A); }, "AB", 0},
        {"removing an absent handler changes nothing", [] { PushCleanup(A), RemoveCleanup(B); }, "A", 0},
        {"removal keeps the order of the rest",
         [] { PushCleanup(A), PushCleanup(B), PushCleanup(A), PushCleanup(C), RemoveCleanup(A); }, "CB", 0},
        {"a handler may remove another", [] { PushCleanup(A), PushCleanup(RemovesA); }, "R", 0},
        {"a handler may push another", [] { PushCleanup(A), PushCleanup(PushesC); }, "PCA", 0},
        {"a failing handler ends with its status, the rest still run",
         [] { PushCleanup(A), PushCleanup(FailsWithSeven), PushCleanup(B); }, "BFA", 7},
    };
    for (const CleanupCase& c : cases) {
        auto result = RunInChild([&c] {
            core::SystemStart();
            c.setUp();
            // Every case ends normally, so the printed order comes from AtExit alone.
            core::EndProgram(0);
        });
        EXPECT_EQ(result.out, c.printed) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

TEST(CleanupStack, MessageComesAfterTheHandlersOnlyOnce) {
    auto result = RunInChild([] {
        core::SystemStart();
        PushCleanup(A);
        PushCleanup(FailsWithSeven);
        core::FatalError(core::kErrorVesa);
    });
    // The handlers print before the message, and FailsWithSeven's status 7 replaces the fatal
    // error's 0.
    EXPECT_EQ(result.out, "FAVESA 2.0 required.\n");
    EXPECT_EQ(result.status, 7);
}

TEST(CleanupStack, UseBeforeSystemStartEndsTheProgramSilently) {
    // Unary plus turns each lambda into a function pointer, so both share one type in the list.
    for (auto use : {+[] { PushCleanup(A); }, +[] { RemoveCleanup(A); }}) {
        auto result = RunInChild([use] {
            // False leaves the stack as it is before SystemStart, where any use ends the program
            // with nothing printed.
            core::ResetCleanupStackForTest(false);
            use();
            std::fputs("not ended", stdout);
        });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
    }
}

// A full stack takes no more: the push past it is a fatal error with its
// message, and the handlers already there still run, newest first.
TEST(CleanupStack, PushPastTheCapacityIsFatal) {
    auto result = RunInChild([] {
        core::SystemStart();
        PushCleanup(A);
        // A, then capacity - 2 copies of B, then C fill the stack exactly, so the final B is the
        // push past it. The many copies of B print once, which gives CBA.
        for (int i = 1; i < core::kCleanupCapacity - 1; ++i) PushCleanup(B);
        PushCleanup(C);
        PushCleanup(B);
        std::fputs("not ended", stdout);
    });
    EXPECT_EQ(result.out, "CBAMemory allocation error.\n");
    EXPECT_EQ(result.status, 0);
}

TEST(CleanupStack, DepthFollowsPushAndRemove) {
    core::ResetCleanupStackForTest(true);
    PushCleanup(A);
    PushCleanup(B);
    PushCleanup(A);
    EXPECT_EQ(core::CleanupDepth(), 3);
    RemoveCleanup(A);
    ASSERT_EQ(core::CleanupDepth(), 1);
    // B is the only entry left once both copies of A are gone.
    EXPECT_EQ(core::CleanupAt(0), &B);
    core::ResetCleanupStackForTest(false);
}

}  // namespace
