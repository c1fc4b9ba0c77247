// morva: the show, in real time, in a window with sound.
#include "show/platform.h"
#include "show/startup.h"

int main() {
    show::UseRealTimePlatform();
    show::RunShow();
}
