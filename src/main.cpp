// morva: the show, in real time, in a window with sound.
#include "core/standard_streams.h"
#include "core/startup.h"
#include "video/display.h"

int main() {
    core::OpenMissingStandardStreams();
    video::InstallSignalHandlers();
    core::RunShow();
}
