// Where the show's data is: the current folder, a folder named outright, or the data installed with the program.
#include "show/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifndef MORVA_DATA_FROM_PROGRAM
// Counted from the program's own folder; the #ifndef lets the build define another path in its
// place.
#define MORVA_DATA_FROM_PROGRAM "../share/games/morva"
#endif

namespace show {

namespace fs = std::filesystem;

namespace {

// With the error_code overload, a check that fails, such as on an unreadable folder, counts as no
// archive instead of throwing.
bool HoldsArchive(const std::string& folder) {
    std::error_code error;
    return fs::exists(fs::path(folder) / kArchiveFile, error);
}

// "a", "a or b", "a, b or c".
std::string JoinPlaces(const std::vector<std::string>& places) {
    std::string text;
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? " or " : ", ";
        text += places[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> DataFoldersBeside(const std::string& programPath) {
    // For /usr/bin/morva the folder is /usr/bin, and lexically_normal turns
    // /usr/bin/../share/games/morva into /usr/share/games/morva without touching the disk.
    fs::path folder = fs::path(programPath).parent_path();
    return {(folder / "data").lexically_normal().string(),
            (folder / MORVA_DATA_FROM_PROGRAM).lexically_normal().string()};
}

std::string FindDataFolder(const std::string& named, const std::string& programPath, std::vector<std::string>& looked) {
    looked.clear();
    // A named folder is the only place tried, with no fallback to the current folder or the
    // program's.
    if (!named.empty()) {
        looked.push_back(named);
        return HoldsArchive(named) ? named : std::string();
    }
    looked.push_back("the current folder");
    if (HoldsArchive(".")) return ".";
    // An empty programPath, as when /proc/self/exe cannot be read, leaves the current folder as
    // the only place tried.
    if (programPath.empty()) return {};
    for (const std::string& folder : DataFoldersBeside(programPath)) {
        looked.push_back(folder);
        if (HoldsArchive(folder)) return folder;
    }
    return {};
}

bool EnterDataFolder(const std::string& named, const char* program, std::string& problem) {
    struct stat about {};
    // The named folder is checked before any search, so a missing one, or a file, fails with its
    // own reason instead of the not-found message.
    if (!named.empty() && stat(named.c_str(), &about) != 0) {
        problem = named + ": " + std::strerror(errno);
        return false;
    }
    if (!named.empty() && !S_ISDIR(about.st_mode)) {
        problem = named + ": not a folder";
        return false;
    }
    std::error_code error;
    std::string programPath = fs::read_symlink("/proc/self/exe", error).string();
    std::vector<std::string> looked;
    std::string folder = FindDataFolder(named, programPath, looked);
    if (folder.empty()) {
        std::fprintf(stderr, "%s: no %s in %s\n", program, kArchiveFile, JoinPlaces(looked).c_str());
        std::fflush(stderr);
        // Finding nothing is not a failure here: the message goes out and the process still moves
        // into the named folder, or stays in the current one.
        folder = named.empty() ? "." : named;
    }
    if (chdir(folder.c_str()) != 0) {
        problem = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace show
