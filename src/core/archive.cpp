// The data Archive: a directory of named members, and the open-by-name that tries a plain file first.
#include "core/archive.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "core/errors.h"
#include "core/system.h"

namespace core {

const char* ArchiveName = nullptr;
bool ArchiveReady = false;
ArchiveDirectory Directory;

ArchiveEntry DecodeArchiveEntry(const unsigned char* bytes) {
    ArchiveEntry entry;
    std::memcpy(entry.name, bytes, kArchiveNameSize);
    entry.offset = GetLittleEndian32(bytes + kArchiveNameSize);
    return entry;
}

void LoadArchiveDirectory() {
    ArchiveReady = false;
    FILE* file = OpenDataFile(ArchiveName);
    unsigned char countBytes[kArchiveCountSize];
    // A directory that the file cannot fill is a damaged Archive: report it
    // by name rather than run with undefined entries.
    if (std::fread(countBytes, 1, sizeof countBytes, file) != sizeof countBytes) {
        std::fclose(file);
        FatalError(kErrorIo, ArchiveName);
    }
    int32_t count = int32_t(GetLittleEndian32(countBytes));
    // count x 19 is taken as an unsigned 32-bit size, as the allocator sees
    // it; a count whose size wraps must not become a small block.
    uint64_t bytes = uint64_t(uint32_t(count)) * kArchiveEntrySize;
    // Count 0 fails in AllocChecked as a request for no memory: both end the
    // program, so the file is closed first (a harness that survives the end
    // would otherwise keep it and its buffer).
    if (bytes > UINT32_MAX || bytes == 0) {
        std::fclose(file);
        FatalError(kErrorInternalMemory);
    }
    // A directory larger than the file cannot be read whole: a damaged
    // Archive, whatever memory the machine would give for it.
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) &&
        uint64_t(status.st_size) < kArchiveCountSize + bytes) {
        std::fclose(file);
        FatalError(kErrorIo, ArchiveName);
    }
    auto* raw = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (!raw) {
        std::fclose(file);
        FatalError(kErrorInternalMemory);
    }
    if (std::fread(raw, 1, bytes, file) != bytes) {
        std::free(raw);
        std::fclose(file);
        FatalError(kErrorIo, ArchiveName);
    }
    std::fclose(file);
    // Every negative count wraps above and count 0 was refused, so from here
    // count is between 1 and what the file holds.
    uint64_t decodedBytes = uint64_t(count) * sizeof(ArchiveEntry);
    auto* entries =
        decodedBytes <= UINT32_MAX ? static_cast<ArchiveEntry*>(std::malloc(size_t(decodedBytes))) : nullptr;
    if (!entries) {
        std::free(raw);
        FatalError(kErrorInternalMemory);
    }
    Directory.entries = entries;
    for (int32_t i = 0; i < count; ++i) {
        Directory.entries[i] = DecodeArchiveEntry(raw + size_t(i) * kArchiveEntrySize);
    }
    std::free(raw);
    Directory.count = count;
    ArchiveReady = true;
}

FILE* OpenDataFile(const char* name) {
    if (FILE* plain = std::fopen(name, "rb")) {
        // A folder opens too on Linux but gives no bytes: it is not a file of that name.
        struct stat status;
        if (fstat(fileno(plain), &status) == 0 && !S_ISDIR(status.st_mode)) return plain;
        std::fclose(plain);
    }
    if (ArchiveReady) return OpenArchiveMember(name);
    FatalError(kErrorIo, name);
}

FILE* OpenArchiveMember(const char* name) {
    if (!ArchiveReady) FatalError(kErrorIo, name);
    size_t length = std::strlen(name);
    for (int32_t i = 0; i < Directory.count; ++i) {
        const ArchiveEntry& entry = Directory.entries[i];
        // Exact bytes up to and including the NUL, which must lie inside the field.
        if (length >= kArchiveNameSize) continue;
        if (std::memcmp(entry.name, name, length + 1) != 0) continue;
        ArchiveReady = false;
        FILE* file = OpenDataFile(ArchiveName);
        ArchiveReady = true;
        if (std::fseek(file, long(entry.offset), SEEK_SET) != 0) {
            std::fclose(file);
            FatalError(kErrorIo, name);
        }
        return file;
    }
    FatalError(kErrorIo, name);
}

}  // namespace core
