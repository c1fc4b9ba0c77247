// Standard input, output and error that are surely open, for every program's first step.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace core {

// A program started with descriptor 0, 1 or 2 closed would hand that number
// to the next file it opens (a sound file, a window's socket), and its
// messages would land there. Each closed one becomes /dev/null instead.
inline void OpenMissingStandardStreams() {
    // In order from 0, so the lowest free number open() takes is fd itself.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
            _exit(127);  // nothing safe to write to
        }
    }
}

// Ends standard output: flushes and closes it. False, with the reason on
// standard error after "PROGRAM: ", when something written to it was lost.
inline bool CloseStandardOutput(const char* program) {
    int error = 0;
    if (std::fflush(stdout) != 0) error = errno;
    if (std::ferror(stdout) && error == 0) error = EIO;
    if (std::fclose(stdout) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(error));
    return false;
}

}  // namespace core
