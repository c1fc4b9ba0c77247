// ErrorCode, its message table, and the one path that ends the program.
#include "core/errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/system.h"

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
    static bool ending = false;
    if (ending) {
        // A second end request from inside the exit path: std::exit must not
        // be entered twice. Run what is left of AtExit (it takes each handler
        // off before calling it, so the failing one does not run again), then
        // leave with the new status.
        AtExit();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    ending = true;
    std::fflush(stdout);
    std::exit(status);
}

void ReportError(std::FILE* stream, const std::string& text) {
    std::fflush(stdout);
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

void SetEndProgramHook(EndProgramHook hook) { endProgramHook = hook; }

}  // namespace core
