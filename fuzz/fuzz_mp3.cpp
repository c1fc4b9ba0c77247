// Fuzz target: a soundtrack file decoded and handed to PlayBlock, on the virtual clock.
#include <cstdlib>
#include <string>

#include "audio/sound_service.h"
#include "audio/soundtrack.h"
#include "audio/virtual_clock.h"
#include "core/system.h"
#include "harness.h"
#include "show/platform.h"

namespace {
// One frame of the show as the pump sees it: the virtual clock moves on.
void PumpStep() { audio::AdvanceVirtualClock(); }

// Every block is whole sample frames of the stream format, at most one block long.
void CheckBlock(const void* data, uint32_t bytes, uint64_t) {
    if (bytes == 0 || bytes > audio::kBlockBytes || bytes % audio::kBytesPerSampleFrame != 0) std::abort();
    const volatile uint8_t* p = static_cast<const uint8_t*>(data);
    (void)p[0];
    (void)p[bytes - 1];
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzharness::StartHarness();
    audio::PumpStep = PumpStep;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string track = fuzzharness::InputPath("morva.mp3");
    core::ResetCleanupStackForTest(true);
    // 10 frames a second: each step plays 17640 bytes, so few steps a block.
    show::UseVirtualPlatform(10, CheckBlock);
    fuzzharness::WriteInput("morva.mp3", data, size);
    fuzzharness::RunUntilEnd([] {
        audio::SoundStart();
        audio::AdvanceVirtualClock();
        audio::PlaySoundtrack(track.c_str());
        audio::SoundStop();
    });
    core::ResetCleanupStackForTest(false);
    return 0;
}
