// morva: the show, in real time, in a window with sound.
#include "core/startup.h"
#include "video/display.h"

int main() {
    video::InstallSignalHandlers();
    core::RunShow();
}
