// Running a piece of the show, or a whole program, in a child process and collecting what it printed.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs body in a forked child (the fatal paths end the process there); a body
// that returns ends the child with status 0 without the process exit.
ChildResult RunInChild(const std::function<void()>& body);

// Runs a program in a folder with extra environment variables.
ChildResult RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                       const std::vector<std::pair<std::string, std::string>>& environment = {});

// argv run through /bin/sh: `setup` first (a limit, a trap), then argv with
// `redirections` (such as "2>&-") applied by the exec.
std::vector<std::string> ThroughShell(const std::string& setup, const std::vector<std::string>& argv,
                                      const std::string& redirections = "");
// The shell setup of a disk that is full after about `kib` KiB per file: the
// file size limit, with SIGXFSZ ignored so a write past it fails with EFBIG.
std::string FileSizeLimit(int kib);

class TempFolder;

// A program started and not yet waited for.
struct RunningProgram {
    int pid = -1;
    std::string outputs;  // folder of its out and err files
};
RunningProgram StartProgram(const std::vector<std::string>& argv, const std::string& folder,
                            const std::vector<std::pair<std::string, std::string>>& environment,
                            const TempFolder& outputs);
ChildResult WaitProgram(const RunningProgram& program);

// Whether the process has a handler in place for the signal (SigCgt in /proc/PID/status).
bool CatchesSignal(int pid, int signal);

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadText(const std::string& path);

// The names of a folder's entries, hidden ones too, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace testsupport
