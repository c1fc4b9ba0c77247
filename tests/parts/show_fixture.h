// A test fixture that loads the built show data the way start-up does.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "core/screen.h"
#include "core/system.h"
#include "core/timeline.h"
#include "engine3d/engine.h"
#include "parts/morph_scene.h"
#include "parts/opening.h"
#include "parts/runtime.h"
#include "parts/thanks.h"

namespace testing_show {

// Start-up up to the asset loaders, over build/data, and the part's own
// loader, each once per process; then the Screen on a plain memory buffer of
// 640 x 480, at every call (tests of other subsystems point it elsewhere, to
// a display they close, or resize it). A test loads only what it needs.
inline void StartShowRuntime(void (*loadAssets)() = nullptr) {
    static bool started = false;
    static std::vector<Pixel> screen(640 * 480);
    static std::set<void (*)()> loaded;
    if (!started) {
        started = true;
        ASSERT_EQ(chdir(MORVA_DATA_DIR), 0);
        parts::StartRuntime();
    }
    if (loadAssets && loaded.insert(loadAssets).second) loadAssets();
    core::Screen.pixels = screen.data();
    core::SetScreenGeometry(640, 480);
}

// The sequencer and the demo parts as the show begins, whatever the tests
// before left in this process: part 0 at tick 0, no demo part started.
inline void ReturnToTheShowsFirstState() {
    core::PartIndex = 0;
    core::TickCount = 0;
    parts::Opening = parts::OpeningState{};
    parts::MorphScene = parts::MorphSceneState{};
    parts::Thanks = parts::ThanksState{};
}

// floor(t x level / 32768) for a byte t: the fade arithmetic, computed plainly.
inline int Scaled(int t, int level) { return t * level / 32768; }

inline int Channel(Pixel p, int c) { return int((p >> (8 * c)) & 0xFF); }

}  // namespace testing_show
