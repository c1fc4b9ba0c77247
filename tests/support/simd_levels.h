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

}  // namespace testsupport
