// Reading and checking archive directories, for the archive tool and the tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/archive.h"

namespace toolkit {

// The layout of an archive: a signed 32-bit little-endian count, then count
// 19-byte entries (a 15-byte NUL-ended name and a 32-bit offset), then data.
// The sizes are the show's own (core/archive.h).
constexpr size_t kArchiveCountBytes = core::kArchiveCountSize;
constexpr size_t kArchiveEntryBytes = core::kArchiveEntrySize;
constexpr size_t kArchiveNameField = core::kArchiveNameSize;
constexpr size_t kArchiveMaxName = kArchiveNameField - 1;

// A damaged archive: the message says what is wrong and where.
struct ArchiveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One directory entry. The archive stores no lengths: length is what can be
// known, the bytes up to the next member's offset in file order, or up to
// the end of the file for the member that starts last.
struct ArchiveItem {
    std::string name;
    uint32_t offset = 0;
    uint64_t length = 0;
};

// Checks and decodes the directory of an archive of fileSize bytes whose
// first `available` bytes are at `head`. Throws ArchiveError for a file too
// short for its count, a negative count, a directory that runs past the end
// of the file, a name without its NUL, or an offset inside the directory or
// past the end of the file.
std::vector<ArchiveItem> ParseArchiveDirectory(const uint8_t* head, size_t available, uint64_t fileSize);

// The same for a whole archive in memory.
std::vector<ArchiveItem> ReadArchiveDirectory(const std::vector<uint8_t>& archive);

// The same for an archive file; reads only the directory. Throws
// std::runtime_error when the file cannot be read or is not a regular file,
// ArchiveError when damaged.
std::vector<ArchiveItem> ReadArchiveDirectoryFile(const std::string& path);

// Whether a member name may become a file name inside a folder: not empty,
// no '/', not "." and no "..", so extraction never writes outside the folder.
bool IsSafeMemberFileName(const std::string& name);

// The first member of that name in directory order, or nullptr.
const ArchiveItem* FindArchiveItem(const std::vector<ArchiveItem>& items, const std::string& name);

// A member name as text: printable ASCII kept, every other byte (and the
// backslash) written as \xNN, so a hostile name cannot drive the terminal.
std::string PrintableName(const std::string& name);

}  // namespace toolkit
