// The program's icon: the sun rising in the opening's valley, cut square and scaled to each icon size.
#include <algorithm>
#include <cmath>

#include "common/png_write.h"
#include "datagen/generators.h"
#include "datagen/pictures.h"

namespace datagen {

namespace {

// The square of the 640 x 480 valley the icon shows: the sun in its dip and the ridges around it.
constexpr int kCropLeft = 142;
constexpr int kCropTop = 56;
constexpr int kCropSize = 360;

// How much of source pixel s (of `from` pixels) falls in target pixel t (of `to`), as a share of t.
float Coverage(int s, int t, int from, int to) {
    float scale = float(from) / float(to);
    float start = std::max(float(s), t * scale), end = std::min(float(s + 1), (t + 1) * scale);
    return std::max(0.0f, end - start) / scale;
}

// A colour as the picture's PNG holds it: each channel within 0..255.
Rgb Shown(Rgb c) {
    return {std::clamp(c.r, 0.0f, 255.0f), std::clamp(c.g, 0.0f, 255.0f), std::clamp(c.b, 0.0f, 255.0f)};
}

// The area average of the crop at size x size pixels: every source pixel
// counts by the share of it each icon pixel covers.
toolkit::RgbPicture Shrink(const Canvas& picture, int size) {
    toolkit::RgbPicture icon{size, size, std::vector<uint8_t>(size_t(size) * size * 3)};
    float scale = float(kCropSize) / float(size);
    for (int ty = 0; ty < size; ++ty) {
        for (int tx = 0; tx < size; ++tx) {
            Rgb sum;
            int y0 = int(ty * scale), y1 = std::min(kCropSize, int(std::ceil((ty + 1) * scale)));
            int x0 = int(tx * scale), x1 = std::min(kCropSize, int(std::ceil((tx + 1) * scale)));
            for (int sy = y0; sy < y1; ++sy) {
                float wy = Coverage(sy, ty, kCropSize, size);
                for (int sx = x0; sx < x1; ++sx) {
                    float w = wy * Coverage(sx, tx, kCropSize, size);
                    sum = Add(sum, Scale(Shown(picture.At(kCropLeft + sx, kCropTop + sy)), w));
                }
            }
            uint8_t* out = &icon.rgb[(size_t(ty) * size + tx) * 3];
            for (float channel : {sum.r, sum.g, sum.b}) *out++ = uint8_t(std::clamp(std::lround(channel), 0L, 255L));
        }
    }
    return icon;
}

}  // namespace

std::vector<uint8_t> MakeIcon(int size) { return toolkit::EncodePng(Shrink(SunriseValley(), size)); }

}  // namespace datagen
