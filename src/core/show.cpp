// The main loop step, the 100 Hz tick, the part sequencer and the end of the show.
#include "core/show.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/archive.h"
#include "core/errors.h"
#include "core/system.h"
#include "parts/parts.h"
#include "video/display.h"
#include "video/keyboard.h"

namespace core {

namespace {
LoopHooks loopHooks;

void NoTick() {}

constexpr uint32_t kExitTextLimit = 65536;
}  // namespace

// Indexed by PartIndex: part 0 waits for the first timer tick, parts 1 to 3 are the demo parts,
// and part 4 ends the show.
const PartFunction FrameFunctions[kPartCount] = {
    AwaitFirstTick, parts::OpeningFrame, parts::MorphSceneFrame, parts::ThanksFrame, EndShow,
};
// Called once per timer tick for the running part; only the opening (part 1) does work on ticks.
const PartFunction TickFunctions[kPartCount] = {
    NoTick, parts::OpeningTick, NoTick, NoTick, NoTick,
};

void SetLoopHooks(const LoopHooks& hooks) { loopHooks = hooks; }

void LoopStep() {
    if (loopHooks.stepStarting) loopHooks.stepStarting();
    video::PollKeys();
    // Escape ends the show before this frame is drawn; any other waiting key is read and dropped.
    if (video::KeyWaiting() && video::ReadKey() == video::kEscape) EndShow();
    int32_t part = PartIndex.load();
    if (loopHooks.frameEntered) loopHooks.frameEntered(part, TickCount.load());
    FrameFunctions[part]();
    video::PresentScreen();
    if (loopHooks.stepDone) loopHooks.stepDone();
}

void TimerTick() {
    // The tick is counted before the part's tick function runs, so that function sees the new
    // count.
    TickCount.fetch_add(1);
    TickFunctions[PartIndex.load()]();
}

void AwaitFirstTick() {
    if (TickCount.load() > 0) PartIndex.fetch_add(1);
}

void EndShow() {
    video::CloseVesaMode();
    video::SetBiosMode(100);
    // The text mode is already restored here, so AtExit must not run RestoreTextMode again.
    RemoveCleanup(video::RestoreTextMode);
    PrintExitText();
    EndProgram(0);
}

void PrintExitText() {
    FILE* file = OpenDataFile("quendral.asc");
    auto* text = static_cast<char*>(AllocChecked(kExitTextLimit));
    size_t length = std::fread(text, 1, kExitTextLimit, file);
    std::fclose(file);
    const void* nul = std::memchr(text, 0, length);
    // The text ends at its first NUL, or after at most 65536 bytes read.
    if (nul) length = size_t(static_cast<const char*>(nul) - text);
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
    std::free(text);
}

}  // namespace core
