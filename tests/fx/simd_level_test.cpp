// The levels of the fast kernels: what this machine lists, and what a named limit leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fx/simd_level.h"
#include "support/simd_levels.h"
#include "support/subprocess.h"

namespace {

TEST(SimdLevels, TheMachineListsItsLevelsBestFirstEndingWithScalar) {
    std::vector<fx::SimdLevel> levels = fx::SimdLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back().name, "scalar");
    // Each target must be strictly greater than the one before it, so no two levels share a
    // target.
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i - 1].target, levels[i].target);
    // Nothing in this process has limited the kernels, so the first level listed is the one
    // running.
    EXPECT_EQ(fx::ActiveSimdLevel(), levels.front().name) << "the best level runs unless something limits it";
}

TEST(SimdLevels, HoldingTheKernelsToALevelRunsThatLevel) {
    std::vector<std::string> seen;
    // The helper runs the body once per level, in list order, so `seen` must equal the names
    // exactly, order included.
    testsupport::AtEachSimdLevel([&] { seen.push_back(fx::ActiveSimdLevel()); });
    std::vector<std::string> names;
    for (const fx::SimdLevel& level : fx::SimdLevels()) names.push_back(level.name);
    EXPECT_EQ(seen, names);
    EXPECT_EQ(fx::ActiveSimdLevel(), names.front()) << "given back afterwards";
}

// A limit lasts for the whole process, so each one runs in a child of its own.
TEST(SimdLevels, ANamedLimitLeavesThatLevelAndThoseAfterIt) {
    std::vector<fx::SimdLevel> levels = fx::SimdLevels();
    for (size_t i = 0; i < levels.size(); ++i) {
        // Only the child's printed output comes back. For the level at index 1 of a list "a b c",
        // the child prints "1 b b c": accepted, now running b, and b and c left.
        auto result = testsupport::RunInChild([&] {
            std::string problem;
            bool accepted = fx::LimitSimdLevels(levels[i].name, problem);
            std::printf("%d %s", int(accepted), fx::ActiveSimdLevel().c_str());
            for (const fx::SimdLevel& left : fx::SimdLevels()) std::printf(" %s", left.name.c_str());
        });
        std::string expected = "1 " + levels[i].name;
        for (size_t k = i; k < levels.size(); ++k) expected += " " + levels[k].name;
        EXPECT_EQ(result.out, expected) << levels[i].name;
    }
}

TEST(SimdLevels, AnUnknownNameIsRefusedWithTheLevelsThereAre) {
    // Each of these must be refused, so a name matches only exactly: a different case or a leading
    // space counts as unknown.
    for (const char* name : {"mmx", "AVX2", "sse2", " scalar"}) {
        auto result = testsupport::RunInChild([name] {
            std::string problem;
            bool accepted = fx::LimitSimdLevels(name, problem);
            std::printf("%d %s|%s", int(accepted), fx::ActiveSimdLevel().c_str(), problem.c_str());
        });
        // A refused limit leaves the child on the best level. The output starts with "0 ", that
        // name and "|", which is 3 + best.size() characters.
        const std::string best = fx::SimdLevels().front().name;
        EXPECT_EQ(result.out.substr(0, 3 + best.size()), "0 " + best + "|") << name;
        EXPECT_NE(result.out.find(std::string("MORVA_SIMD=") + name + " is not a level of this build"),
                  std::string::npos)
            << result.out;
        // The first test shows scalar is always the last level, so any full list names it.
        EXPECT_NE(result.out.find("scalar"), std::string::npos) << "the message lists the levels: " << result.out;
    }
}

}  // namespace
