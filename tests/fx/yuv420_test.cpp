// Frames as 4:2:0 pictures: the colours of both matrices, the black around an enlarged frame, and the fast conversion
// at each SIMD level against the plain rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fx/yuv420.h"
#include "support/simd_levels.h"

namespace {

class Yuv420Test : public testsupport::AtSimdLevel {};

// A picture with its own planes.
struct Planes {
    std::vector<uint8_t> bytes;
    fx::Yuv420Picture picture;

    Planes(int32_t width, int32_t height) : bytes(size_t(width) * height * 3 / 2, 0xEE) {
        picture.y = bytes.data();
        picture.cb = picture.y + size_t(width) * height;
        picture.cr = picture.cb + size_t(width) * height / 4;
        picture.width = width;
        picture.height = height;
    }
    uint8_t Y(int32_t x, int32_t y) const { return picture.y[size_t(y) * picture.width + x]; }
    uint8_t Cb(int32_t cx, int32_t cy) const { return picture.cb[size_t(cy) * picture.width / 2 + cx]; }
    uint8_t Cr(int32_t cx, int32_t cy) const { return picture.cr[size_t(cy) * picture.width / 2 + cx]; }
};

// Converts with the fast kernel or the reference.
void Convert(bool fast, const std::vector<Pixel>& frame, int32_t width, int32_t height, const fx::Placement& placement,
             const fx::ColourWeights& weights, const Planes& planes) {
    if (fast) {
        std::vector<Pixel> scratch(size_t(fx::Yuv420ScratchPixels(width, placement.factor)));
        fx::FrameToYuv420(frame.data(), width, height, placement, weights, planes.picture, scratch.data());
    } else {
        fx::FrameToYuv420Reference(frame.data(), width, height, placement, weights, planes.picture);
    }
}

// The studio-range values of the primaries, white, black and grey, as the
// standards' tables give them; the spare byte changes nothing.
TEST_P(Yuv420Test, ColoursOfBothMatrices) {
    struct Colour {
        Pixel pixel;
        uint8_t bt601[3];
        uint8_t bt709[3];
    } colours[] = {
        {0x00000000, {16, 128, 128}, {16, 128, 128}}, {0xFFFFFFFF, {235, 128, 128}, {235, 128, 128}},
        {0x00FF0000, {81, 90, 240}, {63, 102, 240}},  {0x0000FF00, {145, 54, 34}, {173, 42, 26}},
        {0x000000FF, {41, 240, 110}, {32, 240, 118}}, {0x80808080, {126, 128, 128}, {126, 128, 128}},
    };
    for (bool fast : {true, false}) {
        for (const Colour& c : colours) {
            for (int matrix = 0; matrix < 2; ++matrix) {
                const fx::ColourWeights& weights = matrix == 0 ? fx::Bt601Weights() : fx::Bt709Weights();
                const uint8_t* expected = matrix == 0 ? c.bt601 : c.bt709;
                Planes planes(4, 2);
                Convert(fast, std::vector<Pixel>(8, c.pixel), 4, 2, {}, weights, planes);
                SCOPED_TRACE(std::string(fast ? "fast" : "reference") + " matrix " + (matrix == 0 ? "601" : "709") +
                             " pixel " + std::to_string(c.pixel));
                for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(planes.Y(x, 1), expected[0]);
                EXPECT_EQ(planes.Cb(1, 0), expected[1]);
                EXPECT_EQ(planes.Cr(1, 0), expected[2]);
            }
        }
    }
}

// A 2 x 2 frame enlarged 3 times at (2, 2) in a 10 x 8 picture: black
// around it, each frame pixel a 3 x 3 square, and chroma samples that
// straddle two frame pixels get their average.
TEST_P(Yuv420Test, EnlargedFrameSitsOnBlack) {
    const std::vector<Pixel> frame = {0x00FFFFFF, 0x00000000, 0x00000000, 0x00FFFFFF};
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "reference");
        Planes planes(10, 8);
        Convert(fast, frame, 2, 2, {3, 2, 2}, fx::Bt601Weights(), planes);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                bool inside = x >= 2 && x < 8 && y >= 2 && y < 8;
                bool white = inside && ((x - 2) / 3 == (y - 2) / 3);
                EXPECT_EQ(planes.Y(x, y), white ? 235 : 16) << x << "," << y;
            }
        }
        for (int32_t cy = 0; cy < 4; ++cy) {
            for (int32_t cx = 0; cx < 5; ++cx) {
                EXPECT_EQ(planes.Cb(cx, cy), 128) << cx << "," << cy;
                EXPECT_EQ(planes.Cr(cx, cy), 128) << cx << "," << cy;
            }
        }
    }
    // Pure red beside black: a chroma sample over one red column and one black column is half as red.
    for (bool fast : {true, false}) {
        Planes planes(6, 6);
        Convert(fast, {0x00FF0000, 0x00000000, 0x00FF0000, 0x00000000}, 2, 2, {3, 0, 0}, fx::Bt601Weights(), planes);
        EXPECT_EQ(planes.Cr(0, 0), 240) << fast;
        EXPECT_EQ(planes.Cr(1, 0), 184) << fast;  // 128 + 112 / 2
        EXPECT_EQ(planes.Cr(2, 0), 128) << fast;
    }
}

// Random frames (the spare byte random too) in the placements the video
// sizes use, and small ones whose rows end inside a vector, for both matrices.
TEST_P(Yuv420Test, FastMatchesReference) {
    struct Case {
        int32_t width, height;
        fx::Placement placement;
        int32_t pictureWidth, pictureHeight;
    } cases[] = {
        {640, 480, {1, 0, 0}, 640, 480},
        {640, 480, {2, 320, 60}, 1920, 1080},
        {640, 480, {3, 320, 0}, 2560, 1440},
        {640, 480, {4, 640, 120}, 3840, 2160},
        {10, 6, {1, 2, 4}, 16, 12},
        {14, 4, {3, 6, 2}, 50, 16},
        {6, 2, {2, 0, 0}, 12, 4},
    };
    std::mt19937 random(20261213);
    for (const Case& c : cases) {
        std::vector<Pixel> frame(size_t(c.width) * c.height);
        for (Pixel& p : frame) p = random();
        // Some runs of the extremes, where the sums are largest and smallest.
        for (size_t i = 0; i < frame.size() / 8; ++i) frame[random() % frame.size()] = random() % 2 ? 0xFFFFFFFF : 0;
        for (int matrix = 0; matrix < 2; ++matrix) {
            const fx::ColourWeights& weights = matrix == 0 ? fx::Bt601Weights() : fx::Bt709Weights();
            Planes fast(c.pictureWidth, c.pictureHeight), reference(c.pictureWidth, c.pictureHeight);
            Convert(true, frame, c.width, c.height, c.placement, weights, fast);
            Convert(false, frame, c.width, c.height, c.placement, weights, reference);
            ASSERT_TRUE(fast.bytes == reference.bytes)
                << c.width << "x" << c.height << " factor " << c.placement.factor << " in " << c.pictureWidth << "x"
                << c.pictureHeight << " matrix " << matrix;
        }
    }
}

TEST(Yuv420Weights, RowsAddUpSoThatGreysHaveNoColour) {
    for (const fx::ColourWeights* w : {&fx::Bt601Weights(), &fx::Bt709Weights()}) {
        EXPECT_EQ(w->cbR + w->cbG + w->cbB, 0);
        EXPECT_EQ(w->crR + w->crG + w->crB, 0);
        EXPECT_EQ(w->yR + w->yG + w->yB, 56284);  // 219 / 255 x 65536
    }
}

MORVA_AT_EACH_SIMD_LEVEL(Yuv420Test);

}  // namespace
