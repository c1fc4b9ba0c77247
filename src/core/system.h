// Start-up of the runtime, allocation whose failure is fatal, the CleanupStack and AtExit.
#pragma once
#include <cstdint>

namespace core {

using CleanupHandler = void (*)();

constexpr int kCleanupCapacity = 256;

// MMX test, CleanupStack, AtExit registration, then the Archive directory
// when ArchiveName is set.
void SystemStart();

// n bytes, uninitialised; ErrorCode 6 when no block is given (n = 0 included).
void* AllocChecked(uint32_t n);

// A push onto a full stack (kCleanupCapacity handlers) is fatal: ErrorCode 4.
void PushCleanup(CleanupHandler handler);
void RemoveCleanup(CleanupHandler handler);

// Runs at every end of the program: the CleanupStack newest first, the
// ErrorCode message, then the exit hook.
void AtExit();
// The last step of AtExit, set by the layer that owns the keyboard (the show
// discards the pending keys there); nullptr for none.
void SetExitHook(CleanupHandler hook);

// x86 CPUID: the ID flag can be toggled and function 1 reports MMX.
bool ProcessorHasMmx();

// For tests: how many handlers are on the stack, and the one at index i.
int CleanupDepth();
CleanupHandler CleanupAt(int index);
// For tests: an empty stack, ready as after SystemStart (without registering
// AtExit) or not ready as before it.
void ResetCleanupStackForTest(bool ready);

}  // namespace core
