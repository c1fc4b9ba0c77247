// Writing and reading archives of the show's format, for the tools and the tests.
#include "common/archive_pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/archive_read.h"
#include "core/byte_order.h"

namespace toolkit {

// The first member starts right after the directory, and each next one follows the last: for sizes
// 10 and 5, the directory is 4 + 2 x 19 = 42 bytes, the offsets are 42 and 52, and the archive
// ends at 57.
std::vector<uint8_t> ArchiveDirectory(const std::vector<std::pair<std::string, uint64_t>>& members) {
    uint64_t offset = kArchiveCountBytes + uint64_t(kArchiveEntryBytes) * members.size();
    // The buffer starts zero-filled, so each name shorter than its field is padded with NUL bytes.
    std::vector<uint8_t> out(size_t(offset), 0);
    core::PutLittleEndian32(&out[0], uint32_t(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        const auto& [name, size] = members[i];
        if (name.empty() || name.size() > kArchiveMaxName) {
            throw std::invalid_argument("member name '" + name + "' must be 1 to 14 bytes");
        }
        size_t entry = kArchiveCountBytes + kArchiveEntryBytes * i;
        std::memcpy(&out[entry], name.data(), name.size());
        core::PutLittleEndian32(&out[entry + kArchiveNameField], uint32_t(offset));
        // The running offset is 64-bit, so the check after the loop sees the true end even when
        // members add up past 32 bits.
        offset += size;
    }
    // Every offset, and the end of the last member, within 32 bits.
    if (offset > UINT32_MAX) throw std::invalid_argument("archive larger than 4 GiB");
    return out;
}

// The directory is built from the members' sizes, and their bytes are appended in the same order,
// so every offset points at its own member.
std::vector<uint8_t> PackArchive(const std::vector<Member>& members) {
    std::vector<std::pair<std::string, uint64_t>> sizes;
    for (const Member& m : members) sizes.emplace_back(m.name, m.bytes.size());
    std::vector<uint8_t> out = ArchiveDirectory(sizes);
    for (const Member& m : members) out.insert(out.end(), m.bytes.begin(), m.bytes.end());
    return out;
}

// Only a regular file has an st_size that reading can reach; everything else throws with its path.
uint64_t RegularFileSize(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error(path + (S_ISDIR(info.st_mode) ? ": is a folder" : ": not a regular file"));
    }
    return uint64_t(info.st_size);
}

// The file is read in 64 KiB blocks until fread returns 0; ferror then tells a read error apart
// from the normal end of the file.
std::vector<uint8_t> ReadFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + n);
    bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) throw std::runtime_error(path + ": read error");
    return bytes;
}

void CopyFileRange(FILE* file, uint64_t offset, uint64_t length, OutputFile& out) {
    // fseek takes a long, so an offset above LONG_MAX is refused instead of wrapping.
    if (offset > uint64_t(LONG_MAX) || std::fseek(file, long(offset), SEEK_SET) != 0) {
        throw std::runtime_error("cannot seek to offset " + std::to_string(offset));
    }
    uint8_t block[65536];
    for (uint64_t left = length; left > 0;) {
        size_t want = size_t(std::min<uint64_t>(left, sizeof block));
        size_t got = std::fread(block, 1, want, file);
        // A short read is an error either way; ferror decides whether the message says read error
        // or early end, and it gives the whole range asked for.
        if (got != want) {
            throw std::runtime_error("cannot read " + std::to_string(length) + " bytes at offset " +
                                     std::to_string(offset) +
                                     (std::ferror(file) ? ": read error" : ": the file ends early"));
        }
        out.Write(block, got);
        left -= got;
    }
}

}  // namespace toolkit
