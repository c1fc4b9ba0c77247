// Placeholder parts 1 to 3: each shows a plain frame of its own colour for its length.
#include <algorithm>

#include "core/timeline.h"
#include "fx/frame.h"
#include "parts/parts.h"
#include "video/screen.h"

namespace parts {

namespace {

// Length in ticks, and the colour each placeholder shows.
constexpr int32_t kOpeningLength = 7143;
constexpr int32_t kMorphSceneLength = 4815;
constexpr int32_t kThanksLength = 2910;
constexpr Pixel kOpeningColour = 0x00203868;
constexpr Pixel kMorphSceneColour = 0x00286838;
constexpr Pixel kThanksColour = 0x00683828;

// The frame pattern of every part: the first call starts the part's timeline
// and draws nothing; later calls draw, present, and hand over once TickCount
// has passed the part's length.
void PlaceholderFrame(bool& started, Pixel colour, int32_t length) {
    if (!started) {
        started = true;
        core::TickCount.store(0);
        video::SetScreenGeometry(video::kShowWidth, video::kShowHeight);
        return;
    }
    std::fill_n(video::BackBuffer, video::ScreenConfig.size / 4, colour);
    fx::CopyFrame(video::BackBuffer, video::Screen.pixels);
    if (core::TickCount.load() > length) {
        core::PartIndex.fetch_add(1);
        core::TickCount.fetch_sub(length);
    }
}

bool openingStarted = false;
bool morphSceneStarted = false;
bool thanksStarted = false;

}  // namespace

void LoadOpeningAssets() {}
void LoadThanksAssets() {}
void LoadMorphSceneAssets() {}

void OpeningFrame() { PlaceholderFrame(openingStarted, kOpeningColour, kOpeningLength); }
void OpeningTick() {}
void MorphSceneFrame() { PlaceholderFrame(morphSceneStarted, kMorphSceneColour, kMorphSceneLength); }
void ThanksFrame() { PlaceholderFrame(thanksStarted, kThanksColour, kThanksLength); }

}  // namespace parts
