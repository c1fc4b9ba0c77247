// Whole frames of the show's parts over the built data, at several points of each timeline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/screen.h"
#include "core/system.h"
#include "core/timeline.h"
#include "engine3d/engine.h"
#include "parts/parts.h"
#include "parts/runtime.h"
#include "show_data.h"

namespace {

using benchsupport::LoadShow;

int64_t DrawnPixels() {
    int64_t drawn = 0;
    for (int i = 0; i < 640 * 480; ++i) drawn += (core::BackBuffer[i] & 0xFFFFFF) != 0;
    return drawn;
}

// Ticks of each part's timeline that show its typical frames.
struct PartFrames {
    void (*frame)();
    std::vector<int32_t> ticks;
};

PartFrames FramesOf(int part) {
    switch (part) {
        case 1:
            return {parts::OpeningFrame, {200, 1500, 3000, 3900, 4900, 5900}};
        case 2:
            return {parts::MorphSceneFrame, {400, 1200, 2000, 2800, 3600, 4400}};
        default:
            return {parts::ThanksFrame, {500, 1500, 2300}};
    }
}

// One frame of part N per iteration (first call made beforehand); the counter
// "drawn" is the mean number of non-black pixels the part left in the BackBuffer.
void BM_ShowFrame(benchmark::State& state) {
    LoadShow();
    int part = int(state.range(0));
    PartFrames frames = FramesOf(part);
    core::PartIndex = part;
    frames.frame();  // the first call starts the part's clocks and draws nothing
    size_t next = 0;
    int64_t drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int32_t t = frames.ticks[next];
        next = (next + 1) % frames.ticks.size();
        core::TickCount = t;
        core::PartIndex = part;
        // Keep the part's catch-up to a single step, as at a steady frame rate.
        if (part == 2) parts::MorphScene.clock = t - 2;
        if (part == 1) parts::Opening.rippleClock = t - 4;
        state.ResumeTiming();
        frames.frame();
        state.PauseTiming();
        drawn += DrawnPixels();
        state.ResumeTiming();
    }
    state.counters["drawn"] = benchmark::Counter(double(drawn) / double(state.iterations()));
}
BENCHMARK(BM_ShowFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
