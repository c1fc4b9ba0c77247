// Child programs of the offline renderer (the encoder): started from an argument list, never through a shell.
#include "render/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Passed to the child, so it inherits this program's environment.
extern char** environ;

namespace render {

int StartChild(const std::vector<std::string>& argv, bool withInput, int logFile, ChildProcess& child) {
    int pipeEnds[2] = {-1, -1};
    // Both pipe ends are close-on-exec.
    if (withInput && pipe2(pipeEnds, O_CLOEXEC) != 0) return errno;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput) {
        // The copy made on descriptor 0 is not close-on-exec, so only the child keeps the read end
        // across exec.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, logFile, STDOUT_FILENO);
    // This runs after the previous action, so standard error also ends in logFile; swapping the
    // two would send it to the parent's standard output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 means a new group whose id is the child's pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number rather than setting errno.
    int failure = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    // The child holds its own copy by now, so the parent's read end is not needed.
    if (withInput) close(pipeEnds[0]);
    if (failure != 0) {
        if (withInput) close(pipeEnds[1]);
        return failure;
    }
    child.pid = pid;
    child.input = withInput ? pipeEnds[1] : -1;
    return 0;
}

int WaitChild(ChildProcess& child) {
    // Closing the write end first gives the child end of file; waiting while it still reads would
    // never return.
    if (child.input >= 0) close(child.input);
    child.input = -1;
    if (child.pid < 0) return -1;
    int raw = 0;
    while (waitpid(child.pid, &raw, 0) < 0 && errno == EINTR) {}
    child.pid = -1;
    // For example, a child ended by SIGKILL (9) gives 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

void KillChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {}
}

}  // namespace render
