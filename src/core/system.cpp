// Start-up of the runtime, allocation whose failure is fatal, the CleanupStack and AtExit.
#include "core/system.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/archive.h"
#include "core/errors.h"

namespace core {

namespace {
CleanupHandler* cleanupStack = nullptr;
int cleanupTop = -1;
bool cleanupReady = false;
bool atExitRegistered = false;
CleanupHandler exitHook = nullptr;

void AtExitThunk() { AtExit(); }

// Failures before AtExit is registered still print their message, as if
// AtExit had run with an empty CleanupStack.
[[noreturn]] void EarlyFatal(int32_t code) {
    ErrorCode = code;
    if (!atExitRegistered) {
        std::fputs(ErrorMessage(code, nullptr).c_str(), stdout);
    }
    EndProgram(0);
}
}  // namespace

bool ProcessorHasMmx() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (edx & (1u << 23)) != 0;
#elif defined(__wasm_simd128__)
    // The web build is compiled for WebAssembly SIMD, which does the work of
    // MMX; a browser without it does not load the module at all.
    return true;
#elif defined(__aarch64__)
    // Every ARM64 processor has Advanced SIMD (NEON), which does the work of MMX.
    return true;
#else
    return false;
#endif
}

void SystemStart() {
    if (!ProcessorHasMmx()) EarlyFatal(kErrorNoMmx);
    if (!cleanupStack) {
        cleanupStack = static_cast<CleanupHandler*>(std::malloc(kCleanupCapacity * sizeof(CleanupHandler)));
        if (!cleanupStack) EarlyFatal(kErrorSystemMemory);
    }
    cleanupTop = -1;
    cleanupReady = true;
    if (!atExitRegistered) {
        std::atexit(AtExitThunk);
        atExitRegistered = true;
    }
    if (ArchiveName) LoadArchiveDirectory();
}

void* AllocChecked(uint32_t n) {
    void* block = n ? std::malloc(n) : nullptr;
    if (!block) FatalError(kErrorInternalMemory);
    return block;
}

void PushCleanup(CleanupHandler handler) {
    if (!cleanupReady) EndProgram(0);
    // The stack is one of SystemStart's own tables: a push past its end is
    // that table's failure, not a write past the array.
    if (cleanupTop + 1 >= kCleanupCapacity) FatalError(kErrorSystemMemory);
    cleanupStack[++cleanupTop] = handler;
}

void RemoveCleanup(CleanupHandler handler) {
    if (!cleanupReady) EndProgram(0);
    for (int i = 0; i <= cleanupTop;) {
        if (cleanupStack[i] != handler) {
            ++i;
            continue;
        }
        for (int k = i; k < cleanupTop; ++k) cleanupStack[k] = cleanupStack[k + 1];
        --cleanupTop;
    }
}

void AtExit() {
    // Each handler comes off before it runs, so it runs once even when it
    // pushes itself again or ends the program from inside the exit path.
    while (cleanupReady && cleanupTop >= 0) {
        CleanupHandler handler = cleanupStack[cleanupTop];
        RemoveCleanup(handler);
        handler();
    }
    static bool messagePrinted = false;
    if (!messagePrinted) {
        messagePrinted = true;
        std::string message = ErrorMessage(ErrorCode, ErrorFileName());
        std::fputs(message.c_str(), stdout);
        // The status stays the show's; only the loss is told, where it can be seen.
        int error = std::fflush(stdout) != 0 ? errno : 0;
        if (std::ferror(stdout)) {
            std::fprintf(stderr, "%s: the exit text could not be written to standard output%s%s\n",
                         program_invocation_short_name, error ? ": " : "", error ? std::strerror(error) : "");
            std::fflush(stderr);
        }
    }
    if (exitHook) exitHook();
}

void SetExitHook(CleanupHandler hook) { exitHook = hook; }

int CleanupDepth() { return cleanupTop + 1; }
CleanupHandler CleanupAt(int index) { return cleanupStack[index]; }

void ResetCleanupStackForTest(bool ready) {
    if (!cleanupStack) {
        cleanupStack = static_cast<CleanupHandler*>(std::malloc(kCleanupCapacity * sizeof(CleanupHandler)));
    }
    cleanupTop = -1;
    cleanupReady = ready;
}

}  // namespace core
