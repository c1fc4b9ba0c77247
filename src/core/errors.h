// ErrorCode, its message table, and the one path that ends the program.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace core {

enum : int32_t {
    kErrorNone = 0,
    kErrorNotEnoughMemory = 1,
    kErrorIo = 2,
    kErrorMouse = 3,
    kErrorSystemMemory = 4,
    kErrorVesa = 5,
    kErrorInternalMemory = 6,
    kErrorDpmi = 7,
    kErrorNoMmx = 8,
};

// Set by a failing operation just before it ends the program; read by AtExit.
extern int32_t ErrorCode;
// The file named in the ErrorCode 2 message (a copy, so the caller's string may go).
const char* ErrorFileName();

// The text AtExit prints for a code: empty for 0, "Unknown error.\n" outside 0..8
// (the code is compared as unsigned).
std::string ErrorMessage(int32_t code, const char* fileName);

// Fatal failure: sets ErrorCode (and the file name for code 2), then ends the
// program with status 0. AtExit undoes the machine state and prints the message.
[[noreturn]] void FatalError(int32_t code, const char* fileName = nullptr);

// Ends the program with the given status through the process exit, so AtExit
// runs. Every end of the program passes through here. Called again while the
// exit path runs (a cleanup handler that fails), it finishes the exit path
// and ends with the new status instead of entering the process exit twice.
[[noreturn]] void EndProgram(int status);

// Writes the message of a failure that ends the program with a status of its
// own (the sound system, the soundtrack, a picture), at once and flushed. The
// caller then calls EndProgram.
void ReportError(std::FILE* stream, const std::string& text);

// Tests and fuzz harnesses replace the process exit: the hook is called with
// the status instead and must not return (it throws, typically). nullptr puts
// the process exit back.
using EndProgramHook = void (*)(int status);
void SetEndProgramHook(EndProgramHook hook);

}  // namespace core
