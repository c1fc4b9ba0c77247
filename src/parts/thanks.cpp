// The thanks part: shaking picture sprites over a dimmed night background.
#include "parts/thanks.h"

#include <algorithm>

#include "core/random.h"
#include "core/screen.h"
#include "core/system.h"
#include "core/timeline.h"
#include "fx/blit.h"
#include "fx/fade.h"
#include "fx/frame.h"
#include "image/png.h"
#include "parts/picture_checks.h"

namespace parts {

// The part's only mutable state, shared with tests; ResetThanks restores the defaults, and started
// marks whether ThanksFrame has had its first call.
ThanksState Thanks;

namespace {

constexpr int kRows = 4;
constexpr int kVariants = 3;

// Indexed [row][variant]; poseVariant (0 to 2) picks the variant for every sprite drawn in a
// frame.
Image Lines[kRows][kVariants];  // the column of four lines of thanks
Image Emblem;                   // left of the column
Image Hungry[kVariants];        // second scene
Image Full[kVariants];          // third scene
// Allocated once at load time at screen size; it holds the night picture darkened to 8192 on the 0
// to 32767 level scale that Present uses.
Pixel* ThanksBackground = nullptr;

// Jitter in pixels from a random value: -spread..spread (spread only for 32767).
int32_t Jitter(uint32_t spread) {
    // Example with spread 5: a random value of 0 gives -5, 16384 gives 163840 / 32767 = 5, minus
    // 5, so 0, and 32767 gives 5.
    return int32_t((2 * spread * uint32_t(core::NextRandom())) / 32767u) - int32_t(spread);
}

void DrawCentred(const Image& picture, int32_t x, int32_t y) {
    fx::BlitAdd(x - picture.width / 2, y - picture.height / 2, picture, core::BackBuffer);
}

// Three scenes by tick: before 1100 the four thanks rows (y 250, 300, 350, 400) and the emblem,
// using jitter pairs 0..7 and 8..9; then the hungry picture, then from 2000 the full one, both
// using pair 0..1.
void DrawSprites(int32_t t) {
    const int32_t* j = Thanks.jitter;
    int v = Thanks.poseVariant;
    if (t < 1100) {
        for (int row = 0; row < kRows; ++row) {
            DrawCentred(Lines[row][v], 380 + j[2 * row], 250 + 50 * row + j[2 * row + 1]);
        }
        DrawCentred(Emblem, 150 + j[8], 210 + j[9]);
    } else if (t < 2000) {
        DrawCentred(Hungry[v], 340 + j[0], 250 + j[1]);
    } else {
        DrawCentred(Full[v], 330 + j[0], 250 + j[1]);
    }
}

// level climbs 256 per tick and saturates after 128 ticks. The whole frame fades in over 0 to 299
// and out over 2600 to 2899; in between, BlitLevel fades sprites out and in (t = 850: level 12800,
// BlitLevel 19967). From 2900 nothing is presented, so the screen keeps its last frame.
void Present(int32_t t) {
    int32_t& level = Thanks.level;
    Pixel* screen = core::Screen.pixels;
    if (t < 300) {
        level = std::min(256 * t, 32767);
        fx::BlitLevel = 32767;
        fx::ScaleBrightness(level, core::BackBuffer, screen);
    } else if (t < 800) {
        fx::BlitLevel = 32767;
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 1100) {
        level = std::min(256 * (t - 800), 32767);
        fx::BlitLevel = 32767 - level;
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 1400) {
        level = std::min(256 * (t - 1100), 32767);
        fx::BlitLevel = level;
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 1700) {
        fx::BlitLevel = 32767;
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 2000) {
        level = std::min(256 * (t - 1700), 32767);
        fx::BlitLevel = 32767 - level;
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 2600) {
        fx::BlitLevel = 32767;
        fx::CopyFrame(core::BackBuffer, screen);
    } else if (t < 2900) {
        fx::BlitLevel = 32767;
        level = std::min(256 * (t - 2600), 32767);
        fx::ScaleBrightness(32767 - level, core::BackBuffer, screen);
    }
}

}  // namespace

// Both loops catch up when several ticks have passed. A clock is renewed once t exceeds it by more
// than 1; for example, a jitter clock of 0 renews at t = 2 and moves to 3.
void AdvanceThanksClocks(int32_t t) {
    while (t - Thanks.poseClock > 1) {
        Thanks.poseClock += 30 + core::NextRandom() / 256;
        Thanks.poseChangeTick = t;
    }
    while (t - Thanks.jitterClock > 1) {
        Thanks.jitterClock += 3;
        // For the 30 ticks after a pose change, the variant steps 0, 1, 2 and the shake spread is
        // 5; after that, variant 0 with spread 2.
        int32_t pose = (t - Thanks.poseChangeTick) / 10;
        bool shaken = pose < 3;
        Thanks.poseVariant = shaken ? pose : 0;
        for (int i = 0; i < 8; ++i) Thanks.jitter[i] = Jitter(shaken ? 5 : 2);
        Thanks.jitter[8] = Jitter(2);
        Thanks.jitter[9] = Jitter(2);
    }
}

void LoadThanksAssets() {
    static const char* const kLineNames[kRows][kVariants] = {
        {"xywy11.png", "xywy12.png", "xywy13.png"},
        {"xywy21.png", "xywy22.png", "xywy23.png"},
        {"xywy31.png", "xywy32.png", "xywy33.png"},
        {"xywy41.png", "xywy42.png", "xywy43.png"},
    };
    for (int row = 0; row < kRows; ++row) {
        for (int v = 0; v < kVariants; ++v) image::LoadImage(kLineNames[row][v], &Lines[row][v]);
    }
    const char* const fullNames[kVariants] = {"full.png", "full2.png", "full3.png"};
    for (int v = 0; v < kVariants; ++v) image::LoadImage(fullNames[v], &Full[v]);
    const char* const hungryNames[kVariants] = {"hungry.png", "hungry2.png", "hungry3.png"};
    for (int v = 0; v < kVariants; ++v) image::LoadImage(hungryNames[v], &Hungry[v]);
    image::LoadImage("thanx2.png", &Emblem);

    ThanksBackground = static_cast<Pixel*>(core::AllocChecked(uint32_t(core::ScreenConfig.size)));
    LoadFullScreenPicture("thanxtlo.png", ThanksBackground);
    fx::ScaleBrightness(8192, ThanksBackground, ThanksBackground);
}

void ResetThanks() { Thanks = ThanksState{}; }

// The first call only zeroes TickCount and the clocks, then returns. Later calls rebuild
// BackBuffer from the background, add the sprites, and present it. When the part ends, the
// leftover ticks are carried over to the next part.
void ThanksFrame() {
    if (!Thanks.started) {
        core::TickCount = 0;
        Thanks.started = true;
        core::SetScreenGeometry(core::kShowWidth, core::kShowHeight);
        Thanks.poseClock = core::TickCount.load();
        Thanks.jitterClock = core::TickCount.load();
        return;
    }
    int32_t t = core::TickCount.load();
    AdvanceThanksClocks(t);
    // Overwriting the whole BackBuffer first keeps the additive sprite blits from building up
    // across frames.
    fx::CopyFrame(ThanksBackground, core::BackBuffer);
    // Sprites use the BlitLevel the previous frame's presentation left.
    DrawSprites(t);
    Present(t);
    if (core::TickCount.load() > kThanksLength) {
        core::PartIndex.fetch_add(1);
        core::TickCount.fetch_sub(kThanksLength);
    }
}

}  // namespace parts
