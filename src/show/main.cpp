// morva: the show, in real time, in a window with sound.
#include "show/startup.h"
#include "video/display.h"

int main() {
    video::InstallSignalHandlers();
    show::RunShow();
}
