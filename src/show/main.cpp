// morva: the show, in real time, in a window with sound.
#include <string>

#include "core/errors.h"
#include "core/standard_streams.h"
#include "fx/simd_level.h"
#include "show/platform.h"
#include "show/startup.h"

int main() {
    core::OpenMissingStandardStreams();
    std::string problem;
    if (!fx::LimitSimdLevelsFromEnvironment(problem)) {
        core::ReportError(stderr, "morva: " + problem + "\n");
        core::EndProgram(2);
    }
    show::UseRealTimePlatform();
    show::RunShow();
}
