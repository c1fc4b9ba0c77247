// The opening's pictures: the valley before dawn and at sunrise, the glow mask, liquid stone, the title and the credit
// plate.
#include <algorithm>
#include <cmath>

#include "datagen/pictures.h"
#include "datagen/text_render.h"

namespace datagen {

namespace {
constexpr int kW = 640;
constexpr int kH = 480;

// The title picture: 640 x 300, shown centred, so its top lies at frame row 90.
constexpr int kTitleHeight = 300;
constexpr int kTitleTop = (kH - kTitleHeight) / 2;
constexpr int kTitleWordCentreY = 112;  // in the title picture

// A light dither so that the long gradients do not band.
float Dither(int x, int y, uint32_t seed) {
    Rng rng(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed);
    rng.Next();
    return rng.Uniform() - 0.5f;
}

void ScatterStars(Canvas& sky, int count, float maxY, uint32_t seed, float brightness) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        float x = rng.Range(2, kW - 2), y = rng.Range(2, maxY);
        float size = rng.Uniform();
        float strength = brightness * (0.25f + 0.75f * rng.Uniform() * rng.Uniform()) * (1.0f - y / (maxY * 1.4f));
        Rgb tint = Mix(palette::kWarmWhite, palette::kTeal, rng.Uniform() * 0.3f);
        sky.Disc(x, y, 0.45f + 0.9f * size * size, tint, Ink::kAdd, strength);
        if (size > 0.9f) sky.Glow(x, y, 3.5f, tint, 0.18f * strength);
    }
}

// The valley, before dawn (sunrise = false) or lit by the sun rising in its dip.
Canvas Valley(bool sunrise) {
    Canvas c(kW, kH);
    const float sunX = 322, sunY = 236;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            float v = float(y) / 300.0f;
            Rgb sky;
            if (!sunrise) {
                sky = v < 0.45f ? Mix(palette::kNearBlack, palette::kIndigo, v / 0.45f)
                                : Mix(palette::kIndigo, Scale(palette::kViolet, 1.25f), Clamp01((v - 0.45f) / 0.55f));
            } else {
                Rgb rose = Mix(palette::kViolet, palette::kAmber, 0.45f);
                sky = v < 0.5f ? Mix(Scale(palette::kViolet, 1.1f), rose, v / 0.5f)
                               : Mix(rose, palette::kAmber, Clamp01((v - 0.5f) / 0.5f));
                float d = std::hypot(x - sunX, (y - sunY) * 1.6f);
                sky = Add(sky, Scale(palette::kAmber, 0.55f * std::exp(-d / 120.0f)));
                sky = Add(sky, Scale(palette::kWarmWhite, 0.8f * std::exp(-d / 40.0f)));
            }
            float d = Dither(x, y, 7);
            c.At(x, y) = Add(sky, {d, d, d});
        }
    }
    if (sunrise) {
        c.Disc(sunX, sunY, 20, palette::kWarmWhite, Ink::kOver);
    }
    ScatterStars(c, 150, 260, 1234, sunrise ? 0.0f : 230.0f / 255.0f);
    // Faint cloud streaks across the sky.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < kW; ++x) {
            float n = Fbm(x / 90.0f, y / 14.0f, 64, 64, 4, 55);
            float streak =
                SmoothStep(0.55f, 0.8f, n) * SmoothStep(40, 140, float(y)) * (1 - SmoothStep(200, 290, float(y)));
            Rgb tint = sunrise ? Mix(palette::kAmber, palette::kWarmWhite, 0.3f) : Scale(palette::kViolet, 1.6f);
            c.Put(x, y, tint, 0.35f * streak, Ink::kOver);
        }
    }
    // The ridges, far to near.
    auto rock = [&](int layer, int x, int y) {
        float depth = float(layer) / (kValleyLayers - 1);  // 0 far, 1 near
        float below = y + 0.5f - RidgeY(layer, x + 0.5f);  // pixels under the ridge line
        float texture = Fbm(x / 40.0f, y / 25.0f, 64, 64, 4, 300 + uint32_t(layer)) - 0.5f;
        Rgb stone = Mix(Mix(palette::kViolet, palette::kIndigo, 0.25f), palette::kNearBlack, std::pow(depth, 0.8f));
        // Haze at the foot of each ridge, lighter for the far ones.
        float haze = (1 - depth) * 0.35f * SmoothStep(0, 60, below);
        stone = Mix(stone, Scale(palette::kViolet, 1.3f), haze);
        stone = Scale(stone, 1.0f + 0.25f * texture);
        if (sunrise) {
            // Sunlight: warms the far ridges, lights every ridge edge facing the sun.
            float toward = std::exp(-std::fabs(x - sunX) / (260.0f - 30 * layer));
            Rgb lit = Mix(stone, Mix(palette::kAmber, palette::kViolet, 0.35f), (1 - depth) * 0.55f * toward + 0.12f);
            float rim = std::exp(-std::max(below, 0.0f) / (3.0f + 2 * (1 - depth))) * (0.9f - 0.45f * depth) *
                        (0.35f + 0.65f * toward);
            stone = Add(lit, Scale(Mix(palette::kAmber, palette::kWarmWhite, 0.25f), rim));
        }
        return stone;
    };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int layer = ValleyLayerAt(x, y);
            if (layer < 0) continue;
            float edge = Clamp01(y + 0.5f - RidgeY(layer, x + 0.5f) + 0.5f);  // anti-aliased ridge line
            Rgb front = rock(layer, x, y);
            Rgb behind = edge < 1 ? (layer > 0 ? rock(layer - 1, x, y) : c.At(x, y)) : front;
            float d = Dither(x, y, 11);
            c.At(x, y) = Add(Mix(behind, front, edge), {d, d, d});
        }
    }
    return c;
}

// Liquid stone: marbling in teal and indigo with thin amber veins, periodic at 640 x 480.
Canvas LiquidStone() {
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            float u = float(x) / kW, v = float(y) / kH;  // one period in each direction
            float w1 = Fbm(u * 8, v * 6, 8, 6, 5, 41);
            float w2 = Fbm(u * 8 + 3.7f, v * 6 + 1.9f, 8, 6, 5, 42);
            float m = std::sin(2 * kPiFloat * (3 * u + 2 * v) + 9.0f * (w1 - 0.5f) + 5.0f * (w2 - 0.5f));
            float t = 0.5f + 0.5f * m;
            // Mostly teal, indigo only in the deepest folds, so that dark lettering reads on it.
            Rgb pale = Mix(palette::kTeal, palette::kWarmWhite, 0.45f);
            Rgb stone = t < 0.3f    ? Mix(palette::kIndigo, palette::kDeepTeal, t / 0.3f)
                        : t < 0.75f ? Mix(palette::kDeepTeal, palette::kTeal, (t - 0.3f) / 0.45f)
                                    : Mix(palette::kTeal, pale, (t - 0.75f) / 0.25f);
            float sheen = Fbm(u * 4, v * 3, 4, 3, 4, 43);
            stone = Scale(stone, 0.85f + 0.4f * sheen);
            float veinNoise = Fbm(u * 6 + 0.3f * w1, v * 6 + 0.3f * w2, 6, 6, 5, 44);
            float vein = 1 - SmoothStep(0.002f, 0.009f, std::fabs(veinNoise - 0.5f));
            float veinFade = SmoothStep(0.35f, 0.65f, Fbm(u * 3, v * 3, 3, 3, 3, 45));
            stone = Mix(stone, palette::kAmber, 0.85f * vein * veinFade);
            c.At(x, y) = stone;
        }
    }
    return c;
}

// The glow's shape in the blue channel: 23 x blue, smoothed, is the plane the
// glow withdraws from, low values first. Everything is at least 12 (so the
// glow starts as a white screen) and the letters reach 228 at most (so even
// they have let go before the title comes, level 5346 at the last glow frame).
Canvas GlowMask() {
    PlacedMask word = TitleWord();
    Mask letters = Place(word.mask, kW, kH, word.x, word.y);
    Mask soft = Blur(letters, 2, 2);
    Mask wide = Blur(letters, 16, 3);
    float cx = word.x + word.mask.width / 2.0f, cy = word.y + word.mask.height / 2.0f;
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            float d = std::hypot(x - cx, (y - cy) * 1.3f);
            float grain = Fbm(x / 30.0f, y / 30.0f, 64, 64, 3, 77) - 0.5f;
            float halo = 14 + 92 * std::exp(-(d / 230) * (d / 230)) + 70 * wide.At(x, y) + 10 * grain;
            halo = std::clamp(halo, 14.0f, 168.0f);
            float v = halo + (228 - halo) * soft.At(x, y);  // letters: 228 at full coverage
            v = std::clamp(v, 12.0f, 228.0f);
            c.At(x, y) = {v, v, v};
        }
    }
    return c;
}

// The title, dark on white (drawn darkening): MORVA carved, a thin rule, a small line.
Canvas Title() {
    Canvas c(kW, kTitleHeight, {255, 255, 255});
    PlacedMask word = TitleWord();
    int wx = word.x, wy = word.y - kTitleTop;
    Mask letters = Place(word.mask, kW, kTitleHeight, wx, wy);
    // Inner shadow along the upper-left edges of the cut, lighter floor below-right.
    Mask shifted = Blur(Place(word.mask, kW, kTitleHeight, wx + 5, wy + 5), 2, 2);
    Mask rim = Blur(letters, 3, 2);
    Rgb floorColour = Hex(0x8C7EA8), shadow = Hex(0x1E1638), outline = Hex(0xB8AECB);
    for (int y = 0; y < kTitleHeight; ++y) {
        for (int x = 0; x < kW; ++x) {
            float inside = letters.At(x, y);
            float halo = rim.At(x, y) * (1 - inside);
            Rgb p = Mix({255, 255, 255}, outline, Clamp01(halo * 1.6f));
            float depth = 1 - shifted.At(x, y);  // 1 near the upper-left edges inside a letter
            float lightFall = float(y - wy) / std::max(1, word.mask.height);
            Rgb floor = Mix(floorColour, Scale(floorColour, 0.8f), Clamp01(lightFall));
            Rgb cut = Mix(floor, shadow, Clamp01(depth * 1.1f));
            c.At(x, y) = Mix(p, cut, inside);
        }
    }
    int ruleY = wy + word.mask.height + 26;
    c.PaintBox(60, ruleY - 2, kW - 60, ruleY + 3, Hex(0x3A2C5C), Ink::kOver, [&](float x, float y) {
        float along = std::fabs(x - kW / 2.0f) / 260.0f;
        return Clamp01(1.5f - std::fabs(y - ruleY - 0.5f)) * 0.85f * (1 - SmoothStep(0.6f, 1.0f, along));
    });
    c.Disc(kW / 2.0f, ruleY + 0.5f, 3.2f, Hex(0x3A2C5C), Ink::kOver);
    Mask line = RenderText("a journey from dawn to night", Font::kSans, 21, 2);
    c.PaintMask(line, (kW - line.width) / 2, ruleY + 20, palette::kIndigo, Ink::kOver);
    return c;
}

// The credit plate, dark on white (drawn darkening): a band for the caption,
// a frame for the credit picture, a small line; white elsewhere.
Canvas CreditPlate() {
    Canvas c(kW, kH, {255, 255, 255});
    Rgb band = Hex(0x6C5A8E), bandEdge = Hex(0x2E2448);
    // The caption band, upper left, fading out to the right.
    for (int y = 40; y < 190; ++y) {
        for (int x = 0; x < 460; ++x) {
            float across = SmoothStep(40, 62, float(y)) * (1 - SmoothStep(168, 190, float(y)));
            float along = 1 - SmoothStep(250, 460, float(x));
            c.Put(x, y, band, 0.8f * across * along, Ink::kOver);
        }
    }
    for (float ly : {52.0f, 178.0f}) {
        c.PaintBox(0, int(ly) - 2, 480, int(ly) + 3, bandEdge, Ink::kOver, [&](float x, float y) {
            return Clamp01(1.0f - std::fabs(y - ly - 0.5f)) * (1 - SmoothStep(200, 470, x));
        });
    }
    Mask team = RenderText("by the morva team", Font::kSans, 15, 1);
    c.PaintMask(team, 24, 198, bandEdge, Ink::kOver);
    // The frame around the credit picture, centred between the groups' centres (490 and 500, 340).
    const float fx0 = 368, fy0 = 212, fx1 = 626, fy1 = 468, fcx = (fx0 + fx1) / 2, fcy = (fy0 + fy1) / 2;
    Rgb inside = Hex(0x2A2040), deep = Hex(0x140C2E);
    for (int y = int(fy0); y < int(fy1); ++y) {
        for (int x = int(fx0); x < int(fx1); ++x) {
            float d = std::hypot((x - fcx) / 129.0f, (y - fcy) / 128.0f);
            c.At(x, y) = Mix(deep, inside, Clamp01(d));
        }
    }
    for (float inset : {-4.0f, 0.0f}) {
        float w = inset < 0 ? 0.5f : 1.0f;
        c.Line(fx0 + inset, fy0 + inset, fx1 - inset, fy0 + inset, w, bandEdge, Ink::kOver);
        c.Line(fx0 + inset, fy1 - inset, fx1 - inset, fy1 - inset, w, bandEdge, Ink::kOver);
        c.Line(fx0 + inset, fy0 + inset, fx0 + inset, fy1 - inset, w, bandEdge, Ink::kOver);
        c.Line(fx1 - inset, fy0 + inset, fx1 - inset, fy1 - inset, w, bandEdge, Ink::kOver);
    }
    // Corner ticks.
    for (float sx : {0.0f, 1.0f}) {
        for (float sy : {0.0f, 1.0f}) {
            float x = sx ? fx1 + 4 : fx0 - 4, y = sy ? fy1 + 4 : fy0 - 4;
            float ux = sx ? -1.0f : 1.0f, uy = sy ? -1.0f : 1.0f;
            c.Line(x, y, x + ux * 22, y, 1.3f, bandEdge, Ink::kOver);
            c.Line(x, y, x, y + uy * 22, 1.3f, bandEdge, Ink::kOver);
        }
    }
    return c;
}
}  // namespace

PlacedMask TitleWord() {
    int size = FitTextSize("MORVA", Font::kSansBold, 150, 540, 10);
    PlacedMask word;
    word.mask = RenderText("MORVA", Font::kSansBold, size, 10);
    word.x = (kW - word.mask.width) / 2;
    word.y = kTitleTop + kTitleWordCentreY - word.mask.height / 2;
    return word;
}

namespace {
float ComputeRidgeY(int layer, float x) {
    float depth = float(layer) / (kValleyLayers - 1);
    float base = 250 + 46 * layer;
    float side = std::pow(std::fabs(x - 320) / 320.0f, 1.5f) * (70 + 40 * depth);
    float rough =
        (Fbm1(x / (150.0f - 20 * layer) + 10.0f * layer, 5, 900 + uint32_t(layer)) - 0.5f) * (60 + 40 * depth);
    return base - side + rough;
}
}  // namespace

// Sampled at every half pixel once, then read back; x is a pixel centre or edge.
float RidgeY(int layer, float x) {
    static std::vector<float> table = [] {
        std::vector<float> t(size_t(kValleyLayers) * (2 * kW + 2));
        for (int l = 0; l < kValleyLayers; ++l) {
            for (int i = 0; i < 2 * kW + 2; ++i) t[size_t(l) * (2 * kW + 2) + i] = ComputeRidgeY(l, i * 0.5f);
        }
        return t;
    }();
    int i = std::clamp(int(std::lround(x * 2)), 0, 2 * kW + 1);
    return table[size_t(layer) * (2 * kW + 2) + i];
}

int ValleyLayerAt(int x, int y) {
    for (int layer = kValleyLayers - 1; layer >= 0; --layer) {
        if (y + 1.0f > RidgeY(layer, x + 0.5f)) return layer;
    }
    return -1;
}

Canvas SunriseValley() {
    Canvas dawn = Valley(false);
    Canvas sunrise = Valley(true);
    // Lighten-only cross-fade: the second picture only shows where it is brighter,
    // so it is made never darker than the first (no jump when the fade to white starts).
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) sunrise.At(x, y) = Lighter(sunrise.At(x, y), dawn.At(x, y));
    }
    return sunrise;
}

std::vector<toolkit::Member> MakeOpeningPictures() {
    std::vector<toolkit::Member> out;
    out.push_back(Valley(false).ToPng("flat1.png"));
    out.push_back(SunriseValley().ToPng("flat2.png"));
    out.push_back(GlowMask().ToPng("gleb1.png"));
    out.push_back(LiquidStone().ToPng("tlo1.png"));
    out.push_back(Title().ToPng("napis1.png"));
    out.push_back(CreditPlate().ToPng("mo01sth.png"));
    return out;
}

}  // namespace datagen
