// ErrorCode, its message table, and the one path that ends the program.
#include "core/errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace core {

int32_t ErrorCode = 0;

namespace {
char errorFileName[4096];
EndProgramHook endProgramHook = nullptr;

const char* const kMessages[] = {
    "",
    "Not enough memory.\n",
    "I/O error. (%s)\n",
    "Mouse driver not found.\n",
    "Memory allocation error.\n",
    "VESA 2.0 required.\n",
    "Internal memory allocation error.\n",
    "DPMI memory allocation error.\n",
    "MMX not detected.\n",
};
}  // namespace

const char* ErrorFileName() { return errorFileName; }

std::string ErrorMessage(int32_t code, const char* fileName) {
    uint32_t index = static_cast<uint32_t>(code);
    if (index >= sizeof kMessages / sizeof kMessages[0]) return "Unknown error.\n";
    if (index != kErrorIo) return kMessages[index];
    std::string text = "I/O error. (";
    text += fileName ? fileName : "";
    text += ")\n";
    return text;
}

void FatalError(int32_t code, const char* fileName) {
    ErrorCode = code;
    if (fileName) {
        std::snprintf(errorFileName, sizeof errorFileName, "%s", fileName);
    }
    EndProgram(0);
}

void EndProgram(int status) {
    if (endProgramHook) {
        endProgramHook(status);
        std::abort();  // a hook that returns has broken its contract
    }
    std::fflush(stdout);
    std::exit(status);
}

void SetEndProgramHook(EndProgramHook hook) { endProgramHook = hook; }

}  // namespace core
