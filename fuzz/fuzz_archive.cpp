// Fuzz target: an Archive's directory load, then opening members by the names the show asks for.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/archive.h"
#include "core/errors.h"
#include "harness.h"

namespace {
// Names of the show's kinds and lengths, one of the longest a field holds
// (14 bytes) and one that cannot fit (15).
const char* const kRequests[] = {"quendral.asc",   "flat1.png",       "tq3dk.onv", "tq3dpath.onv",
                                 "abcdefghijklmn", "abcdefghijklmno", "absent.png"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzharness::StartHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string archive = fuzzharness::InputPath("morva.dat");
    fuzzharness::WriteInput("morva.dat", data, size);
    core::ArchiveName = archive.c_str();
    core::ArchiveReady = false;
    core::Directory = {};
    core::ErrorCode = 0;
    fuzzharness::RunUntilEnd([] { core::LoadArchiveDirectory(); });
    if (core::ArchiveReady) {
        for (const char* name : kRequests) {
            fuzzharness::RunUntilEnd([name] {
                FILE* member = core::OpenArchiveMember(name);
                unsigned char bytes[64];
                size_t got = std::fread(bytes, 1, sizeof bytes, member);
                std::fclose(member);
                // Touch what was read, so a wrong count shows.
                volatile unsigned sum = 0;
                for (size_t i = 0; i < got; ++i) sum = sum + bytes[i];
            });
        }
    }
    std::free(core::Directory.entries);
    core::Directory = {};
    core::ArchiveReady = false;
    return 0;
}
