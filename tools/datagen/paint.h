// Painting helpers for the generated pictures: a float RGB canvas, coverage masks, shapes and value noise.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/archive_pack.h"
#include "datagen/maths.h"

namespace datagen {

// A colour with channels in 0..255 (values outside are clamped when encoded).
struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb Hex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb c, float k);
Rgb Add(Rgb a, Rgb b);
// The brighter of a and b, channel by channel.
Rgb Lighter(Rgb a, Rgb b);

// The palette of the show.
namespace palette {
inline const Rgb kIndigo = Hex(0x140C2E);
inline const Rgb kViolet = Hex(0x3A1F5C);
inline const Rgb kTeal = Hex(0x1FB5A8);
inline const Rgb kDeepTeal = Hex(0x0B4F57);
inline const Rgb kAmber = Hex(0xF2B33D);
inline const Rgb kWarmWhite = Hex(0xFFF4E0);
inline const Rgb kNearBlack = Hex(0x06040C);
}  // namespace palette

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// A single-channel coverage picture, values 0..1.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> a;
    Mask() = default;
    Mask(int w, int h) : width(w), height(h), a(size_t(w) * h, 0.0f) {}
    float At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : a[size_t(y) * width + x];
    }
    float& Ref(int x, int y) { return a[size_t(y) * width + x]; }
};

// Box blur of the given radius, repeated `passes` times (about a Gaussian).
Mask Blur(const Mask& mask, int radius, int passes);
// The mask moved by (dx, dy) inside a picture of the given size.
Mask Place(const Mask& mask, int width, int height, int dx, int dy);

// How a colour meets the canvas.
enum class Ink { kOver, kAdd };

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = {});
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
    const Rgb& At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Puts colour c with the given weight (0..1) on one pixel.
    void Put(int x, int y, Rgb c, float weight, Ink ink);
    // Calls fn(x, y) for every pixel centre, fn returns the weight of c there;
    // only the box [x0, x1) x [y0, y1) is visited (clipped to the canvas).
    void PaintBox(int x0, int y0, int x1, int y1, Rgb c, Ink ink, const std::function<float(float, float)>& weight);
    // A mask with its top-left corner at (x, y).
    void PaintMask(const Mask& mask, int x, int y, Rgb c, Ink ink, float strength = 1.0f);
    // A mask whose colour comes from fn(x, y) in canvas coordinates.
    void PaintMaskShaded(const Mask& mask, int x, int y, Ink ink, const std::function<Rgb(int, int)>& colour);

    // Anti-aliased shapes, centre and sizes in pixels (pixel centres at +0.5).
    void Disc(float cx, float cy, float radius, Rgb c, Ink ink, float strength = 1.0f);
    void Ring(float cx, float cy, float radius, float halfWidth, Rgb c, Ink ink, float strength = 1.0f);
    void Line(float x0, float y0, float x1, float y1, float halfWidth, Rgb c, Ink ink, float strength = 1.0f);
    // A soft glow: strength * exp(-(d / radius)^2).
    void Glow(float cx, float cy, float radius, Rgb c, float strength);
    void Rect(float x0, float y0, float x1, float y1, Rgb c, Ink ink, float strength = 1.0f);

    // Sets the outermost `border` rows and columns to c.
    void FillBorder(int border, Rgb c);
    // The member "name": this canvas encoded as PNG.
    toolkit::Member ToPng(const std::string& name) const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

// Value noise on an integer lattice that repeats every periodX x periodY
// cells, values 0..1, smooth (quintic) interpolation.
float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed);
// Sum of octaves of ValueNoise, each twice the frequency and half the
// amplitude; normalised to 0..1. Repeats at periodX x periodY of octave 0.
float Fbm(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);
// One-dimensional fractal noise, 0..1 (not periodic).
float Fbm1(float x, int octaves, uint32_t seed);

// Glitched variants of an additive (light on black) picture: variant 1 shifts
// the red and blue channels apart and displaces a few slices of rows;
// variant 2 displaces more slices, further. The outer border stays black.
Canvas Glitch(const Canvas& picture, int variant, uint32_t seed);

}  // namespace datagen
