// morva-archive: lists, extracts and packs archives of the show's format.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "common/archive_pack.h"
#include "common/archive_read.h"
#include "common/output_file.h"
#include "core/standard_streams.h"
#include "core/version.h"

namespace {

// Exit statuses: 0 on success, 1 when an operation fails, 2 for a command line that fits none of
// the forms.
constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;

constexpr const char* kUsage =
    "usage: morva-archive list FILE\n"
    "       morva-archive extract FILE [NAME...] [-C DIR]\n"
    "       morva-archive pack FILE INPUT...\n"
    "       morva-archive --help | --version\n";

// Errors get the usage on stderr; --help prints the same text to stdout with status 0.
void PrintUsage() { std::fputs(kUsage, stderr); }

// Member names as printed: bytes outside printable ASCII as \xNN.
int List(const std::string& path) {
    // One line per directory entry, in directory order: the name padded to 14 columns, then offset
    // and length right-aligned in 10.
    for (const toolkit::ArchiveItem& item : toolkit::ReadArchiveDirectoryFile(path)) {
        std::printf("%-14s %10u %10llu\n", toolkit::PrintableName(item.name).c_str(), unsigned(item.offset),
                    static_cast<unsigned long long>(item.length));
    }
    return 0;
}

// The archive directory is read and checked before the target folder, so a damaged archive is
// reported even when the folder is also wrong.
int Extract(const std::string& path, const std::vector<std::string>& names, const std::string& dir) {
    std::vector<toolkit::ArchiveItem> items = toolkit::ReadArchiveDirectoryFile(path);
    struct stat info;
    // The folder must already exist; it is never created.
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw std::runtime_error(dir + ": not a folder");
    }
    int status = 0;
    std::vector<const toolkit::ArchiveItem*> chosen;
    // With no names given, every member is taken; of several entries with one name only the first
    // in directory order is written, and the later ones are noted without changing the status.
    if (names.empty()) {
        std::set<std::string> seen;
        for (const toolkit::ArchiveItem& item : items) {
            if (!seen.insert(item.name).second) {
                std::fprintf(stderr, "morva-archive: skipping a later entry named '%s' (the first one wins)\n",
                             toolkit::PrintableName(item.name).c_str());
                continue;
            }
            chosen.push_back(&item);
        }
    } else {
        // Named members are found by the first entry with that name; a name that is missing sets
        // status 1, but the names after it are still extracted.
        for (const std::string& name : names) {
            const toolkit::ArchiveItem* item = toolkit::FindArchiveItem(items, name);
            if (!item) {
                std::fprintf(stderr, "morva-archive: %s: no member named '%s'\n", path.c_str(),
                             toolkit::PrintableName(name).c_str());
                status = kStatusFailed;
                continue;
            }
            chosen.push_back(item);
        }
    }
    // One open archive serves every member, since each copy seeks to its member's own offset.
    FILE* archive = std::fopen(path.c_str(), "rb");
    if (!archive) throw std::runtime_error(path + ": " + std::strerror(errno));
    toolkit::EndOnSignals(nullptr, "morva-archive: interrupted; the member being extracted was not written\n");
    for (const toolkit::ArchiveItem* item : chosen) {
        // The name is checked again here because it comes from the archive itself; a refused
        // member sets status 1 and the rest are still written.
        if (!toolkit::IsSafeMemberFileName(item->name)) {
            std::fprintf(stderr,
                         "morva-archive: refusing to extract member '%s': a file name must be non-empty and "
                         "hold no '/' and no '..'\n",
                         toolkit::PrintableName(item->name).c_str());
            status = kStatusFailed;
            continue;
        }
        // A member that fails to copy is reported and skipped; Commit is reached only after its
        // whole length was copied.
        try {
            // A link already in the folder is replaced, never written through.
            toolkit::OutputFile out(dir + "/" + item->name, toolkit::LinkAtTarget::Replace);
            toolkit::CopyFileRange(archive, item->offset, item->length, out);
            out.Commit();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "morva-archive: %s: %s\n", toolkit::PrintableName(item->name).c_str(), e.what());
            status = kStatusFailed;
        }
    }
    std::fclose(archive);
    return status;
}

// Every input is checked (a regular file, its size from stat) and the
// directory made before the archive is created; the inputs are then copied
// a block at a time, so no input is ever held whole in memory.
int Pack(const std::string& path, const std::vector<std::string>& inputs) {
    // members[i] holds the name and stat size of inputs[i]; the copy loop below relies on that
    // index pairing.
    std::vector<std::pair<std::string, uint64_t>> members;
    std::set<std::string> seen;
    for (const std::string& input : inputs) {
        size_t slash = input.find_last_of('/');
        // The member name is the last path component: "data/a.bin" gives "a.bin", while "data/"
        // gives an empty name and is refused.
        std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
        if (name.empty() || name.size() > toolkit::kArchiveMaxName) {
            std::fprintf(stderr, "morva-archive: %s: the member name '%s' must be 1 to %zu bytes long\n", input.c_str(),
                         toolkit::PrintableName(name).c_str(), toolkit::kArchiveMaxName);
            return kStatusFailed;
        }
        if (!toolkit::IsSafeMemberFileName(name)) {
            std::fprintf(stderr, "morva-archive: %s: '%s' cannot be a member name\n", input.c_str(),
                         toolkit::PrintableName(name).c_str());
            return kStatusFailed;
        }
        // Inputs from different folders with the same last component, such as "a/x" and "b/x",
        // would share a name and are refused.
        if (!seen.insert(name).second) {
            std::fprintf(stderr, "morva-archive: %s: a member named '%s' is already given\n", input.c_str(),
                         name.c_str());
            return kStatusFailed;
        }
        // A missing input, a folder or a device throws here, before the archive file is opened.
        members.emplace_back(name, toolkit::RegularFileSize(input));
    }
    std::vector<uint8_t> directory;
    try {
        // Names were already checked above, so only a total size beyond 32-bit offsets is left to
        // throw here; the archive path is put in front of the reason.
        directory = toolkit::ArchiveDirectory(members);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    toolkit::EndOnSignals(nullptr, "morva-archive: interrupted; " + path + " was left as it was\n");
    toolkit::OutputFile out(path);
    out.Write(directory.data(), directory.size());
    // Each input is copied for exactly the size taken from stat, so the data matches the offsets
    // already written; an input that shrank since then makes the copy throw.
    for (size_t i = 0; i < inputs.size(); ++i) {
        FILE* input = std::fopen(inputs[i].c_str(), "rb");
        if (!input) throw std::runtime_error(inputs[i] + ": " + std::strerror(errno));
        try {
            toolkit::CopyFileRange(input, 0, members[i].second, out);
        } catch (const std::exception& e) {
            std::fclose(input);
            throw std::runtime_error(inputs[i] + ": " + e.what());
        }
        std::fclose(input);
    }
    // Commit runs only after every input was copied; any throw before it leaves out uncommitted.
    out.Commit();
    return 0;
}

// --help, -h and --version count only when given alone; anything else needs at least a command and
// a FILE.
int Run(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::fputs(core::VersionText("morva-archive").c_str(), stdout);
        return 0;
    }
    if (args.size() < 2) {
        PrintUsage();
        return kStatusUsage;
    }
    const std::string& command = args[0];
    const std::string& path = args[1];
    std::vector<std::string> rest(args.begin() + 2, args.end());
    try {
        // list takes nothing after FILE; "list FILE x" falls through to the usage error.
        if (command == "list" && rest.empty()) return List(path);
        if (command == "extract") {
            std::string dir = ".";
            std::vector<std::string> names;
            // -C may stand anywhere among the names and the last one wins; a -C with nothing after
            // it is a usage error.
            for (size_t i = 0; i < rest.size(); ++i) {
                if (rest[i] == "-C") {
                    if (i + 1 == rest.size()) {
                        PrintUsage();
                        return kStatusUsage;
                    }
                    dir = rest[++i];
                } else {
                    names.push_back(rest[i]);
                }
            }
            return Extract(path, names, dir);
        }
        if (command == "pack" && !rest.empty()) return Pack(path, rest);
    } catch (const toolkit::ArchiveError& e) {
        std::fprintf(stderr, "morva-archive: %s: damaged archive: %s\n", path.c_str(), e.what());
        return kStatusFailed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morva-archive: %s\n", e.what());
        return kStatusFailed;
    }
    // Reached for an unknown command, or for list or pack given the wrong number of arguments.
    PrintUsage();
    return kStatusUsage;
}

}  // namespace

int main(int argc, char** argv) {
    core::OpenMissingStandardStreams();
    int status = Run(std::vector<std::string>(argv + 1, argv + argc));
    // A failing close of stdout turns a success into status 1 but leaves an earlier failure status
    // as it was.
    if (!toolkit::CloseStandardOutput("morva-archive") && status == 0) status = kStatusFailed;
    return status;
}
