// A jump of the show to a moment: the parts put back to their start and played on undrawn up to it, the last frames
// drawn (parts::PlayShowTo, what the player's keys and morva --start do).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/screen.h"
#include "core/timeline.h"
#include "parts/parts.h"
#include "parts/runtime.h"
#include "show_data.h"

namespace {

using benchsupport::LoadShow;

// The show's part sequence as its timer tick and loop step run it, without
// the end (the jumps stay before it) and without the platform.
void Tick() {
    core::TickCount.fetch_add(1);
    if (core::PartIndex.load() == 1) parts::OpeningTick();
}

void Frame() {
    switch (core::PartIndex.load()) {
        case 0:
            if (core::TickCount.load() > 0) core::PartIndex.fetch_add(1);
            break;
        case 1:
            parts::OpeningFrame();
            break;
        case 2:
            parts::MorphSceneFrame();
            break;
        default:
            parts::ThanksFrame();
            break;
    }
}

bool Ended() { return core::PartIndex.load() > 3; }

// One jump per iteration to the moment given in ticks: from the start, into
// the credits, the flight's flash, the thanks, and the show's last moment
// (the longest jump there is).
void BM_JumpTo(benchmark::State& state) {
    LoadShow();
    auto tick = int32_t(state.range(0));
    for (auto _ : state) {
        parts::PlayShowTo(tick, {Tick, Frame}, Ended);
        benchmark::DoNotOptimize(core::Screen.pixels[0]);
    }
    state.SetLabel("ticks " + std::to_string(tick));
}
BENCHMARK(BM_JumpTo)->Arg(0)->Arg(4000)->Arg(7603)->Arg(12500)->Arg(14867)->Unit(benchmark::kMillisecond);

}  // namespace
