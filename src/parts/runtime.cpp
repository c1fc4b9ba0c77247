// The drawing side of start-up: what the show, the tests and the benchmark start before any platform service.
#include "parts/runtime.h"

#include "core/archive.h"
#include "core/screen.h"
#include "core/system.h"
#include "engine3d/engine.h"
#include "fx/frame.h"
#include "parts/parts.h"

namespace parts {

void StartRuntime() {
    core::ArchiveName = "morva.dat";
    core::SystemStart();
    core::SetScreenGeometry(core::kShowWidth, core::kShowHeight);
    // The off-screen frame, then the GlowPlane, both black.
    core::BackBuffer = static_cast<Pixel*>(core::AllocChecked(2 * uint32_t(core::ScreenConfig.size)));
    fx::ClearFrame(core::BackBuffer);
    fx::ClearFrame(core::GlowPlane());
    engine3d::InitEngine();
}

void LoadPartAssets() {
    LoadOpeningAssets();
    LoadThanksAssets();
    LoadMorphSceneAssets();
}

}  // namespace parts
