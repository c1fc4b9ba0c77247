// The built show data loaded for the benchmarks of whole frames and jumps.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/screen.h"
#include "parts/parts.h"
#include "parts/runtime.h"

namespace benchsupport {

// The start-up sequence up to the asset loaders, once per process, with a plain memory Screen.
inline void LoadShow() {
    static bool loaded = false;
    static std::vector<Pixel> screen(640 * 480);
    if (loaded) return;
    loaded = true;
    if (chdir(MORVA_DATA_DIR) != 0) std::abort();
    parts::StartRuntime();
    parts::LoadPartAssets();
    core::Screen.pixels = screen.data();
}

}  // namespace benchsupport
