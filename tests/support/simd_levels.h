// Running a check once at each instruction-set level of the fast kernels.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "fx/simd_level.h"

namespace testsupport {

// Calls body once per level this machine has, the kernels held to that level
// and failures naming it; afterwards the kernels run at their best level again.
template <typename Body>
void AtEachSimdLevel(Body body) {
    struct Restore {
        ~Restore() { fx::UseOnlySimdLevel(0); }
    } restore;
    for (const fx::SimdLevel& level : fx::SimdLevels()) {
        fx::UseOnlySimdLevel(level.target);
        ASSERT_EQ(fx::ActiveSimdLevel(), level.name);
        SCOPED_TRACE("SIMD level " + level.name);
        body();
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The fixture of a suite run once per level: declare the suite as
// `class Suite : public testsupport::AtSimdLevel {};`, write its tests with
// TEST_P and add MORVA_AT_EACH_SIMD_LEVEL(Suite). Each test holds the kernels
// to its level ("Levels/Suite.Test/avx2") and gives them back afterwards.
class AtSimdLevel : public ::testing::TestWithParam<fx::SimdLevel> {
protected:
    void SetUp() override { fx::UseOnlySimdLevel(GetParam().target); }
    void TearDown() override { fx::UseOnlySimdLevel(0); }
};

inline std::string SimdLevelName(const ::testing::TestParamInfo<fx::SimdLevel>& info) { return info.param.name; }

}  // namespace testsupport

#define MORVA_AT_EACH_SIMD_LEVEL(suite) \
    INSTANTIATE_TEST_SUITE_P(Levels, suite, ::testing::ValuesIn(fx::SimdLevels()), testsupport::SimdLevelName)
