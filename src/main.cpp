// morva: the show, in real time, in a window with sound.
#include <string>

#include "core/errors.h"
#include "core/startup.h"
#include "fx/simd_level.h"
#include "video/display.h"

int main() {
    std::string problem;
    if (!fx::LimitSimdLevelsFromEnvironment(problem)) {
        core::ReportError(stderr, "morva: " + problem + "\n");
        core::EndProgram(2);
    }
    video::InstallSignalHandlers();
    core::RunShow();
}
