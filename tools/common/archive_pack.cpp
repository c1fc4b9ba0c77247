// Writing and reading archives of the show's format, for the tools and the tests.
#include "common/archive_pack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/archive_read.h"

namespace toolkit {

namespace {
void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}
}  // namespace

std::vector<uint8_t> PackArchive(const std::vector<Member>& members) {
    size_t header = kArchiveCountBytes + kArchiveEntryBytes * members.size();
    size_t total = header;
    for (const Member& m : members) {
        if (m.name.empty() || m.name.size() >= kArchiveNameField) {
            throw std::invalid_argument("member name '" + m.name + "' must be 1 to 14 bytes");
        }
        total += m.bytes.size();
    }
    if (total > UINT32_MAX) throw std::invalid_argument("archive larger than 4 GiB");
    std::vector<uint8_t> out(total, 0);
    PutLe32(out, 0, uint32_t(members.size()));
    size_t offset = header;
    for (size_t i = 0; i < members.size(); ++i) {
        size_t entry = kArchiveCountBytes + kArchiveEntryBytes * i;
        std::memcpy(&out[entry], members[i].name.data(), members[i].name.size());
        PutLe32(out, entry + kArchiveNameField, uint32_t(offset));
        if (!members[i].bytes.empty()) {
            std::memcpy(&out[offset], members[i].bytes.data(), members[i].bytes.size());
        }
        offset += members[i].bytes.size();
    }
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    int closed = std::fclose(file);
    if (written != bytes.size() || closed != 0) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
}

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

}  // namespace toolkit
