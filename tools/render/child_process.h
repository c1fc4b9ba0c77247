// Child programs of the offline renderer (the encoder): started from an argument list, never through a shell.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace render {

struct ChildProcess {
    pid_t pid = -1;
    int input = -1;  // write end of the child's standard input, or -1
};

// Starts argv[0], searched on PATH, with the arguments as given. With
// withInput its standard input is a pipe whose write end comes back in
// child.input (close-on-exec, so no other child holds it open); otherwise it
// reads /dev/null. Its standard output and error go to the open file logFile.
// The child gets the default handling of every signal and a process group of
// its own, so a Ctrl+C at the terminal reaches only this program, which then
// stops the child itself. Returns 0, or the errno of the failure (ENOENT:
// no such program).
int StartChild(const std::vector<std::string>& argv, bool withInput, int logFile, ChildProcess& child);

// Waits for the child to end: its exit status, or 128 + the signal that ended it.
int WaitChild(ChildProcess& child);

// Ends the child at once and reaps it; safe in a signal handler.
void KillChild(pid_t pid);

}  // namespace render
