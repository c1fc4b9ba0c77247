// Reading and checking archive directories, for the archive tool and the tests.
#include "common/archive_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/archive_pack.h"
#include "core/byte_order.h"

namespace toolkit {

using core::GetLittleEndian32;

// head holds the first `available` bytes of a file of `fileSize` bytes, and the directory must fit
// in both; each entry must hold a NUL within its name field and an offset between the directory's
// end and the file's end.
std::vector<ArchiveItem> ParseArchiveDirectory(const uint8_t* head, size_t available, uint64_t fileSize) {
    if (fileSize < kArchiveCountBytes || available < kArchiveCountBytes) {
        throw ArchiveError("file of " + std::to_string(fileSize) + " bytes is too short for the 4-byte entry count");
    }
    // The count is read as signed, so a stored value of 2^31 or more comes out negative and is
    // refused.
    int32_t count = int32_t(GetLittleEndian32(head));
    if (count < 0) throw ArchiveError("entry count " + std::to_string(count) + " is negative");
    // The product is 64-bit, so even the largest count cannot overflow before it is compared.
    uint64_t directoryEnd = kArchiveCountBytes + uint64_t(count) * kArchiveEntryBytes;
    if (directoryEnd > fileSize || directoryEnd > available) {
        throw ArchiveError("entry count " + std::to_string(count) + " needs a directory of " +
                           std::to_string(directoryEnd) + " bytes, but the file has " + std::to_string(fileSize));
    }
    std::vector<ArchiveItem> items(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = head + kArchiveCountBytes + size_t(i) * kArchiveEntryBytes;
        // The name is the bytes before the first NUL; anything after the NUL in the field is
        // ignored.
        const void* nul = std::memchr(entry, 0, kArchiveNameField);
        if (!nul) {
            throw ArchiveError("entry " + std::to_string(i) + ": name has no NUL within its " +
                               std::to_string(kArchiveNameField) + " bytes");
        }
        ArchiveItem& item = items[size_t(i)];
        item.name.assign(reinterpret_cast<const char*>(entry), static_cast<const uint8_t*>(nul) - entry);
        item.offset = GetLittleEndian32(entry + kArchiveNameField);
        // An offset equal to the file size is allowed and gives an empty member at the end.
        if (item.offset > fileSize) {
            throw ArchiveError("entry " + std::to_string(i) + " ('" + PrintableName(item.name) + "'): offset " +
                               std::to_string(item.offset) + " lies past the end of the file (" +
                               std::to_string(fileSize) + " bytes)");
        }
        if (item.offset < directoryEnd) {
            throw ArchiveError("entry " + std::to_string(i) + " ('" + PrintableName(item.name) + "'): offset " +
                               std::to_string(item.offset) + " lies inside the directory (which ends at " +
                               std::to_string(directoryEnd) + ")");
        }
    }
    // Lengths: up to the next distinct offset in file order, or the end of the file.
    std::vector<uint32_t> starts;
    // Offsets are sorted and made unique, so entries sharing an offset get the same length and
    // entries listed out of file order still work: offsets 42, 52 and 42 in a 57-byte file give
    // lengths 10, 5 and 10.
    for (const ArchiveItem& item : items) starts.push_back(item.offset);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (ArchiveItem& item : items) {
        auto next = std::upper_bound(starts.begin(), starts.end(), item.offset);
        // The member with the highest offset runs to the end of the file, so any trailing bytes
        // count as part of it.
        uint64_t end = next == starts.end() ? fileSize : *next;
        item.length = end - item.offset;
    }
    return items;
}

// For an archive held in memory, the bytes available and the file size are both the vector's size.
std::vector<ArchiveItem> ReadArchiveDirectory(const std::vector<uint8_t>& archive) {
    return ParseArchiveDirectory(archive.data(), archive.size(), archive.size());
}

std::vector<ArchiveItem> ReadArchiveDirectoryFile(const std::string& path) {
    // The size comes from stat first, so a folder or device fails with its own reason before the
    // file is opened.
    uint64_t size = RegularFileSize(path);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));
    try {
        // Read the count first so that a huge count is refused before any allocation.
        uint8_t countBytes[kArchiveCountBytes] = {};
        size_t got = std::fread(countBytes, 1, sizeof countBytes, file);
        // When fewer than 4 bytes were read, the count is left at 0 and the check below sends the
        // short header to the parser anyway.
        int32_t count = got == sizeof countBytes ? int32_t(GetLittleEndian32(countBytes)) : 0;
        uint64_t directoryEnd = kArchiveCountBytes + (count > 0 ? uint64_t(count) * kArchiveEntryBytes : 0);
        // The parser gets only the bytes read so far: fewer than 4, a negative count, or a
        // directory longer than the file each fail there before any buffer sized by the count is
        // made.
        if (got < sizeof countBytes || count < 0 || directoryEnd > size) {
            auto items = ParseArchiveDirectory(countBytes, got, size);  // throws the precise reason
            std::fclose(file);
            return items;
        }
        // Here directoryEnd is at most the file size, so the buffer is bounded by the file.
        std::vector<uint8_t> head(static_cast<size_t>(directoryEnd));
        std::memcpy(head.data(), countBytes, sizeof countBytes);
        size_t rest = head.size() - sizeof countBytes;
        // With a count of 0 nothing follows the count, so no read is made.
        if (rest && std::fread(head.data() + sizeof countBytes, 1, rest, file) != rest) {
            throw std::runtime_error(path + ": read error in the directory");
        }
        std::fclose(file);
        // Cleared so the catch below does not close the file a second time.
        file = nullptr;
        return ParseArchiveDirectory(head.data(), head.size(), size);
    } catch (...) {
        if (file) std::fclose(file);
        throw;
    }
}

// Any "..", even inside a name such as "a..b", is refused, as are the empty name, "." and any '/'.
bool IsSafeMemberFileName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// Returns the first match in directory order, the same entry that extraction without names keeps
// when names repeat.
const ArchiveItem* FindArchiveItem(const std::vector<ArchiveItem>& items, const std::string& name) {
    for (const ArchiveItem& item : items) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

// A backslash is escaped too, so every "\x" in the output comes from an escape: "a\b" prints as
// "a\x5cb", and the byte 0x07 as "\x07".
std::string PrintableName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace toolkit
