// The credit screens' pictures: the zooming captions and the three drifting layers of each credit picture.
#include <algorithm>
#include <cmath>
#include <string>

#include "datagen/pictures.h"
#include "datagen/text_render.h"

namespace datagen {

namespace {

// Captions are drawn at up to 1.2 times their size around a centre that
// slides from (140, 110) or (120, 100) pixels: 190 x 64 keeps them inside.
constexpr int kCaptionW = 190;
constexpr int kCaptionH = 64;
// The layers are centred on (490 or 500, 340) and the front one drifts by
// -7..10 pixels: back, middle and front sizes, all inside the plate's frame.
constexpr int kBack = 220;
constexpr int kMiddle = 200;
constexpr int kFront = 170;

Canvas Caption(const std::string& word, int size) {
    Canvas c(kCaptionW, kCaptionH);
    Mask text = RenderText(word, Font::kSansBold, size, 1);
    // The vertical centring counts 10 extra pixels below the text, which is room for the teal
    // underline.
    int x = (kCaptionW - text.width) / 2, y = (kCaptionH - (text.height + 10)) / 2;
    // The glow is blurred at the text's own size (Place with offset 0 keeps it), so it is clipped
    // at the text's bounds.
    c.PaintMask(Place(Blur(text, 3, 2), text.width, text.height, 0, 0), x, y, palette::kAmber, Ink::kAdd, 0.45f);
    c.PaintMaskShaded(text, x, y, Ink::kOver, [&](int, int py) {
        // Shading runs from warm white at the top of the letters to amber at the bottom, by the
        // row's distance from y.
        return Mix(palette::kWarmWhite, palette::kAmber, Clamp01(float(py - y) / text.height));
    });
    float lineY = y + text.height + 7.5f;
    // Coverage 1.2 − |py − lineY| gives a line about two pixels thick. The horizontal fade is 1 in
    // the middle, starts falling at 55% of the half-width and reaches 0 six pixels from each side
    // (px = 6 and px = 184).
    c.PaintBox(0, int(lineY) - 2, kCaptionW, int(lineY) + 3, palette::kTeal, Ink::kAdd, [&](float px, float py) {
        float fade = 1 - SmoothStep(0.55f, 1.0f, std::fabs(px - kCaptionW / 2.0f) / (kCaptionW / 2.0f - 6));
        return Clamp01(1.2f - std::fabs(py - lineY)) * fade;
    });
    c.FillBorder(2, {});
    return c;
}

// Fades an additive layer to black towards its edges, so no rectangle shows.
void Vignette(Canvas& c, float inner, float outer) {
    float cx = c.width() / 2.0f, cy = c.height() / 2.0f;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            // d is the normalised square distance and r the normalised round one. The r factor
            // fades a soft ellipse between `inner` and `outer`. The d factor forces black between
            // 0.92 and 0.99, so even the corners (r up to about 1.41) end dark.
            float d = std::max(std::fabs(x + 0.5f - cx) / cx, std::fabs(y + 0.5f - cy) / cy);
            float r = std::hypot((x + 0.5f - cx) / cx, (y + 0.5f - cy) / cy);
            c.At(x, y) = Scale(c.At(x, y), (1 - SmoothStep(inner, outer, r)) * (1 - SmoothStep(0.92f, 0.99f, d)));
        }
    }
    // The outermost pixels are set exactly to black, whatever the fades left there.
    c.FillBorder(1, {});
}

void GlowText(Canvas& c, const std::string& text, Font font, int size, Rgb colour, Rgb glow) {
    Mask m = RenderText(text, font, size);
    int x = (c.width() - m.width) / 2, y = (c.height() - m.height) / 2;
    // The mask is padded by 20 pixels on each side before blurring, so the glow spreads beyond the
    // letters. It is painted at x − 20, y − 20 to line up with them.
    Mask wide = Blur(Place(m, m.width + 40, m.height + 40, 20, 20), 6, 3);
    c.PaintMask(wide, x - 20, y - 20, glow, Ink::kAdd, 0.8f);
    c.PaintMask(m, x, y, colour, Ink::kAdd);
}

// Code, back: a circuit grid with traces and pads.
Canvas CircuitGrid() {
    Canvas c(kBack, kBack);
    const int step = 20;
    // Grid lines fall on 10, 30, …, 210, midway through each 20-pixel cell.
    for (int g = step / 2; g < kBack; g += step) {
        c.Line(float(g), 0, float(g), kBack, 0.5f, palette::kDeepTeal, Ink::kAdd, 0.7f);
        c.Line(0, float(g), kBack, float(g), 0.5f, palette::kDeepTeal, Ink::kAdd, 0.7f);
    }
    Rng rng(2024);
    for (int t = 0; t < 14; ++t) {
        // Pads sit on grid crossings: x = 10 + 20·n for the integer n taken from the random range.
        float x = step / 2.0f + step * int(rng.Range(1, 10)), y = step / 2.0f + step * int(rng.Range(1, 10));
        c.Disc(x, y, 3.5f, palette::kTeal, Ink::kAdd);
        for (int s = 0; s < 4; ++s) {
            int dir = int(rng.Range(0, 4));
            float len = step * float(1 + int(rng.Range(0, 3)));
            // dir 0..3 moves right, left, down or up by one to three cells.
            float nx = x + (dir == 0 ? len : dir == 1 ? -len : 0), ny = y + (dir == 2 ? len : dir == 3 ? -len : 0);
            // Clamping to 30..190 keeps traces away from the edges. Both limits are grid lines (10
            // + 20·1 and 10 + 20·9), so traces stay on the grid.
            nx = std::clamp(nx, 30.0f, kBack - 30.0f);
            ny = std::clamp(ny, 30.0f, kBack - 30.0f);
            c.Line(x, y, nx, ny, 1.1f, palette::kTeal, Ink::kAdd, 0.8f);
            x = nx;
            y = ny;
        }
        c.Ring(x, y, 4.0f, 1.0f, palette::kAmber, Ink::kAdd, 0.9f);
    }
    Vignette(c, 0.55f, 1.0f);
    return c;
}

// Code, middle: a wireframe icosahedron.
Canvas Wireframe() {
    Canvas c(kMiddle, kMiddle);
    // The twelve cyclic permutations of (±1, ±p, 0) with the golden ratio p are the vertices of an
    // icosahedron with edge 2.
    const float p = 1.618034f;
    float v[12][3] = {{-1, p, 0},  {1, p, 0},  {-1, -p, 0}, {1, -p, 0}, {0, -1, p},  {0, 1, p},
                      {0, -1, -p}, {0, 1, -p}, {p, 0, -1},  {p, 0, 1},  {-p, 0, -1}, {-p, 0, 1}};
    float sx[12], sy[12], sz[12];
    float a = 0.55f, b = 0.35f;
    for (int i = 0; i < 12; ++i) {
        float x = v[i][0], y = v[i][1], z = v[i][2];
        // Rotates by a about the vertical axis, then by b about the horizontal one.
        float x1 = x * std::cos(a) + z * std::sin(a), z1 = -x * std::sin(a) + z * std::cos(a);
        float y2 = y * std::cos(b) - z1 * std::sin(b), z2 = y * std::sin(b) + z1 * std::cos(b);
        // Perspective: a larger z2 is nearer and drawn bigger. At z2 = 0, k = 0.7, giving 39.2
        // pixels per unit.
        float k = 4.2f / (6.0f - z2);
        sx[i] = kMiddle / 2.0f + x1 * 56 * k;
        sy[i] = kMiddle / 2.0f + y2 * 56 * k;
        sz[i] = z2;
    }
    for (int i = 0; i < 12; ++i) {
        for (int j = i + 1; j < 12; ++j) {
            float d = std::hypot(v[i][0] - v[j][0], std::hypot(v[i][1] - v[j][1], v[i][2] - v[j][2]));
            // Non-neighbouring vertices lie at least 2p ≈ 3.24 apart, so the 2.01 threshold keeps
            // exactly the 30 edges.
            if (d > 2.01f) continue;  // edges join neighbours at distance 2
            // Vertices lie about 1.9 from the centre, so the summed depth spans about ±3.8 and
            // maps to roughly 0..1. Nearer edges are whiter and stronger.
            float near = Clamp01((sz[i] + sz[j]) / 4.0f + 0.5f);
            c.Line(sx[i], sy[i], sx[j], sy[j], 0.9f, Mix(palette::kDeepTeal, palette::kWarmWhite, 0.3f + 0.6f * near),
                   Ink::kAdd, 0.6f + 0.4f * near);
        }
    }
    for (int i = 0; i < 12; ++i) c.Disc(sx[i], sy[i], 2.6f, palette::kAmber, Ink::kAdd);
    Vignette(c, 0.8f, 1.0f);
    return c;
}

// Graphics, back: a colour wheel in twelve wedges.
Canvas ColourWheel() {
    Canvas c(kBack, kBack);
    float cx = kBack / 2.0f, cy = kBack / 2.0f;
    Rgb stops[6] = {palette::kAmber,  Hex(0xE0603A),      palette::kViolet,
                    palette::kIndigo, palette::kDeepTeal, palette::kTeal};
    for (int y = 0; y < kBack; ++y) {
        for (int x = 0; x < kBack; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy, r = std::hypot(dx, dy);
            // atan2 plus π covers 0..2π, which is scaled to 0..12, one unit per wedge.
            float angle = (std::atan2(dy, dx) + kPiFloat) / (2 * kPiFloat) * 12;  // 0..12 wedges
            float wedge = std::floor(angle), within = angle - wedge;
            // The distance to the nearest wedge border, measured along the arc at radius r, minus
            // 1 pixel and clamped. This leaves a thin dark seam between wedges that widens with
            // radius.
            float gap = Clamp01(std::min(within, 1 - within) * r * 2 * kPiFloat / 12 - 1.0f);
            // Halving the wedge index gives fractions 0 or 0.5. Even wedges show a pure stop; odd
            // ones show the midpoint to the next stop.
            float pos = std::fmod(wedge / 2, 6.0f);
            Rgb hue = Mix(stops[int(pos)], stops[(int(pos) + 1) % 6], pos - std::floor(pos));
            // Dark stops such as indigo are lifted to at least 1.5 times violet, channel by
            // channel.
            hue = Lighter(hue, Scale(palette::kViolet, 1.5f));
            // The colour band runs from r 28 to 95, with one-pixel ramps and a hole in the middle.
            float disc = Clamp01(95 - r) * Clamp01(r - 28) * gap;
            // Colour is at 40% brightness at the inner edge and full at the outer edge, then
            // everything is scaled by 0.75.
            c.At(x, y) = Scale(Mix(Scale(hue, 0.4f), hue, SmoothStep(28, 95, r)), 0.75f * disc);
        }
    }
    c.Ring(cx, cy, 104, 1.0f, palette::kWarmWhite, Ink::kAdd, 0.35f);
    Vignette(c, 0.9f, 1.0f);
    return c;
}

// Graphics, middle: three brush strokes with bristle texture.
Canvas BrushStrokes() {
    Canvas c(kMiddle, kMiddle);
    struct Stroke {
        float x0, y0, x1, y1, bend, width;
        Rgb colour;
    } strokes[] = {{30, 140, 170, 60, 40, 13, palette::kAmber},
                   {40, 70, 165, 150, -35, 10, palette::kTeal},
                   {55, 170, 150, 165, 18, 7, Mix(palette::kViolet, palette::kWarmWhite, 0.45f)}};
    Rng rng(5);
    for (const Stroke& s : strokes) {
        // The control point is the chord's midpoint pushed sideways by bend/200 of the chord. For
        // the first stroke: mx = 100 + 80·0.2 = 116 and my = 100 + 140·0.2 = 128.
        float mx = (s.x0 + s.x1) / 2 - (s.y1 - s.y0) * s.bend / 200,
              my = (s.y0 + s.y1) / 2 + (s.x1 - s.x0) * s.bend / 200;
        auto point = [&](float t, float lateral, float& x, float& y) {
            // Quadratic Bézier position. (tx, ty) is its derivative, and the point is offset along
            // the normal (−ty, tx)/len by lateral·w.
            float bx = (1 - t) * (1 - t) * s.x0 + 2 * t * (1 - t) * mx + t * t * s.x1;
            float by = (1 - t) * (1 - t) * s.y0 + 2 * t * (1 - t) * my + t * t * s.y1;
            float tx = 2 * (1 - t) * (mx - s.x0) + 2 * t * (s.x1 - mx),
                  ty = 2 * (1 - t) * (my - s.y0) + 2 * t * (s.y1 - my);
            float len = std::max(std::hypot(tx, ty), 1e-3f);
            // Width is √sin over 0.05π..0.95π: about 0.4 of full width at the ends and 1 in the
            // middle.
            float w = s.width * std::sqrt(std::sin(kPiFloat * Clamp01(t * 0.9f + 0.05f)));  // pressed in the middle
            x = bx - ty / len * lateral * w;
            y = by + tx / len * lateral * w;
        };
        // Each bristle is one thin line along the stroke; dry ones end early.
        const int bristles = int(s.width * 2.2f);
        for (int b = 0; b <= bristles; ++b) {
            // Spreads the bristles evenly from −1 to 1 across the stroke. For example, width 13
            // gives int(28.6) = 28, so 29 bristles.
            float lateral = -1 + 2.0f * b / bristles;
            float strength = 0.35f + 0.65f * rng.Uniform();
            // Outer bristles end up to 25% early; the centre bristle always reaches the end.
            float end = 1 - 0.25f * rng.Uniform() * std::fabs(lateral);
            float px, py;
            point(0, lateral, px, py);
            for (int i = 1; i <= 60; ++i) {
                float t = end * i / 60.0f, x, y;
                point(t, lateral, x, y);
                // kOver lets later strokes cover earlier ones. Each bristle fades to half its
                // strength at t = 1.
                c.Line(px, py, x, y, 0.7f, s.colour, Ink::kOver, strength * (1 - 0.5f * t));
                px = x;
                py = y;
            }
        }
    }
    Vignette(c, 0.85f, 1.0f);
    return c;
}

// Graphics, front: a pixel-art eye.
Canvas PixelEye() {
    static const char* kEye[] = {
        "......wwwwww......", "...www......www...", "..w....tttt....w..", ".w....tTTTTt....w.",
        "w....tTTkkTTt....w", "w....tTkkkaTt....w", "w....tTkkkkTt....w", ".w....tTTTTt....w.",
        "..w....tttt....w..", "...www......www...", "......wwwwww......",
    };
    const int cell = 8, rows = 11, cols = 18;
    Canvas c(kFront, kFront);
    // The 18 × 11 cells of 8 pixels span 144 × 88, which centres at x0 = 13, y0 = 41.
    int x0 = (kFront - cols * cell) / 2, y0 = (kFront - rows * cell) / 2;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < cols; ++k) {
            char m = kEye[r][k];
            Rgb colour = m == 'w'   ? palette::kWarmWhite
                         : m == 't' ? palette::kDeepTeal
                         : m == 'T' ? palette::kTeal
                         : m == 'a' ? palette::kAmber
                         : m == 'k' ? Hex(0x1A1030)
                                    : Rgb{};
            if (m == '.') continue;
            // With Rect's half-pixel ramps, a cell from k·8 to k·8 + 7 fills seven pixels fully
            // and leaves the eighth at 0, giving a one-pixel black gap between cells.
            c.Rect(float(x0 + k * cell), float(y0 + r * cell), float(x0 + k * cell + cell - 1),
                   float(y0 + r * cell + cell - 1), colour, Ink::kOver);
        }
    }
    c.FillBorder(1, {});
    return c;
}

// Music, back: concentric sound rings.
Canvas SoundRings() {
    Canvas c(kBack, kBack);
    for (int i = 0; i < 6; ++i) {
        // Radii run from 18 to 100.5, widths shrink from 1.6 to 0.85 and strengths from 1 to 0.4.
        // The colour stops at 5/6 of the way to violet.
        float r = 18.0f + 16.5f * i;
        c.Ring(kBack / 2.0f, kBack / 2.0f, r, 1.6f - 0.15f * i, Mix(palette::kTeal, palette::kViolet, i / 6.0f),
               Ink::kAdd, 1.0f - 0.12f * i);
    }
    c.Disc(kBack / 2.0f, kBack / 2.0f, 6, palette::kTeal, Ink::kAdd, 0.8f);
    Vignette(c, 0.85f, 1.0f);
    return c;
}

// Music, middle: a waveform of bars.
Canvas Waveform() {
    Canvas c(kMiddle, kMiddle);
    float mid = kMiddle / 2.0f;
    for (int i = 0; i < 44; ++i) {
        // 44 bars, 4 pixels apart, from x = 14 to x = 186.
        float x = 14 + i * 4.0f;
        float t = i / 43.0f;
        float envelope = std::sin(kPiFloat * t);
        // The envelope is 0 at both ends. Two rectified sines of different frequency make
        // neighbouring heights uneven, so h ranges from 6 to at most 64 on each side of the
        // middle.
        float a = envelope * (0.55f * std::fabs(std::sin(t * 19)) + 0.45f * std::fabs(std::sin(t * 7 + 1)));
        float h = 6 + 58 * a;
        // Louder bars are whiter; quieter ones lean to amber.
        c.Line(x, mid - h, x, mid + h, 1.1f, Mix(palette::kWarmWhite, palette::kAmber, 1 - a), Ink::kAdd, 0.9f);
    }
    Vignette(c, 0.9f, 1.0f);
    return c;
}

std::vector<toolkit::Member> Group(const std::string& prefix, Canvas back, Canvas middle, Canvas front) {
    // Members are named prefix1.png, prefix2.png and prefix3.png for the back, middle and front
    // layers, in that order.
    return {back.ToPng(prefix + "1.png"), middle.ToPng(prefix + "2.png"), front.ToPng(prefix + "3.png")};
}

Canvas Symbol(const std::string& text, Font font, int size, int canvas) {
    Canvas c(canvas, canvas);
    GlowText(c, text, font, size, Mix(palette::kAmber, palette::kWarmWhite, 0.35f), palette::kAmber);
    c.FillBorder(1, {});
    return c;
}
}  // namespace

std::vector<toolkit::Member> MakeCreditPictures() {
    // One size is fitted on "graphics" to a width of kCaptionW − 24 = 166 pixels and used for all
    // three captions, so they match.
    int size = FitTextSize("graphics", Font::kSansBold, 44, kCaptionW - 24, 1);
    std::vector<toolkit::Member> out;
    out.push_back(Caption("code", size).ToPng("code.png"));
    out.push_back(Caption("graphics", size).ToPng("graphics.png"));
    out.push_back(Caption("music", size).ToPng("music.png"));
    // Output order is the three captions, then the xywad, xywap and xywat groups, each as back,
    // middle, front.
    for (auto& groups : {Group("xywad", CircuitGrid(), Wireframe(), Symbol("{ }", Font::kMonoBold, 80, kFront)),
                         Group("xywap", ColourWheel(), BrushStrokes(), PixelEye()),
                         Group("xywat", SoundRings(), Waveform(), Symbol("\u266B", Font::kSansBold, 120, kFront))}) {
        out.insert(out.end(), groups.begin(), groups.end());
    }
    return out;
}

}  // namespace datagen
