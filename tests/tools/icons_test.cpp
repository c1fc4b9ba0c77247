// The program's icons: the opening's valley at sunrise, cut square and shrunk to each size by area averaging.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "e2e/show_data.h"

namespace {

// The square of flat2.png the icons show: 360 x 360 pixels from (142, 56).
constexpr int kLeft = 142, kTop = 56, kSide = 360;

// The mean of each colour over a square of a picture.
std::array<double, 3> MeanColour(const e2e::RgbImage& picture, int left, int top, int side) {
    std::array<double, 3> sum{};
    for (int y = top; y < top + side; ++y) {
        for (int x = left; x < left + side; ++x) {
            for (int c = 0; c < 3; ++c) sum[c] += picture.at(x, y)[c];
        }
    }
    for (double& s : sum) s /= double(side) * side;
    return sum;
}

e2e::RgbImage Icon(int size) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    return e2e::DecodePngFile(e2e::kDataDir + "/icons/hicolor/" + name + "/apps/morva.png");
}

// At 24 x 24 each icon pixel covers a whole 15 x 15 block of the square: it is that block's mean.
TEST(Icons, EachPixelIsTheMeanOfWhatItCovers) {
    e2e::RgbImage valley = e2e::ArchivePicture("flat2.png");
    e2e::RgbImage icon = Icon(24);
    ASSERT_EQ(icon.width, 24);
    ASSERT_EQ(icon.height, 24);
    constexpr int kBlock = kSide / 24;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            std::array<double, 3> mean = MeanColour(valley, kLeft + x * kBlock, kTop + y * kBlock, kBlock);
            for (int c = 0; c < 3; ++c) {
                // The generator averages before the picture's colours are rounded to bytes.
                EXPECT_NEAR(icon.at(x, y)[c], mean[c], 1.0) << "at " << x << "," << y;
            }
        }
    }
}

// Area averaging keeps the square's mean colour at every size: the desktop
// entry's and the web page's (192 and 512, the second larger than the square).
TEST(Icons, EverySizeKeepsTheSquaresColour) {
    std::array<double, 3> expected = MeanColour(e2e::ArchivePicture("flat2.png"), kLeft, kTop, kSide);
    for (int size : {16, 24, 32, 48, 64, 128, 256, 192, 512}) {
        e2e::RgbImage icon = Icon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        std::array<double, 3> mean = MeanColour(icon, 0, 0, size);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean[c], expected[c], 1.0) << size << " channel " << c;
    }
}

}  // namespace
