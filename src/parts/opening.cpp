// The opening: first pictures, the rippling background out of the glow, the title and the credit screens.
#include "parts/opening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/random.h"
#include "core/screen.h"
#include "core/system.h"
#include "core/timeline.h"
#include "engine3d/trig.h"
#include "fx/blit.h"
#include "fx/fade.h"
#include "fx/frame.h"
#include "fx/warp.h"
#include "image/png.h"
#include "parts/credits.h"
#include "parts/picture_checks.h"

namespace parts {

// ResetOpening clears this; OpeningFrame and DrawTimeline write it.
OpeningState Opening;
// Built by LoadOpeningAssets. StampRipples writes into WarpHeight, and ResetOpening flattens it
// again.
int32_t* WarpHeight = nullptr;
Pixel* WarpTexture = nullptr;
int32_t* RippleStamp = nullptr;

namespace {

constexpr int32_t kWidth = core::kShowWidth;
constexpr int32_t kHeight = core::kShowHeight;
using fx::kStampSize;
using fx::kWarpTextureHeight;
using fx::kWarpTextureWidth;
// The background starts to ripple, and the glow to withdraw, from this tick.
constexpr int32_t kRippleStart = 950;
// One set of three stamps per 4 ticks.
constexpr int32_t kRippleInterval = 4;

// The full-screen pictures shown before the ripples, up to tick 950.
Pixel* Flat1 = nullptr;
Pixel* Flat2 = nullptr;
Image Title;
Image CreditOverlay;

struct CreditScreen {
    int32_t firstTick;
    int32_t groupX, groupY;
};
// The screens start kCreditInterval apart; the second group sits 10 pixels further left.
constexpr CreditScreen kCreditScreens[kCreditGroupCount] = {
    {kFirstCreditTick, 500, 340},
    {kFirstCreditTick + kCreditInterval, 490, 340},
    {kFirstCreditTick + 2 * kCreditInterval, 500, 340},
};

// Caption centre in half-pixels, s ticks after the screen's first tick.
void CaptionCentre(int screen, int32_t s, int32_t* x, int32_t* y) {
    // Each caption moves right one half-pixel every 5 ticks. Example: screen 0 at s = 500 is
    // centred at (380, 200).
    switch (screen) {
        case 0:
            *x = 280 + s / 5;
            *y = 220 - s / 25;
            break;
        case 1:
            *x = 240 + s / 5;
            *y = 200 + s / 30;
            break;
        default:
            *x = 240 + s / 5;
            *y = 200 + s / 25;
            break;
    }
}

// The angle of a term v / P of a full turn, in AngleUnit.
int32_t TermAngle(int32_t v, int32_t period) { return (16384 * v / period) & 0x3FFF; }

// Every phase from tick 950 starts with this, so the rippled background fills the BackBuffer
// before anything is drawn on it.
void Warp() { fx::DisplacementLookup(WarpHeight, WarpTexture, core::BackBuffer); }
void Present() { fx::CopyFrame(core::BackBuffer, core::Screen.pixels); }

void DrawCentredDarken(const Image& picture) {
    fx::BlitDarken(kWidth / 2 - picture.width / 2, kHeight / 2 - picture.height / 2, picture, core::BackBuffer);
}

// Draws in this order: overlay, caption, group, then presents.
void CreditFrame(int screen, int32_t t) {
    const CreditScreen& credit = kCreditScreens[screen];
    CreditGroup& group = CreditGroups[screen];
    int32_t captionX, captionY;
    CaptionCentre(screen, t - credit.firstTick, &captionX, &captionY);
    // The overlay and the caption read the BlitLevel the group left on the
    // previous frame, so they follow its fade one frame behind.
    DrawCentredDarken(CreditOverlay);
    DrawZoomCaption(captionX, captionY, group.caption, core::BackBuffer);
    DrawCreditGroup(credit.groupX, credit.groupY, Opening.openingLevel, group, core::BackBuffer);
    Present();
}

}  // namespace

// Before kRippleStart the clock only catches up, so the first stamps after tick 950 are not a
// backlog of earlier ticks. The positions come from t, not the stepped clock, so every set in one
// catch-up lands on the same three spots. Example: clock 0 at t = 10 makes two sets and leaves the
// clock at 8.
void StampRipples(int32_t t) {
    if (t <= kRippleStart) {
        while (t - Opening.rippleClock > kRippleInterval) Opening.rippleClock += kRippleInterval;
        return;
    }
    while (t - Opening.rippleClock > kRippleInterval) {
        Opening.rippleClock += kRippleInterval;
        for (int stamp = 0; stamp < 3; ++stamp) {
            int32_t x, y;
            RipplePosition(t, stamp, &x, &y);
            fx::StampHeight(x, y, RippleStamp, WarpHeight);
        }
    }
}

namespace {

// One row of the timeline: the first row whose range holds t.
void DrawTimeline(int32_t t) {
    // A reference into Opening, so the level lasts across frames; the credit hold phase depends on
    // this.
    int32_t& level = Opening.openingLevel;
    if (t < 400) {
        // Flat1 rises from black and is fully bright at t = 256.
        level = std::min(128 * t, 32767);
        fx::ScaleBrightness(level, Flat1, core::Screen.pixels);
    } else if (t < 950) {
        // Cross-fades up to t = 463, where the level is 32256. From t = 464 the level is 512 * 64
        // - 32767 = 1, and Flat2 fades to white, fully white at t = 528. It then holds white until
        // 949.
        level = 512 * (t - 400);
        if (level <= 32767) {
            fx::LightenCrossFade(level, Flat1, Flat2, core::Screen.pixels);
        } else {
            level = std::min(512 * (t - 400) - 32767, 32767);
            fx::FadeToWhite(level, Flat2, core::Screen.pixels);
        }
    } else if (t < kTitleTick) {
        // The glow rises 3 per tick while the ripples begin underneath it.
        Opening.glowLevel = std::min(3 * (t - 950), 65536);
        Warp();
        fx::AddGlowPlane(Opening.glowLevel, core::BackBuffer, core::Screen.pixels);
    } else if (t < 3333) {
        Warp();
        // The title darkens in at 64 per tick and is full after 512 ticks.
        level = std::min(64 * (t - kTitleTick), 32767);
        fx::BlitLevel = level;
        DrawCentredDarken(Title);
        Present();
    } else if (t < kFirstCreditTick) {
        Warp();
        // Fades out from 3333 and reaches 0 at t = 3461.
        level = std::max(32767 - 256 * (t - 3333), 0);
        fx::BlitLevel = level;
        DrawCentredDarken(Title);
        Present();
    } else if (t < 6843) {
        // The index is clamped to the last screen, which therefore lasts until 6843.
        int screen = std::min((t - kFirstCreditTick) / kCreditInterval, kCreditGroupCount - 1);
        int32_t inScreen = t - kCreditScreens[screen].firstTick;
        if (inScreen < 400) {  // fade in
            DriftEnabled = true;
            Warp();
            // Full after 128 ticks of the screen.
            level = std::min(256 * inScreen, 32767);
        } else if (inScreen < 600) {  // hold at the level left by the fade-in
            Warp();
        } else {  // fade out; the last screen holds its black until 6842
            Warp();
            // Reaches 0 at 728 ticks into the screen.
            level = std::max(32767 - 256 * (inScreen - 600), 0);
        }
        CreditFrame(screen, t);
    } else if (t < kOpeningLength) {
        // Fully white 110 ticks after 6843, since 300 * 110 exceeds 32767.
        level = std::min(300 * (t - 6843), 32767);
        Warp();
        fx::FadeToWhite(level, core::BackBuffer, core::Screen.pixels);
    }
}

}  // namespace

// Stamp 0 runs forward from the ripple start and the others run backward from their offsets. Each
// angle is v / period of a full turn. The stamps centre on (192, 112).
void RipplePosition(int32_t t, int stamp, int32_t* x, int32_t* y) {
    static const int32_t kTerms[3][4] = {
        // x: numerator offset and sign, period; y: the same
        {0, 1400, 0, 4700},
        {970, 1600, 1000, 1000},
        {370, 900, 100, 1800},
    };
    int32_t u = t - kRippleStart;
    int32_t vx = stamp == 0 ? u : kTerms[stamp][0] - u;
    int32_t vy = stamp == 0 ? u : kTerms[stamp][2] - u;
    int32_t a = TermAngle(vx, kTerms[stamp][1]);
    int32_t b = TermAngle(vy, kTerms[stamp][3]);
    *x = 192 + engine3d::TrigTables.sine[a] * 192 / 65536;
    *y = 112 + engine3d::TrigTables.cosine[b] * 112 / 65536;
}

void BuildRippleStamp(int32_t* stamp) {
    for (int k = 0; k < kStampSize; ++k) {
        for (int l = 0; l < kStampSize; ++l) {
            // Distance from the block's centre (128, 128). The wave is zero at the centre, at
            // radius 64 and from radius 128 outward. Example: r = 96 gives d = 32 and sin(π/2) =
            // 1, so 1024.
            double r = std::sqrt(double((128 - l) * (128 - l) + (128 - k) * (128 - k)));
            double d = 128.0 - r;
            int32_t value = 0;
            if (r > 0 && d > 0) value = int32_t(32.0 * d * std::sin(d * M_PI / 64.0));
            stamp[k * kStampSize + l] = value;
        }
    }
}

// Gives field(x, y) = 128x(x + 1) + 128y(y + 1), with steps of 256(x + 1) across and 256(y + 1)
// down. Example: (2, 1) is 768 + 256 = 1024.
void BuildWarpHeight(int32_t* field) {
    field[0] = 0;
    for (int32_t x = 1; x < kWidth; ++x) field[x] = field[x - 1] + 256 * x;
    for (int32_t y = 1; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) field[y * kWidth + x] = field[(y - 1) * kWidth + x] + 256 * y;
    }
}

void BuildGlowPlane(int32_t* plane) {
    // The low byte is scaled to at most 255 * 23 = 5865.
    for (int32_t i = 0; i < kWidth * kHeight; ++i) plane[i] = (plane[i] & 255) * 23;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t y = 0; y < kHeight; ++y) {
            int32_t below = (y + 1) % kHeight;
            for (int32_t x = 0; x < kWidth; ++x) {
                int32_t right = (x + 1) % kWidth;
                // Averages each value with its right, lower and lower-right neighbours, wrapping
                // at the edges. Working in place, the last column and last row read neighbours
                // already smoothed in this pass.
                int32_t sum = plane[y * kWidth + x] + plane[y * kWidth + right] + plane[below * kWidth + x] +
                              plane[below * kWidth + right];
                plane[y * kWidth + x] = sum / 4;
            }
        }
    }
}

void LoadOpeningAssets() {
    // The glow picture is decoded into the shared glow buffer and then converted in place to
    // levels.
    int32_t* glow = reinterpret_cast<int32_t*>(core::GlowPlane());
    LoadFullScreenPicture("gleb1.png", reinterpret_cast<Pixel*>(glow));
    BuildGlowPlane(glow);

    // The pictures and names are parallel, 13 each, in the same order; the loop count comes from
    // names.
    Image* titled[] = {&Title,
                       &CreditGroups[0].caption,
                       &CreditGroups[0].layers[0],
                       &CreditGroups[0].layers[1],
                       &CreditGroups[0].layers[2],
                       &CreditGroups[1].caption,
                       &CreditGroups[1].layers[0],
                       &CreditGroups[1].layers[1],
                       &CreditGroups[1].layers[2],
                       &CreditGroups[2].caption,
                       &CreditGroups[2].layers[0],
                       &CreditGroups[2].layers[1],
                       &CreditGroups[2].layers[2]};
    const char* names[] = {"napis1.png",   "code.png",   "xywad1.png", "xywad2.png", "xywad3.png",
                           "graphics.png", "xywap1.png", "xywap2.png", "xywap3.png", "music.png",
                           "xywat1.png",   "xywat2.png", "xywat3.png"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) image::LoadImage(names[i], titled[i]);

    WarpTexture = static_cast<Pixel*>(core::AllocChecked(kWarpTextureWidth * kWarpTextureHeight * 4));
    std::memset(WarpTexture, 0, kWarpTextureWidth * kWarpTextureHeight * 4);
    uint8_t* background = image::LoadPng("tlo1.png");
    image::CopyPictureToWideTexture(background, WarpTexture);
    // Tiles the background across the texture: each texel copies from (k mod 480, l mod 640). That
    // source never comes later in the scan, so it is already filled.
    for (int32_t k = 0; k < kWarpTextureHeight; ++k) {
        for (int32_t l = 0; l < kWarpTextureWidth; ++l) {
            WarpTexture[k * kWarpTextureWidth + l] = WarpTexture[(k % kHeight) * kWarpTextureWidth + l % kWidth];
        }
    }
    std::free(background);

    WarpHeight = static_cast<int32_t*>(core::AllocChecked(uint32_t(core::ScreenConfig.size)));
    BuildWarpHeight(WarpHeight);
    // 4 bytes per stamp entry.
    RippleStamp = static_cast<int32_t*>(core::AllocChecked(kStampSize * kStampSize * 4));
    BuildRippleStamp(RippleStamp);

    image::LoadImage("mo01sth.png", &CreditOverlay);

    Flat1 = static_cast<Pixel*>(core::AllocChecked(uint32_t(core::ScreenConfig.size)));
    LoadFullScreenPicture("flat1.png", Flat1);
    Flat2 = static_cast<Pixel*>(core::AllocChecked(uint32_t(core::ScreenConfig.size)));
    LoadFullScreenPicture("flat2.png", Flat2);
}

// Stamped ripples accumulate in WarpHeight, so it is rebuilt flat here.
void ResetOpening() {
    Opening = OpeningState{};
    BuildWarpHeight(WarpHeight);
    for (CreditGroup& group : CreditGroups) {
        for (std::atomic<int32_t>* field :
             {&group.targetX, &group.targetY, &group.driftX, &group.driftY, &group.offsetX, &group.offsetY}) {
            field->store(0);
        }
    }
    DriftEnabled = false;
}

void OpeningFrame() {
    // As in the 3D part, the first call restarts TickCount and draws nothing. It also seeds each
    // group's target at 10 times a random value, away from zero.
    if (!Opening.started) {
        core::TickCount = 0;
        Opening.started = true;
        core::SetScreenGeometry(kWidth, kHeight);
        Opening.rippleClock = 0;
        for (CreditGroup& group : CreditGroups) {
            int32_t r1 = core::NextRandom();
            int32_t r2 = core::NextRandom();
            group.targetX = 10 * r1;
            group.targetY = 10 * r2;
            group.driftX = 0;
            group.driftY = 0;
        }
        return;
    }
    int32_t t = core::TickCount.load();
    StampRipples(t);
    DrawTimeline(t);
    // TickCount is read again. Subtracting the length carries the overshoot into the next part.
    if (core::TickCount.load() > kOpeningLength) {
        core::PartIndex.fetch_add(1);
        core::TickCount.fetch_sub(kOpeningLength);
    }
}

}  // namespace parts
