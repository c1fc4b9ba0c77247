// The thanks part's pictures: the valley at night, four lines of thanks, the THANKS emblem and the two closing words.
#include <algorithm>
#include <cmath>
#include <string>

#include "datagen/pictures.h"
#include "datagen/text_render.h"

namespace datagen {

namespace {
constexpr int kW = 640;
constexpr int kH = 480;

// The rows are centred on x = 380 and shake by up to 5 pixels; the emblem
// beside them is centred on x = 150. 340 and 110 wide keep them apart.
constexpr int kRowW = 340;
constexpr int kRowH = 44;
constexpr int kEmblemW = 110;
constexpr int kEmblemH = 390;
// The closing pictures are centred on (340 or 330, 250) and shake by up to 5.
constexpr int kClosingW = 540;
constexpr int kClosingH = 200;

// The valley of the opening at night, under a violet nebula. The part shows it
// at a quarter of its brightness, so it is painted bright.
Canvas NightValley() {
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            float v = float(y) / 300.0f;
            Rgb sky = Mix(Scale(palette::kIndigo, 1.6f), Scale(palette::kViolet, 1.9f), Clamp01(v));
            float n = Fbm(x / 160.0f, y / 120.0f, 64, 64, 5, 501);
            // A diagonal band of cloud: the exponent is zero along the line y = 0.35x + 40 (row 40
            // at x = 0, row 264 at x = 640), so the band is strongest there and falls to 1/e at
            // 120 rows off it.
            float band = std::exp(-std::pow((y - 0.35f * x - 40) / 120.0f, 2.0f));  // a diagonal band of cloud
            // Cloud appears only where the noise passes 0.35 and is full at 0.8; away from the
            // band it keeps 0.35 of its strength.
            float cloud = SmoothStep(0.35f, 0.8f, n) * (0.35f + 0.65f * band);
            Rgb nebula =
                Mix(Hex(0x9A5CC8), palette::kTeal, SmoothStep(0.55f, 0.85f, Fbm(x / 70.0f, y / 70.0f, 64, 64, 4, 502)));
            sky = Add(sky, Scale(nebula, 0.9f * cloud));
            c.At(x, y) = sky;
        }
    }
    Rng rng(808);
    for (int i = 0; i < 420; ++i) {
        // Cubing the size keeps most stars small: the radius runs from 0.5 to 1.6, and a size of
        // 0.5 gives 0.5 + 1.1 × 0.125, about 0.64.
        float x = rng.Range(1, kW - 1), y = rng.Range(1, 330), size = rng.Uniform();
        float strength = 0.35f + 0.65f * rng.Uniform();
        c.Disc(x, y, 0.5f + 1.1f * size * size * size, palette::kWarmWhite, Ink::kAdd, strength);
        if (size > 0.92f) c.Glow(x, y, 4.0f, palette::kWarmWhite, 0.3f);
    }
    // The ridges are painted after the stars, so they cover every star that falls behind them;
    // ValleyLayerAt gives -1 for pure sky, which is left as it is.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int layer = ValleyLayerAt(x, y);
            if (layer < 0) continue;
            float depth = float(layer) / (kValleyLayers - 1);
            // Rows from the pixel centre down to the ridge line; this is negative on the partly
            // covered row just above the line.
            float below = y + 0.5f - RidgeY(layer, x + 0.5f);
            // A depth of 0 is the farthest ridge and 1 the nearest. The power darkens the near
            // ridges early, so a depth of 0.5 is already 0.62 of the way to the dark indigo.
            Rgb rock = Mix(Scale(palette::kViolet, 1.4f), Scale(palette::kIndigo, 0.6f), std::pow(depth, 0.7f));
            // The nebula glow fades with a 5-pixel scale below the ridge line and is strongest on
            // the far ridges.
            rock = Add(rock, Scale(Hex(0x9A5CC8),
                                   0.35f * (1 - depth) * std::exp(-below / 5.0f)));  // nebula light on the edges
            rock = Scale(rock, 0.9f + 0.2f * Fbm(x / 40.0f, y / 25.0f, 64, 64, 3, 600 + uint32_t(layer)));
            float edge = Clamp01(below + 0.5f);
            // Only the farthest layer blends its partly covered edge pixels with the sky. A nearer
            // layer simply replaces the pixel, because the nearest covering layer wins there.
            c.At(x, y) = Mix(c.At(x, y), rock, layer == 0 || edge >= 1 ? edge : 1.0f);
        }
    }
    return c;
}

// A light-on-black picture of one or more lines, centred in its canvas.
void GlowingText(Canvas& c, const Mask& text, int x, int y, Rgb top, Rgb bottom, Rgb glow, float glowStrength) {
    // The margin lets the blurred glow spread past the glyphs without being cut off at the edge of
    // the mask.
    const int pad = 12;
    Mask wide = Blur(Place(text, text.width + 2 * pad, text.height + 2 * pad, pad, pad), 4, 2);
    // The glow is added first, shifted back by the margin so that it lines up under the letters.
    c.PaintMask(wide, x - pad, y - pad, glow, Ink::kAdd, glowStrength);
    // The text then goes on top with a vertical gradient, measured from its top row (top colour)
    // to its bottom row (bottom colour). The max keeps an empty mask from dividing by zero.
    c.PaintMaskShaded(text, x, y, Ink::kOver,
                      [&](int, int py) { return Mix(top, bottom, Clamp01(float(py - y) / std::max(1, text.height))); });
}

std::vector<toolkit::Member> WithVariants(const Canvas& picture, const std::string& base, const std::string& second,
                                          const std::string& third, uint32_t seed) {
    // Returns three members in order: the picture as it is, then glitched at levels 1 and 2. Both
    // glitched versions use the same seed.
    return {picture.ToPng(base), Glitch(picture, 1, seed).ToPng(second), Glitch(picture, 2, seed).ToPng(third)};
}

Canvas Row(const std::string& line, int size) {
    Canvas c(kRowW, kRowH);
    Mask text = RenderText(line, Font::kSans, size, 1);
    // Centred on the x-height band, so lines with and without descenders sit alike.
    GlowingText(c, text, (kRowW - text.width) / 2, (kRowH - text.height) / 2, palette::kWarmWhite,
                Mix(palette::kWarmWhite, palette::kAmber, 0.5f), palette::kAmber, 0.35f);
    c.FillBorder(1, {});
    return c;
}

Canvas Emblem() {
    Canvas c(kEmblemW, kEmblemH);
    const char* letters[] = {"T", "H", "A", "N", "K", "S"};
    const float pitch = 60;
    // Six slots of 60 take 360 of the 390 rows, so the first slot starts at row 15; each letter is
    // centred in its own slot.
    float top = (kEmblemH - pitch * 6) / 2;
    for (int i = 0; i < 6; ++i) {
        Mask m = RenderText(letters[i], Font::kSansBold, 52);
        // The colour runs from amber at T to teal at S, so A (i = 2) is 0.4 of the way along.
        Rgb colour = Mix(palette::kAmber, palette::kTeal, i / 5.0f);
        GlowingText(c, m, (kEmblemW - m.width) / 2, int(top + pitch * i + (pitch - m.height) / 2),
                    Mix(colour, palette::kWarmWhite, 0.45f), colour, colour, 0.4f);
    }
    // Two mirrored vertical rules, at columns 8 and 101.
    for (float x : {8.0f, kEmblemW - 9.0f}) {
        c.PaintBox(int(x) - 2, 6, int(x) + 3, kEmblemH - 6, palette::kTeal, Ink::kAdd, [&](float px, float py) {
            // along is 0 at mid-height and 1 at eight rows from either end; the rule fades out
            // over the outer half.
            float along = std::fabs(py - kEmblemH / 2.0f) / (kEmblemH / 2.0f - 8);
            return Clamp01(1.0f - std::fabs(px - x - 0.5f)) * 0.7f * (1 - SmoothStep(0.5f, 1.0f, along));
        });
    }
    c.FillBorder(1, {});
    return c;
}

Canvas StillHungry() {
    Canvas c(kClosingW, kClosingH);
    const int emblem = 70, gap = 24;
    Mask text = RenderText("still hungry?", Font::kSansBold,
                           FitTextSize("still hungry?", Font::kSansBold, 54, kClosingW - emblem - gap - 60, 1), 1);
    // The emblem, the gap and the text are centred together as one group. The text was fitted to
    // 540 − 70 − 24 − 60 = 386 pixels.
    int total = emblem + gap + text.width;
    int x = (kClosingW - total) / 2, cy = kClosingH / 2;
    // The emblem: a ring around a spark, four ticks.
    float ex = x + emblem / 2.0f, ey = float(cy);
    c.Glow(ex, ey, 26, palette::kAmber, 0.35f);
    c.Ring(ex, ey, 28, 2.2f, palette::kAmber, Ink::kAdd);
    c.Disc(ex, ey, 7, palette::kWarmWhite, Ink::kAdd);
    for (int k = 0; k < 4; ++k) {
        // The angles π/4 + kπ/2 put the four ticks on the diagonals, from radius 36 to 44, just
        // outside the ring of radius 28.
        float a = 0.785398f + k * 1.570796f;
        c.Line(ex + 36 * std::cos(a), ey + 36 * std::sin(a), ex + 44 * std::cos(a), ey + 44 * std::sin(a), 1.6f,
               palette::kTeal, Ink::kAdd);
    }
    GlowingText(c, text, x + emblem + gap, cy - text.height / 2, palette::kWarmWhite, palette::kAmber, palette::kAmber,
                0.4f);
    Mask small = RenderText("more is coming", Font::kSans, 18, 2);
    // The small line is centred under the main text, 22 rows below its bottom.
    c.PaintMask(small, x + emblem + gap + (text.width - small.width) / 2, cy + text.height / 2 + 22, palette::kTeal,
                Ink::kAdd);
    c.FillBorder(1, {});
    return c;
}

Canvas GoodNight() {
    Canvas c(kClosingW, kClosingH);
    const int moon = 80, gap = 26;
    Mask text = RenderText("good night", Font::kSansBold,
                           FitTextSize("good night", Font::kSansBold, 58, kClosingW - moon - gap - 60, 1), 1);
    int total = moon + gap + text.width;
    int x = (kClosingW - total) / 2, cy = kClosingH / 2;
    float mx = x + moon / 2.0f, my = float(cy);
    // The crescent: a disc less a disc moved to the upper right.
    c.Glow(mx, my, 30, palette::kAmber, 0.3f);
    // The 81 × 81 box holds the whole disc of radius 34. The bite is a disc of radius 30 centred
    // 15 to the right and 9 up, so what remains is a crescent on the lower left.
    c.PaintBox(int(mx - 40), int(my - 40), int(mx + 41), int(my + 41), Mix(palette::kAmber, palette::kWarmWhite, 0.4f),
               Ink::kOver, [&](float px, float py) {
                   float inner = Clamp01(34 - std::hypot(px - mx, py - my) + 0.5f);
                   float bite = Clamp01(30 - std::hypot(px - mx - 15, py - my + 9) + 0.5f);
                   return inner * (1 - bite);
               });
    Rng rng(99);
    // Seven small stars, all in rows 14 to 40 above the words.
    for (int i = 0; i < 7; ++i) {
        // Drawn in this order (the order of a call's arguments is the compiler's choice).
        float radius = 0.8f + rng.Uniform();
        float starY = rng.Range(14, 40);
        float starX = rng.Range(20, kClosingW - 20.0f);
        c.Disc(starX, starY, radius, palette::kWarmWhite, Ink::kAdd, 0.7f);
    }
    GlowingText(c, text, x + moon + gap, cy - text.height / 2, palette::kWarmWhite,
                Mix(palette::kTeal, palette::kWarmWhite, 0.4f), palette::kTeal, 0.4f);
    c.FillBorder(1, {});
    return c;
}
}  // namespace

std::vector<toolkit::Member> MakeThanksPictures() {
    std::vector<toolkit::Member> out;
    out.push_back(NightValley().ToPng("thanxtlo.png"));
    const std::string lines[] = {"thank you for watching", "to everyone who makes demos", "to the makers of our tools",
                                 "see you next time"};
    int size = 24;
    // Every row uses one shared size: the smallest fitted size among the four lines, and never
    // more than 24.
    for (const std::string& line : lines) size = std::min(size, FitTextSize(line, Font::kSans, 24, kRowW - 30, 1));
    for (int row = 0; row < 4; ++row) {
        // The names are the base plus the variant digit, so row 2 gives xywy21.png, xywy22.png and
        // xywy23.png.
        std::string base = "xywy" + std::to_string(row + 1);
        // Each row gets its own glitch seed, 10 to 13; the closing pictures use 20 and 30.
        auto variants = WithVariants(Row(lines[row], size), base + "1.png", base + "2.png", base + "3.png", 10 + row);
        out.insert(out.end(), variants.begin(), variants.end());
    }
    // The final order is the night valley, twelve row pictures, the emblem, then three each for
    // the two closing words: twenty members in all.
    out.push_back(Emblem().ToPng("thanx2.png"));
    for (auto& variants : {WithVariants(StillHungry(), "hungry.png", "hungry2.png", "hungry3.png", 20),
                           WithVariants(GoodNight(), "full.png", "full2.png", "full3.png", 30)}) {
        out.insert(out.end(), variants.begin(), variants.end());
    }
    return out;
}

}  // namespace datagen
