// Painting helpers for the generated pictures: a float RGB canvas, coverage masks, shapes and value noise.
#include "datagen/paint.h"

#include <algorithm>
#include <cmath>

#include "common/png_write.h"

namespace datagen {

Rgb Hex(uint32_t rgb) { return {float((rgb >> 16) & 255), float((rgb >> 8) & 255), float(rgb & 255)}; }
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb Lighter(Rgb a, Rgb b) { return {std::max(a.r, b.r), std::max(a.g, b.g), std::max(a.b, b.b)}; }

// Values below 0 become 0 and values above 1 become 1. For example, -0.2 gives 0 and 1.7 gives 1.
float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Clamps v's position between the edges to 0..1, then applies 3t² − 2t³. A v halfway between the
// edges gives 0.5, and the curve is flat at both ends. If edge0 > edge1, the result falls instead
// of rising.
float SmoothStep(float edge0, float edge1, float v) {
    float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

namespace {
// One box-blur pass along rows (horizontal) or columns, edges clamped.
void BoxPass(std::vector<float>& a, int width, int height, int radius, bool horizontal) {
    // Rows are contiguous in `a`, so they use stride 1. Columns step by `width` between samples,
    // and there are `width` of them.
    int lines = horizontal ? height : width;
    int length = horizontal ? width : height;
    size_t stride = horizontal ? 1 : size_t(width);
    // Each line is copied out first. The running sum below reads neighbours that the write loop
    // has already overwritten in `a`.
    std::vector<float> line(static_cast<size_t>(length));
    float norm = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        size_t base = horizontal ? size_t(l) * width : size_t(l);
        for (int i = 0; i < length; ++i) line[size_t(i)] = a[base + size_t(i) * stride];
        // Clamped indexes repeat the first and last sample beyond each end, so edges neither
        // darken nor wrap.
        auto at = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        float sum = 0;
        // The window is primed for i = 0. With radius 2 it sums line[0] three times (indexes -2,
        // -1 and 0 all clamp to 0), plus line[1] and line[2].
        for (int i = -radius; i <= radius; ++i) sum += at(i);
        for (int i = 0; i < length; ++i) {
            a[base + size_t(i) * stride] = sum * norm;
            // The window slides one step: the entering sample is added and the leaving one
            // subtracted, so each pixel costs the same whatever the radius. With radius 1 each
            // output is the mean of three samples.
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}
}  // namespace

// Each pass blurs rows and then columns. With `passes` 0 the result is an unchanged copy, and
// radius 0 also leaves values as they are, since norm is 1.
Mask Blur(const Mask& mask, int radius, int passes) {
    Mask out = mask;
    for (int p = 0; p < passes; ++p) {
        BoxPass(out.a, out.width, out.height, radius, true);
        BoxPass(out.a, out.width, out.height, radius, false);
    }
    return out;
}

Mask Place(const Mask& mask, int width, int height, int dx, int dy) {
    Mask out(width, height);
    for (int y = 0; y < height; ++y) {
        // Mask::At returns 0 outside the source, so uncovered parts of the new picture are 0 and
        // parts moved past its edge are cut off. For example, dx = 20 moves every value 20 pixels
        // right.
        for (int x = 0; x < width; ++x) out.Ref(x, y) = mask.At(x - dx, y - dy);
    }
    return out;
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

void Canvas::Put(int x, int y, Rgb c, float weight, Ink ink) {
    // Pixels off the canvas and weights ≤ 0 are ignored. kAdd accumulates without limit, and only
    // ToPng clamps the result. kOver blends toward c, with the weight capped at 1.
    if (!Inside(x, y) || weight <= 0) return;
    Rgb& p = At(x, y);
    if (ink == Ink::kAdd) {
        p = Add(p, Scale(c, weight));
    } else {
        p = Mix(p, c, std::min(weight, 1.0f));
    }
}

void Canvas::PaintBox(int x0, int y0, int x1, int y1, Rgb c, Ink ink,
                      const std::function<float(float, float)>& weight) {
    // The box is clipped to the canvas before the loop, so `weight` is only called for pixels that
    // exist. It receives pixel centres.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) Put(x, y, c, weight(x + 0.5f, y + 0.5f), ink);
    }
}

void Canvas::PaintMask(const Mask& mask, int x, int y, Rgb c, Ink ink, float strength) {
    for (int my = 0; my < mask.height; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) Put(x + mx, y + my, c, mask.At(mx, my) * strength, ink);
    }
}

void Canvas::PaintMaskShaded(const Mask& mask, int x, int y, Ink ink, const std::function<Rgb(int, int)>& colour) {
    for (int my = 0; my < mask.height; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) {
            float w = mask.At(mx, my);
            // Zero-coverage pixels are skipped, so `colour` is never called for them.
            if (w > 0) Put(x + mx, y + my, colour(x + mx, y + my), w, ink);
        }
    }
}

void Canvas::Disc(float cx, float cy, float radius, Rgb c, Ink ink, float strength) {
    // Coverage is radius − distance + 0.5, clamped. A pixel centre exactly on the rim gets 0.5,
    // giving a one-pixel ramp. The box is padded by 2 and 3 to cover that ramp and the truncation
    // of int().
    PaintBox(int(cx - radius - 2), int(cy - radius - 2), int(cx + radius + 3), int(cy + radius + 3), c, ink,
             [&](float x, float y) { return strength * Clamp01(radius - std::hypot(x - cx, y - cy) + 0.5f); });
}

void Canvas::Ring(float cx, float cy, float radius, float halfWidth, Rgb c, Ink ink, float strength) {
    float reach = radius + halfWidth + 2;
    PaintBox(int(cx - reach), int(cy - reach), int(cx + reach + 1), int(cy + reach + 1), c, ink, [&](float x, float y) {
        // Coverage depends on distance from the circle of `radius`. It is full within halfWidth
        // and ramps out over one more pixel.
        return strength * Clamp01(halfWidth - std::fabs(std::hypot(x - cx, y - cy) - radius) + 0.5f);
    });
}

void Canvas::Line(float x0, float y0, float x1, float y1, float halfWidth, Rgb c, Ink ink, float strength) {
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    PaintBox(int(std::min(x0, x1) - halfWidth - 2), int(std::min(y0, y1) - halfWidth - 2),
             int(std::max(x0, x1) + halfWidth + 3), int(std::max(y0, y1) + halfWidth + 3), c, ink,
             [&](float x, float y) {
                 // t projects the pixel onto the segment, clamped to 0..1, so the ends come out
                 // round. Because len2 is at least 1e-6, a zero-length line paints a disc.
                 float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / len2);
                 float d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
                 return strength * Clamp01(halfWidth - d + 0.5f);
             });
}

void Canvas::Glow(float cx, float cy, float radius, Rgb c, float strength) {
    // Only 3 radii are visited. At that distance exp(-9) ≈ 0.0001, so the light cut off is
    // negligible.
    float reach = radius * 3;
    PaintBox(int(cx - reach), int(cy - reach), int(cx + reach + 1), int(cy + reach + 1), c, Ink::kAdd,
             [&](float x, float y) {
                 float d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
                 return strength * std::exp(-d2);
             });
}

void Canvas::Rect(float x0, float y0, float x1, float y1, Rgb c, Ink ink, float strength) {
    PaintBox(int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2, c, ink, [&](float x, float y) {
        // Each axis ramps over one pixel at each edge, and multiplying the two gives soft corners.
        // A pixel centre lying exactly on x0 gets 0.5 along x.
        float cx = Clamp01(std::min(x - x0, x1 - x) + 0.5f);
        float cy = Clamp01(std::min(y - y0, y1 - y) + 0.5f);
        return strength * cx * cy;
    });
}

void Canvas::FillBorder(int border, Rgb c) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // A `border` of 0 changes nothing. Borders wider than half the canvas fill all of it.
            if (x < border || y < border || x >= width_ - border || y >= height_ - border) At(x, y) = c;
        }
    }
}

toolkit::Member Canvas::ToPng(const std::string& name) const {
    toolkit::RgbPicture picture{width_, height_, std::vector<uint8_t>(size_t(width_) * height_ * 3)};
    // Rounds to nearest and clamps, so additive light brighter than 255 saturates and negative
    // values become 0.
    auto byte = [](float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    for (size_t i = 0; i < pixels_.size(); ++i) {
        picture.rgb[i * 3 + 0] = byte(pixels_[i].r);
        picture.rgb[i * 3 + 1] = byte(pixels_[i].g);
        picture.rgb[i * 3 + 2] = byte(pixels_[i].b);
    }
    return {name, toolkit::EncodePng(picture)};
}

namespace {
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    // Mixes the coordinates and seed by multiplication and xor-shifts. Equal inputs always give
    // equal output.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
float Lattice(int x, int y, int periodX, int periodY, uint32_t seed) {
    // Wraps negative coordinates too. For example, x = -1 with period 4 gives ((-1 % 4) + 4) % 4 =
    // 3.
    x = ((x % periodX) + periodX) % periodX;
    y = ((y % periodY) + periodY) % periodY;
    // The top 24 bits are divided by 2²⁴ − 1, so the result spans 0..1 inclusive.
    return float(Hash(x, y, seed) >> 8) / 16777215.0f;
}
// 6t⁵ − 15t⁴ + 10t³ goes from 0 to 1 with zero first and second derivatives at both ends, so cell
// borders show no creases.
float Quintic(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = Quintic(x - fx), ty = Quintic(y - fy);
    float a = Lattice(ix, iy, periodX, periodY, seed), b = Lattice(ix + 1, iy, periodX, periodY, seed);
    float c = Lattice(ix, iy + 1, periodX, periodY, seed), d = Lattice(ix + 1, iy + 1, periodX, periodY, seed);
    // Interpolates along x on the top pair (a, b) and the bottom pair (c, d), then blends the two
    // rows by ty.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, int periodX, int periodY, int octaves, uint32_t seed) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed offset, 101 apart. Doubling the coordinates and the
        // periods together keeps every octave repeating over the same span as octave 0.
        sum += amplitude * ValueNoise(x, y, periodX, periodY, seed + uint32_t(o) * 101u);
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        periodX *= 2;
        periodY *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1. For example, with 3 octaves the
    // total is 1 + 0.5 + 0.25 = 1.75.
    return sum / total;
}

// Reads a single row at y = 0.5 with a period of 2²⁰ cells, so the repeat lies far outside
// practical x.
float Fbm1(float x, int octaves, uint32_t seed) { return Fbm(x, 0.5f, 1 << 20, 1 << 20, octaves, seed); }

Canvas Glitch(const Canvas& picture, int variant, uint32_t seed) {
    int w = picture.width(), h = picture.height();
    Canvas out(w, h);
    // Variant is mixed into the seed, so variants 1 and 2 of the same picture get different
    // slices.
    Rng rng(seed * 7919u + uint32_t(variant));
    // Slices of rows displaced sideways.
    std::vector<int> rowShift(size_t(h), 0);
    int slices = variant == 1 ? 3 : 6;
    int reach = variant == 1 ? 4 : 9;
    for (int s = 0; s < slices; ++s) {
        // Slices may overlap, and a later slice overwrites the shift of an earlier one. Each slice
        // is at least 2 rows, and the loop below stops it at the bottom row.
        int start = int(rng.Range(0, float(h)));
        int length = 2 + int(rng.Range(0, float(std::max(3, h / 8))));
        int shift = int(rng.Range(float(-reach), float(reach + 1)));
        // Shift 0 is replaced so that every slice moves: by 2 for variant 1 and by 4 for variant
        // 2.
        if (shift == 0) shift = reach / 2;
        for (int y = start; y < std::min(h, start + length); ++y) rowShift[size_t(y)] = shift;
    }
    int split = variant == 1 ? 2 : -3;  // red goes one way, blue the other
    // Reads beyond the row's ends return black, so pixels shifted in from outside are dark.
    auto sample = [&](int x, int y) { return x < 0 || x >= w ? Rgb{} : picture.At(x, y); };
    for (int y = 0; y < h; ++y) {
        int s = rowShift[size_t(y)];
        for (int x = 0; x < w; ++x) {
            // Green comes from the shifted pixel, red from `split` pixels further left and blue
            // from `split` further right. With split 2, red appears 2 pixels right of green;
            // variant 2's −3 reverses the directions and widens the gap.
            Rgb p = sample(x - s, y);
            p.r = sample(x - s - split, y).r;
            p.b = sample(x - s + split, y).b;
            out.At(x, y) = p;
        }
    }
    // Shifted rows can carry light to the edges, so the outermost ring is blackened again.
    out.FillBorder(1, Rgb{});
    return out;
}

}  // namespace datagen
