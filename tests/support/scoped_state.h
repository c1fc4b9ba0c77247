// Scoped changes of the show's global state, shared by the tests and the fuzz harness.
#pragma once
#include <cstdint>

#include "core/errors.h"
#include "core/screen.h"

namespace testsupport {

// Gives ScreenConfig a size for one scope and puts the previous record back.
class ScopedScreenGeometry {
public:
    ScopedScreenGeometry(int32_t width, int32_t height) : saved_(core::ScreenConfig) {
        core::SetScreenGeometry(width, height);
    }
    ~ScopedScreenGeometry() { core::ScreenConfig = saved_; }
    ScopedScreenGeometry(const ScopedScreenGeometry&) = delete;
    ScopedScreenGeometry& operator=(const ScopedScreenGeometry&) = delete;

private:
    core::ScreenConfigRecord saved_;
};

// What an end of the program throws while a ScopedEndProgramHook lives.
struct ProgramEnded {
    int status;
};

// For one scope, every end of the program (EndProgram, FatalError) throws
// ProgramEnded with its status instead of ending the process; afterwards the
// process exit is back.
class ScopedEndProgramHook {
public:
    ScopedEndProgramHook() { core::SetEndProgramHook(Throw); }
    ~ScopedEndProgramHook() { core::SetEndProgramHook(nullptr); }
    ScopedEndProgramHook(const ScopedEndProgramHook&) = delete;
    ScopedEndProgramHook& operator=(const ScopedEndProgramHook&) = delete;

private:
    [[noreturn]] static void Throw(int status) { throw ProgramEnded{status}; }
};

}  // namespace testsupport
