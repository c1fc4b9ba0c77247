// Running a piece of the show, or a whole program, in a child process and collecting what it printed.
#include "support/subprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {
// Blocks until the child ends, then reads the out and err files it wrote; a signal gives 128 plus
// its number, as shells report it.
ChildResult Collect(pid_t child, const std::string& outputs) {
    int raw = 0;
    waitpid(child, &raw, 0);
    ChildResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.out = ReadText(outputs + "/out");
    result.err = ReadText(outputs + "/err");
    return result;
}

void RedirectOutputs(const TempFolder& outputs) {
    // Runs in the child: both files are truncated, and standard input reads /dev/null so nothing
    // waits on a terminal.
    int out = open((outputs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((outputs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    dup2(in, STDIN_FILENO);
}
}  // namespace

ChildResult RunInChild(const std::function<void()>& body) {
    TempFolder outputs;
    // Flushing before fork keeps output buffered in the parent from being written a second time by
    // the child.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        RedirectOutputs(outputs);
        body();
        std::fflush(nullptr);
        // _exit skips the static destructors and atexit handlers copied from the test process, so
        // only body's work runs in the child.
        _exit(0);
    }
    return Collect(child, outputs.path());
}

ChildResult RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    TempFolder outputs;
    // outputs lives until WaitProgram has read the files; a caller of StartProgram must likewise
    // keep its TempFolder until WaitProgram.
    return WaitProgram(StartProgram(argv, folder, environment, outputs));
}

ChildResult WaitProgram(const RunningProgram& program) { return Collect(program.pid, program.outputs); }

RunningProgram StartProgram(const std::vector<std::string>& argv, const std::string& folder,
                            const std::vector<std::pair<std::string, std::string>>& environment,
                            const TempFolder& outputs) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        RedirectOutputs(outputs);
        // 126 and 127 follow the shell's codes for a command that cannot run and one not found;
        // execv does no PATH search.
        if (chdir(folder.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return {child, outputs.path()};
}

bool CatchesSignal(int pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // SigCgt is a hex mask with signal n at bit n - 1: SIGINT, 2, is bit 1.
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

std::vector<std::string> ThroughShell(const std::string& setup, const std::vector<std::string>& argv,
                                      const std::string& redirections) {
    // sh -c gives the words after the script to $0 and $@, and exec replaces the shell, so the pid
    // belongs to the program itself.
    std::vector<std::string> shell = {"/bin/sh", "-c", setup + "\nexec \"$0\" \"$@\" " + redirections};
    shell.insert(shell.end(), argv.begin(), argv.end());
    return shell;
}

// ulimit -f counts 512-byte blocks, so 64 KiB is 128 blocks.
std::string FileSizeLimit(int kib) { return "ulimit -f " + std::to_string(kib * 2) + "; trap '' XFSZ"; }

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morva-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Sorted so comparisons do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
