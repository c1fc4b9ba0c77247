// Writing and reading archives of the show's format, for the tools and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/output_file.h"

namespace toolkit {

struct Member {
    std::string name;  // at most 14 bytes
    std::vector<uint8_t> bytes;
};

// The directory of an archive whose members have these names and sizes, in
// this order: the count and one 19-byte entry each; the members follow it in
// the same order. Throws std::invalid_argument for a name that is empty or
// longer than 14 bytes, or an archive larger than its 32-bit offsets reach.
std::vector<uint8_t> ArchiveDirectory(const std::vector<std::pair<std::string, uint64_t>>& members);

// count, 19-byte entries, then the members in the order given.
std::vector<uint8_t> PackArchive(const std::vector<Member>& members);

// The size of a regular file, from stat; throws std::runtime_error ("PATH:
// reason") for anything else (a folder, a device, a FIFO), which has no size
// to read up to.
uint64_t RegularFileSize(const std::string& path);

std::vector<uint8_t> ReadFile(const std::string& path);

// Copies `length` bytes from `offset` of an open file to out, a block at a
// time; throws std::runtime_error when the file ends early or cannot be read.
void CopyFileRange(FILE* file, uint64_t offset, uint64_t length, OutputFile& out);

}  // namespace toolkit
