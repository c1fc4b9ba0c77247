// Light maps, the bump height field and the in-place slope conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine3d/lightmap.h"

namespace {

using raster::kLightPlaneWords;

struct LightParameters {
    int32_t red, green, blue, base, radius;
};

std::vector<Pixel> LightMapOf(const LightParameters& p) {
    std::vector<Pixel> map(raster::kLightMapBytes / 4, 0xA5A5A5A5);
    engine3d::BuildLightMap(p.red, p.green, p.blue, p.base, p.radius, map.data());
    return map;
}

// The add and subtract bytes of one light value v.
uint32_t AddByte(int32_t v) { return v >= 255 ? uint32_t(v - 255) & 0xFF : 0; }
uint32_t SubByte(int32_t v) { return v < 255 ? uint32_t(255 - v) & 0xFF : 0; }

TEST(BuildLightMap, ValuesAlongTheFalloff) {
    struct Case {
        LightParameters light;
        int32_t row, column;
        int32_t v;  // the light value of every channel there
    } cases[] = {
        {{470, 470, 470, 40, 20}, 128, 128, 510}, {{470, 470, 470, 40, 20}, 128, 148, 372},
        {{470, 470, 470, 40, 20}, 128, 167, 254}, {{470, 470, 470, 40, 20}, 0, 0, 91},
        {{470, 470, 470, 40, 20}, 148, 128, 372},  // rows fall off as columns do
        {{510, 510, 510, 0, 17}, 128, 128, 510},  {{510, 510, 510, 0, 17}, 128, 148, 330},
        {{510, 510, 510, 0, 17}, 0, 0, 47},       {{0, 0, 0, 255, 20}, 3, 250, 255},  // neutral everywhere
    };
    for (const Case& c : cases) {
        const std::vector<Pixel> map = LightMapOf(c.light);
        const uint32_t add = AddByte(c.v), sub = SubByte(c.v);
        const int32_t index = c.row * 256 + c.column;
        EXPECT_EQ(map[index], add | add << 8 | add << 16) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(map[kLightPlaneWords + index], sub | sub << 8 | sub << 16)
            << "row " << c.row << " column " << c.column;
    }
}

TEST(BuildLightMap, ChannelsTakeTheirOwnPeaks) {
    // At the centre v = peak + base: red 300 brightens by 45, green 200 darkens by 55, blue 100 by 155.
    const std::vector<Pixel> map = LightMapOf({300, 200, 100, 0, 20});
    EXPECT_EQ(map[128 * 256 + 128], 0x002D0000u);
    EXPECT_EQ(map[kLightPlaneWords + 128 * 256 + 128], 0x0000379Bu);
}

TEST(BuildLightMap, NeutralMapLeavesEveryWordZero) {
    const std::vector<Pixel> map = LightMapOf({0, 0, 0, 255, 20});
    for (size_t i = 0; i < map.size(); ++i) ASSERT_EQ(map[i], 0u) << "word " << i;
}

TEST(BuildLightMap, RadiusZeroIsAPointLight) {
    const std::vector<Pixel> map = LightMapOf({300, 300, 300, 100, 0});
    EXPECT_EQ(map[128 * 256 + 128], 0x00919191u);                     // 400: add 145
    EXPECT_EQ(map[kLightPlaneWords + 128 * 256 + 129], 0x009B9B9Bu);  // 100: subtract 155
}

std::vector<Pixel> BumpTexture() { return std::vector<Pixel>(raster::kBumpTextureBytes / 4, 0); }

TEST(BuildHeightField, HeightsOfTheShowsField) {
    std::vector<Pixel> texture = BumpTexture();
    engine3d::BuildHeightField(25.0, 25.0, texture.data());
    const uint16_t* words = raster::BumpSlopes(texture.data());
    struct Case {
        int32_t y, x, height;
    } cases[] = {{0, 0, 128}, {1, 1, 135}, {6, 6, 255}, {6, 19, 0}, {19, 19, 255}, {0, 200, 128}, {77, 0, 128}};
    for (const Case& c : cases) EXPECT_EQ(words[c.y * 256 + c.x] & 0xFF, c.height) << c.y << "," << c.x;

    int32_t largestStep = 0;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x + 1 < 256; ++x) {
            const int32_t step = std::abs((words[y * 256 + x + 1] & 0xFF) - (words[y * 256 + x] & 0xFF));
            largestStep = std::max(largestStep, step);
        }
    }
    EXPECT_LE(largestStep, 33);
}

TEST(BuildBumpMap, IsTheHeightFieldConvertedToSlopes) {
    std::vector<Pixel> texture = BumpTexture();
    for (size_t i = 0; i < raster::kTextureWords; ++i) texture[i] = Pixel(i * 2654435761u);
    const std::vector<Pixel> texels(texture.begin(), texture.begin() + raster::kTextureWords);
    std::vector<Pixel> expected = texture;
    engine3d::BuildHeightField(25.0, 25.0, expected.data());
    engine3d::HeightToSlopes(expected.data());

    engine3d::BuildBumpMap(25.0, 25.0, texture.data());
    EXPECT_EQ(texture, expected);
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), texture.begin())) << "texture half changed";

    // Row 0 is flat (height 128): dx = 0 but in the last column, which reads the converted
    // first word (low byte 0) and gets dx = -128; dy is the row 1 height minus 128.
    std::vector<Pixel> heights = BumpTexture();
    engine3d::BuildHeightField(25.0, 25.0, heights.data());
    const uint16_t* h = raster::BumpSlopes(heights.data());
    const uint16_t* slopes = raster::BumpSlopes(texture.data());
    for (int32_t x = 0; x < 256; ++x) {
        const int32_t dx = x == 255 ? -128 : 0;
        const int32_t dy = (h[256 + x] & 0xFF) - 128;
        EXPECT_EQ(slopes[x], uint16_t(dy * 256 + dx)) << "column " << x;
    }
}

TEST(HeightToSlopes, SlopeWordsAndTheInPlaceWrap) {
    std::vector<Pixel> texture = BumpTexture();
    uint16_t* words = raster::BumpSlopes(texture.data());
    for (size_t i = 0; i < raster::kTextureWords; ++i) words[i] = 0xAB07;  // height 7, high byte ignored
    words[10 * 256 + 10] = 8;                                              // neighbours 1 lower
    words[20 * 256 + 20] = 9;                                              // 2 above its right neighbour ...
    words[21 * 256 + 20] = 40;                                             // ... and 31 below its lower one
    engine3d::HeightToSlopes(texture.data());
    struct Case {
        int32_t y, x;
        uint16_t word;
    } cases[] = {
        {0, 0, 0x0000},     {10, 10, 0xFEFF},  // dy = -1, dx = -1 with the borrow
        {10, 9, 0x0001},                       // right neighbour 8: dx = 1, dy = 0
        {9, 10, 0x0100},                       // lower neighbour 8: dy = 1
        {20, 20, 0x1EFE},                      // dy = 31, dx = -2
        {21, 20, 0xDEDF},                      // from 40 down to 7 both ways: dy = -33, dx = -33
        {5, 255, 0xFFF9},                      // reads the converted (5, 0), low byte 0: dx = -7
        {255, 3, 0xF900},                      // reads the converted (0, 3), low byte 0: dy = -7
        {255, 255, 0xF1F9},                    // converted (255, 0) has low byte 0, converted (0, 255) 0xF9
    };
    for (const Case& c : cases) EXPECT_EQ(words[c.y * 256 + c.x], c.word) << c.y << "," << c.x;
}

}  // namespace
