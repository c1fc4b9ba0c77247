// Shared set-up of the engine tests: one initialised engine, and fatal errors caught as exceptions.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/errors.h"
#include "core/screen.h"
#include "engine3d/engine.h"
#include "support/scoped_state.h"

namespace engine3d_test {

using testsupport::ProgramEnded;

// InitEngine once per test program, at the show's screen geometry.
inline void EnsureEngine() {
    static bool ready = false;
    if (!ready) {
        core::SetScreenGeometry(640, 480);
        engine3d::InitEngine();
        ready = true;
    }
    core::SetScreenGeometry(640, 480);
    engine3d::ResetScene();
    engine3d::Scene.cullBackFaces = true;
}

// A fixture whose fatal errors end the statement, not the program.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureEngine();
        core::ErrorCode = core::kErrorNone;
        endHook_.emplace();
    }
    void TearDown() override {
        endHook_.reset();
        core::ErrorCode = core::kErrorNone;
        engine3d::ResetScene();
    }

private:
    std::optional<testsupport::ScopedEndProgramHook> endHook_;
};

// Runs the statement and reports the ErrorCode and file name it ended with
// ("" when it returned).
template <typename Statement>
std::string FatalOutcome(Statement statement) {
    try {
        statement();
    } catch (const ProgramEnded&) {
        std::string outcome = "ErrorCode " + std::to_string(core::ErrorCode);
        if (core::ErrorCode == core::kErrorIo) outcome += std::string(" ") + core::ErrorFileName();
        return outcome;
    }
    return "";
}

constexpr int32_t Fx(double value) { return int32_t(value * 65536.0); }

}  // namespace engine3d_test
