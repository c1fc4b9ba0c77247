// Show frames as 4:2:0 video pictures, pixel by pixel: the plain rules the fast conversion must match.
#include <cmath>

#include "fx/yuv420.h"

namespace fx {

namespace {

// Saturates to 0..255, the clamp the rules apply after each shift.
uint8_t Clamped(int32_t value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

// The shifts of the rules round toward minus infinity, as C++20's shift of a signed number does.
int32_t FloorShift(int64_t value, int shift) { return int32_t(value >> shift); }

}  // namespace

// The luma weights are Kr, 1 - Kr - Kb and Kb scaled by 219/255 in 16-bit fixed point. For BT.601,
// lumaScale is about 56283.86, which gives yR 16829, yB 6416 and yG 56284 - 16829 - 6416 = 33039.
ColourWeights WeightsFor(double kr, double kb) {
    const double lumaScale = 219.0 / 255.0 * 65536;
    const double chromaScale = 0.5 * 224.0 / 255.0 * 65536;
    ColourWeights w{};
    w.yR = int32_t(std::lround(kr * lumaScale));
    w.yB = int32_t(std::lround(kb * lumaScale));
    // Green takes the remainder so the three weights add up exactly. White then gives (56284 x 255
    // + 16.5 x 2^16) >> 16 = 235.
    w.yG = int32_t(std::lround(lumaScale)) - w.yR - w.yB;
    w.cbB = int32_t(std::lround(chromaScale));
    // The chroma weights are the matrix's Cb and Cr rows times chromaScale. The 2^18 shift divides
    // the four-pixel sums by 4 more than luma's 2^16 does.
    w.cbR = -int32_t(std::lround(chromaScale * kr / (1 - kb)));
    // Green closes each row to 0, so a grey's terms cancel and it lands on the 128.5 offset, which
    // is 128 after the shift.
    w.cbG = -w.cbB - w.cbR;
    w.crR = int32_t(std::lround(chromaScale));
    w.crB = -int32_t(std::lround(chromaScale * kb / (1 - kr)));
    w.crG = -w.crR - w.crB;
    return w;
}

const ColourWeights& Bt601Weights() {
    // Computed once, on the first call.
    static const ColourWeights weights = WeightsFor(0.299, 0.114);
    return weights;
}

const ColourWeights& Bt709Weights() {
    static const ColourWeights weights = WeightsFor(0.2126, 0.0722);
    return weights;
}

void FrameToYuv420Reference(const Pixel* frame, int32_t width, int32_t height, const Placement& placement,
                            const ColourWeights& w, const Yuv420Picture& picture) {
    const int32_t k = placement.factor;
    // The picture's pixel at (x, y): the frame's pixel it enlarges, or black.
    auto at = [&](int32_t x, int32_t y) -> Pixel {
        int32_t fx = x - placement.left, fy = y - placement.top;
        // Outside the enlarged frame the pixel is 0, black, so the border gets Y 16 and Cb = Cr =
        // 128 from the same formulas.
        if (fx < 0 || fy < 0 || fx >= width * k || fy >= height * k) return 0;
        // Integer division maps each k x k block of picture pixels to one frame pixel.
        return frame[(fy / k) * width + fx / k];
    };
    auto red = [](Pixel p) { return int64_t((p >> 16) & 255); };
    auto green = [](Pixel p) { return int64_t((p >> 8) & 255); };
    auto blue = [](Pixel p) { return int64_t(p & 255); };

    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            Pixel p = at(x, y);
            int64_t sum = w.yR * red(p) + w.yG * green(p) + w.yB * blue(p) + (16 << 16) + (1 << 15);
            picture.y[size_t(y) * picture.width + x] = Clamped(FloorShift(sum, 16));
        }
    }
    const int32_t chromaWidth = picture.width / 2;
    for (int32_t cy = 0; cy < picture.height / 2; ++cy) {
        for (int32_t cx = 0; cx < chromaWidth; ++cx) {
            int64_t r = 0, g = 0, b = 0;
            for (int32_t dy = 0; dy < 2; ++dy) {
                for (int32_t dx = 0; dx < 2; ++dx) {
                    Pixel p = at(2 * cx + dx, 2 * cy + dy);
                    r += red(p);
                    g += green(p);
                    b += blue(p);
                }
            }
            constexpr int64_t kOffset = (int64_t(128) << 18) + (1 << 17);
            size_t i = size_t(cy) * chromaWidth + cx;
            picture.cb[i] = Clamped(FloorShift(w.cbR * r + w.cbG * g + w.cbB * b + kOffset, 18));
            picture.cr[i] = Clamped(FloorShift(w.crR * r + w.crG * g + w.crB * b + kOffset, 18));
        }
    }
}

}  // namespace fx
