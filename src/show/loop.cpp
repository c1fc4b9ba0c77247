// The main loop step, the 100 Hz tick, the part sequencer and the end of the show.
#include "show/loop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/archive.h"
#include "core/errors.h"
#include "core/system.h"
#include "parts/parts.h"
#include "show/player.h"
#include "show/seek.h"
#include "video/display.h"
#include "video/keyboard.h"

namespace show {

namespace {
LoopHooks loopHooks;

void NoTick() {}

constexpr uint32_t kExitTextLimit = 65536;
}  // namespace

const PartFunction FrameFunctions[core::kPartCount] = {
    AwaitFirstTick, parts::OpeningFrame, parts::MorphSceneFrame, parts::ThanksFrame, EndShow,
};
const PartFunction TickFunctions[core::kPartCount] = {
    NoTick, parts::OpeningTick, NoTick, NoTick, NoTick,
};

void SetLoopHooks(const LoopHooks& hooks) { loopHooks = hooks; }

void LoopStep() {
    if (loopHooks.stepStarting) loopHooks.stepStarting();
    video::PollKeys();
    if (video::KeyWaiting()) {
        int key = video::ReadKey();
        if (key == video::kEscape) EndShow();
        PlayerKey(key);
    }
    if (ShowPaused()) {
        // The picture stays, shown again for a window that was resized or
        // uncovered; the keys are read about a hundred times a second.
        video::PresentScreen();
#ifndef __EMSCRIPTEN__
        // The page waits for its next animation frame before each step instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
#endif
        return;
    }
    int32_t part = core::PartIndex.load();
    if (loopHooks.frameEntered) loopHooks.frameEntered(part, core::TickCount.load());
    FrameFunctions[part]();
    video::PresentScreen();
    if (loopHooks.stepDone) loopHooks.stepDone();
}

void TimerTick() {
    ShowTicks.fetch_add(1);
    core::TickCount.fetch_add(1);
    TickFunctions[core::PartIndex.load()]();
}

void AwaitFirstTick() {
    if (core::TickCount.load() > 0) core::PartIndex.fetch_add(1);
}

void EndShow() {
    video::CloseVesaMode();
    video::SetBiosMode(100);
    core::RemoveCleanup(video::RestoreTextMode);
    PrintExitText();
    core::EndProgram(0);
}

void PrintExitText() {
    FILE* file = core::OpenDataFile("quendral.asc");
    auto* text = static_cast<char*>(core::AllocChecked(kExitTextLimit));
    size_t length = std::fread(text, 1, kExitTextLimit, file);
    std::fclose(file);
    const void* nul = std::memchr(text, 0, length);
    if (nul) length = size_t(static_cast<const char*>(nul) - text);
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
    std::free(text);
}

}  // namespace show
