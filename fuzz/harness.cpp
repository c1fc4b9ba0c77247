// The fuzz harness: fatal ends become exceptions, and each input becomes a file in a private folder.
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzzharness {

namespace {
// Empty until StartHarness sets it; InputPath, WriteInput, RemoveFolder and CloseFilesLeftOpen all
// build paths on it, so StartHarness must run first.
std::string folder;

void RemoveFolder() {
    std::error_code ignored;
    // Errors land in the ignored error_code, so removal at exit never throws.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}
}  // namespace

void StartHarness() {
    // Later calls return here, so each process gets one folder, one atexit handler and one hook.
    if (!folder.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "morva-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place in the string's own buffer, so afterwards pattern holds
    // the new folder's path.
    if (!mkdtemp(pattern.data())) {
        std::perror("morva fuzz harness: private folder");
        std::abort();
    }
    folder = pattern;
    // Runs only at normal exit; std::abort skips it and leaves the folder behind.
    std::atexit(RemoveFolder);
    // Every fatal end of the show throws, for the life of the fuzzing process.
    static testsupport::ScopedEndProgramHook endHook;
}

std::string InputPath(const char* name) { return folder + "/" + name; }

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::string path = InputPath(name);
    // O_TRUNC makes a shorter input fully replace a longer earlier one; the file is readable by
    // its owner only.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    // write may take fewer bytes than asked, so this loops until all are written; an empty input
    // still leaves an empty file.
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += size_t(n);
    }
    close(fd);
    return path;
}

void RemoveInput(const char* name) { unlink(InputPath(name).c_str()); }

void CloseFilesLeftOpen() {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    int own = dirfd(fds);
    char target[4096];
    while (dirent* entry = readdir(fds)) {
        int fd = std::atoi(entry->d_name);
        // Skips stdin, stdout, stderr and the descriptor that reads this directory, which closedir
        // closes.
        if (fd <= 2 || fd == own) continue;
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminating zero, so one byte is kept free for it.
        ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        target[length] = 0;
        // A prefix test; the trailing slash keeps a sibling folder whose name merely starts the
        // same from matching.
        if (std::string(target).rfind(folder + "/", 0) == 0) close(fd);
    }
    closedir(fds);
}

}  // namespace fuzzharness
