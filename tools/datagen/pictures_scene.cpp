// The 3D scene's pictures: four seamless 256 x 256 textures and the flash emblem.
#include <algorithm>
#include <cmath>

#include "datagen/pictures.h"
#include "datagen/text_render.h"

namespace datagen {

// The light maps of the scene add light only to faces that look almost straight at the viewer and
// take up to 164 (the morphing object's map: 208) from the rest, so every texture here is light:
// a mid-tone would turn nearly black on the first turn of a face away from the camera.
namespace {
constexpr int kT = 256;  // texture size; every texture repeats at 256 in both directions

// Wrapped difference, for distances on the torus of the texture.
float Wrap(float d) { return d - kT * std::round(d / kT); }

// Hammered metal in hexagonal cells: each cell a shallow dent lit from the upper left.
Canvas HammeredMetal() {
    // Cell centres of a hexagonal lattice that repeats at 256: 8 columns, 5 pairs of rows.
    const float dx = kT / 8.0f, dy = kT / 10.0f;
    std::vector<std::pair<float, float>> centres;
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 8; ++col) centres.push_back({col * dx + (row % 2 ? dx / 2 : 0), row * dy + dy / 2});
    }
    Rng rng(61);
    std::vector<float> tone;
    for (size_t i = 0; i < centres.size(); ++i) tone.push_back(rng.Range(-0.08f, 0.08f));
    Canvas c(kT, kT);
    Rgb steel = Mix(palette::kTeal, palette::kWarmWhite, 0.88f),
        dark = Mix(palette::kDeepTeal, palette::kWarmWhite, 0.45f);
    for (int y = 0; y < kT; ++y) {
        for (int x = 0; x < kT; ++x) {
            float best = 1e9f, second = 1e9f, ox = 0, oy = 0;
            size_t bestIndex = 0;
            for (size_t i = 0; i < centres.size(); ++i) {
                float ddx = Wrap(x + 0.5f - centres[i].first), ddy = Wrap(y + 0.5f - centres[i].second);
                float d = ddx * ddx + ddy * ddy;
                if (d < best) {
                    second = best;
                    best = d;
                    bestIndex = i;
                    ox = ddx;
                    oy = ddy;
                } else if (d < second) {
                    second = d;
                }
            }
            float edge = (std::sqrt(second) - std::sqrt(best));  // distance-like measure to the cell border
            float r = std::sqrt(best) / (dx * 0.6f);
            // A dent: the slope faces away from the centre; light from the upper left.
            float shade =
                0.96f + 0.16f * Clamp01(1 - r) * (ox + oy) / std::max(1.0f, std::sqrt(best)) + tone[bestIndex];
            float grain = Fbm(x / 8.0f, y / 8.0f, 32, 32, 3, 62) - 0.5f;
            Rgb p = Scale(steel, shade + 0.1f * grain);
            p = Mix(dark, p, SmoothStep(0.8f, 3.0f, edge));  // the seams between the cells
            c.At(x, y) = p;
        }
    }
    return c;
}

// Teal ceramic tiles: 8 x 8 tiles with grout, a glaze highlight, slight colour changes.
Canvas CeramicTiles() {
    Canvas c(kT, kT);
    const int tile = 32;
    Rng rng(71);
    std::vector<float> tone(64);
    for (float& t : tone) t = rng.Range(-0.12f, 0.12f);
    Rgb grout = Mix(palette::kViolet, palette::kWarmWhite, 0.6f);
    for (int y = 0; y < kT; ++y) {
        for (int x = 0; x < kT; ++x) {
            int tx = x / tile, ty = y / tile;
            float u = (x % tile + 0.5f) / tile, v = (y % tile + 0.5f) / tile;
            float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v)) * tile;  // pixels to the tile edge
            Rgb glaze =
                Mix(palette::kTeal, palette::kWarmWhite, 0.48f + tone[size_t(ty * 8 + tx)] + 0.2f * (1 - u) * (1 - v));
            float spot = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.28f) * (v - 0.28f)) / 0.02f);
            glaze = Add(glaze, Scale(palette::kWarmWhite, 0.35f * spot));
            glaze = Scale(glaze, 0.93f + 0.14f * Fbm(x / 6.0f, y / 6.0f, 43, 43, 2, 72));
            float bevel = SmoothStep(1.5f, 4.0f, border);
            Rgb edge = Scale(glaze, 0.8f);
            Rgb p = Mix(edge, glaze, bevel);
            c.At(x, y) = Mix(grout, p, SmoothStep(0.8f, 1.8f, border));
        }
    }
    return c;
}

// Amber sandstone: wavy strata that repeat vertically every 256 and horizontally by construction.
Canvas Sandstone() {
    Canvas c(kT, kT);
    const Rgb light = palette::kWarmWhite;
    Rgb layers[] = {Mix(palette::kAmber, light, 0.35f), Mix(Hex(0xC07A2E), light, 0.4f),
                    Mix(palette::kAmber, light, 0.7f), Mix(Hex(0xB0683A), light, 0.3f),
                    Mix(Hex(0xD9953A), light, 0.5f)};
    for (int y = 0; y < kT; ++y) {
        for (int x = 0; x < kT; ++x) {
            float u = float(x) / kT, v = float(y) / kT;
            float warp = 0.06f * std::sin(2 * kPiFloat * u) + 0.09f * (Fbm(u * 4, v * 4, 4, 4, 4, 81) - 0.5f);
            float s = (v + warp) * 10;  // ten strata per period: twice the five colours, so the period closes
            float f = s - std::floor(s);
            int i = (int(std::floor(s)) % 5 + 5) % 5;
            Rgb p = Mix(layers[i], layers[(i + 1) % 5], SmoothStep(0.75f, 1.0f, f));
            float grain = Fbm(u * 32, v * 32, 32, 32, 3, 82) - 0.5f;
            p = Scale(p, 0.95f + 0.2f * grain + 0.06f * std::sin(2 * kPiFloat * f * 3));
            c.At(x, y) = p;
        }
    }
    return c;
}

// Pale violet stone with gold circuitry: traces on a 16-pixel grid with pads, the pads' holes and
// the stone's veins the darkest parts.
Canvas CircuitStone() {
    Canvas c(kT, kT);
    const Rgb pale = Mix(palette::kViolet, palette::kWarmWhite, 0.72f),
              vein = Mix(palette::kViolet, palette::kTeal, 0.5f);
    for (int y = 0; y < kT; ++y) {
        for (int x = 0; x < kT; ++x) {
            float n = Fbm(x / 32.0f, y / 32.0f, 8, 8, 4, 91);
            c.At(x, y) = Mix(vein, pale, 0.45f + 0.7f * n);
        }
    }
    Rgb gold = Mix(palette::kAmber, palette::kWarmWhite, 0.3f);
    const int grid = 16;
    Rng rng(92);
    // Lines are drawn at all 3 x 3 copies so that every trace wraps across the edges.
    auto line = [&](float x0, float y0, float x1, float y1, float w, float strength) {
        for (int sx = -1; sx <= 1; ++sx) {
            for (int sy = -1; sy <= 1; ++sy) {
                c.Line(x0 + sx * kT, y0 + sy * kT, x1 + sx * kT, y1 + sy * kT, w, gold, Ink::kOver, strength);
            }
        }
    };
    auto pad = [&](float x, float y) {
        for (int sx = -1; sx <= 1; ++sx) {
            for (int sy = -1; sy <= 1; ++sy) {
                c.Ring(x + sx * kT, y + sy * kT, 3.2f, 1.1f, gold, Ink::kOver);
                c.Disc(x + sx * kT, y + sy * kT, 1.2f, palette::kViolet, Ink::kOver);
            }
        }
    };
    for (int t = 0; t < 22; ++t) {
        float x = grid * int(rng.Range(0, 16)) + grid / 2.0f, y = grid * int(rng.Range(0, 16)) + grid / 2.0f;
        pad(x, y);
        int steps = 2 + int(rng.Range(0, 4));
        for (int s = 0; s < steps; ++s) {
            int dir = int(rng.Range(0, 8));  // eight directions, diagonals included
            float ddx = dir == 0 || dir == 4 || dir == 5 ? 1.0f : dir == 1 || dir == 6 || dir == 7 ? -1.0f : 0.0f;
            float ddy = dir == 2 || dir == 4 || dir == 6 ? 1.0f : dir == 3 || dir == 5 || dir == 7 ? -1.0f : 0.0f;
            float len = grid * float(1 + int(rng.Range(0, 3)));
            line(x, y, x + ddx * len, y + ddy * len, 0.9f, 0.9f);
            x += ddx * len;
            y += ddy * len;
        }
        pad(x, y);
    }
    return c;
}

// The flash: a bold emblem, light on black; added to the frame and shown inverted.
Canvas Flash() {
    const int w = 380, h = 300;
    Canvas c(w, h);
    float cx = w / 2.0f, cy = h / 2.0f;
    c.Glow(cx, cy, 90, palette::kAmber, 0.5f);
    c.Ring(cx, cy, 118, 9, palette::kWarmWhite, Ink::kAdd);
    c.Ring(cx, cy, 100, 2, palette::kAmber, Ink::kAdd);
    for (int k = 0; k < 8; ++k) {
        float a = k * kPiFloat / 4 + kPiFloat / 8;
        c.Line(cx + 128 * std::cos(a), cy + 128 * std::sin(a), cx + 142 * std::cos(a), cy + 142 * std::sin(a), 3.0f,
               palette::kWarmWhite, Ink::kAdd);
    }
    Mask word = RenderText("MORVA", Font::kSansBold, FitTextSize("MORVA", Font::kSansBold, 64, 170, 2), 2);
    c.PaintMask(word, int(cx) - word.width / 2, int(cy) - word.height / 2, palette::kWarmWhite, Ink::kAdd);
    c.FillBorder(1, {});
    return c;
}
}  // namespace

std::vector<toolkit::Member> MakeScenePictures() {
    return {HammeredMetal().ToPng("txtk.png"), CeramicTiles().ToPng("txtl.png"), Sandstone().ToPng("texture6.png"),
            CircuitStone().ToPng("texture7.png"), Flash().ToPng("short.png")};
}

}  // namespace datagen
