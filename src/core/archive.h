// The data Archive: a directory of named members, and the open-by-name that tries a plain file first.
#pragma once
#include <cstdint>
#include <cstdio>

namespace core {

// File layout: a signed 32-bit count, then count entries of 19 bytes.
constexpr int kArchiveCountSize = 4;
constexpr int kArchiveEntrySize = 19;
constexpr int kArchiveNameSize = 15;

struct ArchiveEntry {
    char name[kArchiveNameSize];  // ended by a NUL inside the field
    uint32_t offset;              // from the start of the Archive file
};

struct ArchiveDirectory {
    int32_t count = 0;
    ArchiveEntry* entries = nullptr;
};

// Set by the start-up sequence before SystemStart ("morva.dat").
extern const char* ArchiveName;
extern bool ArchiveReady;
extern ArchiveDirectory Directory;

// Reads the directory of ArchiveName; the last step of SystemStart.
void LoadArchiveDirectory();

// A handle for reading bytes, positioned at the data: a plain file of that
// name, else the Archive member. Never returns on failure (ErrorCode 2).
FILE* OpenDataFile(const char* name);
FILE* OpenArchiveMember(const char* name);

// Parses one 19-byte directory record.
ArchiveEntry DecodeArchiveEntry(const unsigned char* bytes);

}  // namespace core
