// The fuzz harness: fatal ends become exceptions, and each input becomes a file in a private folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/scoped_state.h"

namespace fuzzharness {

// What the end-of-program hook throws instead of ending the process.
using testsupport::ProgramEnded;

// Once per process: the end-of-program hook, and a private temporary folder
// (the fuzzer's own paths stay relative to the current folder). The folder
// goes when the process exits normally.
void StartHarness();

// The full path of `name` in the private folder.
std::string InputPath(const char* name);
// Writes the bytes as the file `name` in the private folder; returns its path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);
void RemoveInput(const char* name);

// Closes every descriptor still open on a file of the private folder.
void CloseFilesLeftOpen();

// Runs body; an end of the program inside it is caught and its status
// returned (-1 when body returns). The show ends its process on every fatal
// path and closes no file there, so afterwards every descriptor still open
// on a file of the private folder is closed.
template <typename Body>
int RunUntilEnd(Body&& body) {
    int status = -1;
    try {
        body();
    } catch (const ProgramEnded& ended) {
        status = ended.status;
    }
    CloseFilesLeftOpen();
    return status;
}

}  // namespace fuzzharness
