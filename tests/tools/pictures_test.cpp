// The generated pictures: every member present, sizes that fit the timelines, the look rules the effects rely on,
// determinism.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "common/archive_pack.h"
#include "common/archive_read.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

Picture Decode(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
    p.width = int(image.width);
    p.height = int(image.height);
    return p;
}

// The pictures of the show's archive, decoded once.
const std::map<std::string, Picture>& Pictures() {
    static const std::map<std::string, Picture> pictures = [] {
        std::vector<uint8_t> archive = toolkit::ReadFile(std::string(MORVA_DATA_DIR) + "/morva.dat");
        std::map<std::string, Picture> out;
        for (const toolkit::ArchiveItem& item : toolkit::ReadArchiveDirectory(archive)) {
            if (item.name.size() < 4 || item.name.substr(item.name.size() - 4) != ".png") continue;
            std::vector<uint8_t> bytes(archive.begin() + item.offset, archive.begin() + item.offset + item.length);
            out[item.name] = Decode(bytes);
        }
        return out;
    }();
    return pictures;
}

const Picture& Get(const std::string& name) {
    static const Picture none;
    auto it = Pictures().find(name);
    return it == Pictures().end() ? none : it->second;
}

enum class Drawn { kFrame, kAdd, kDarken, kTexture };

struct Expect {
    std::string name;
    int width, height;  // exact for frames and textures, at most for the others
    Drawn drawn;
};

// The bounds follow from where the timelines put each picture: centres,
// jitter (5), drift (-7..10) and caption zoom (1.2) inside 640 x 480.
std::vector<Expect> Expected() {
    std::vector<Expect> e = {
        {"flat1.png", 640, 480, Drawn::kFrame},      {"flat2.png", 640, 480, Drawn::kFrame},
        {"tlo1.png", 640, 480, Drawn::kFrame},       {"gleb1.png", 640, 480, Drawn::kFrame},
        {"thanxtlo.png", 640, 480, Drawn::kFrame},   {"napis1.png", 640, 480, Drawn::kDarken},
        {"mo01sth.png", 640, 480, Drawn::kDarken},   {"short.png", 640, 480, Drawn::kAdd},
        {"code.png", 190, 140, Drawn::kAdd},         {"graphics.png", 190, 140, Drawn::kAdd},
        {"music.png", 190, 140, Drawn::kAdd},        {"thanx2.png", 290, 400, Drawn::kAdd},
        {"txtk.png", 256, 256, Drawn::kTexture},     {"txtl.png", 256, 256, Drawn::kTexture},
        {"texture6.png", 256, 256, Drawn::kTexture}, {"texture7.png", 256, 256, Drawn::kTexture},
    };
    for (const char* group : {"xywad", "xywap", "xywat"}) {
        for (int layer = 1; layer <= 3; ++layer) {
            e.push_back({group + std::to_string(layer) + ".png", 240, 240, Drawn::kAdd});
        }
    }
    for (int row = 1; row <= 4; ++row) {
        for (int variant = 1; variant <= 3; ++variant) {
            e.push_back({"xywy" + std::to_string(row) + std::to_string(variant) + ".png", 480, 46, Drawn::kAdd});
        }
    }
    for (const char* name : {"hungry.png", "hungry2.png", "hungry3.png"}) e.push_back({name, 580, 440, Drawn::kAdd});
    for (const char* name : {"full.png", "full2.png", "full3.png"}) e.push_back({name, 600, 440, Drawn::kAdd});
    return e;
}

TEST(Pictures, EveryPictureIsPresentAndFitsWhereItIsDrawn) {
    for (const Expect& e : Expected()) {
        const Picture& p = Get(e.name);
        ASSERT_GT(p.width, 0) << e.name << " missing or not a PNG";
        if (e.drawn == Drawn::kFrame || e.drawn == Drawn::kTexture) {
            EXPECT_EQ(p.width, e.width) << e.name;
            EXPECT_EQ(p.height, e.height) << e.name;
        } else {
            EXPECT_LE(p.width, e.width) << e.name;
            EXPECT_LE(p.height, e.height) << e.name;
        }
    }
    EXPECT_EQ(Pictures().size(), Expected().size()) << "unexpected extra pictures";
}

TEST(Pictures, SpritesFadeToTheirEdges) {
    // An added picture with a non-black edge, or a darkening one with a
    // non-white edge, would show its rectangle on the frame.
    for (const Expect& e : Expected()) {
        if (e.drawn != Drawn::kAdd && e.drawn != Drawn::kDarken) continue;
        const Picture& p = Get(e.name);
        int expected = e.drawn == Drawn::kAdd ? 0 : 255;
        // Edges that lie on the frame's own edge (full-width or full-height pictures, centred) are exempt.
        bool sides = p.width < 640, ends = p.height < 480;
        int worst = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                bool side = x == 0 || x == p.width - 1, end = y == 0 || y == p.height - 1;
                if (!(side && sides) && !(end && ends)) continue;
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p.At(x, y)[c] - expected));
            }
        }
        EXPECT_EQ(worst, 0) << e.name;
    }
}

// The step across the wrap seam (summed channel differences along the last
// and first column, or row) is no larger than the largest step between two
// neighbouring columns (rows) inside the picture: a seam would stand out.
void ExpectSeamless(const Picture& p, const std::string& name) {
    auto diff = [&](int x0, int y0, int x1, int y1) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(p.At(x0, y0)[c] - p.At(x1, y1)[c]);
        return d;
    };
    auto columnStep = [&](int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < p.height; ++y) sum += diff(x0, y, x1, y);
        return sum;
    };
    auto rowStep = [&](int y0, int y1) {
        double sum = 0;
        for (int x = 0; x < p.width; ++x) sum += diff(x, y0, x, y1);
        return sum;
    };
    double innerX = 0, innerY = 0;
    for (int x = 0; x + 1 < p.width; ++x) innerX = std::max(innerX, columnStep(x, x + 1));
    for (int y = 0; y + 1 < p.height; ++y) innerY = std::max(innerY, rowStep(y, y + 1));
    EXPECT_LE(columnStep(p.width - 1, 0), 1.1 * innerX) << name << ": seam between the last and first column";
    EXPECT_LE(rowStep(p.height - 1, 0), 1.1 * innerY) << name << ": seam between the last and first row";
}

TEST(Pictures, TexturesAndLiquidStoneTileWithoutSeams) {
    for (const char* name : {"txtk.png", "txtl.png", "texture6.png", "texture7.png", "tlo1.png"}) {
        ExpectSeamless(Get(name), name);
    }
}

// The 3D scene's light maps brighten only faces that look almost straight at the camera and
// take up to 164 from each channel elsewhere (208 on the morphing object), so its textures must be
// light: on average well above mid-grey, and even their darkest tenth (seams, grout, veins) light
// enough to stay visible on a face turned 30 degrees away (which loses about 75).
TEST(Pictures, SceneTexturesAreLightEnoughForTheLightMaps) {
    for (const char* name : {"txtk.png", "txtl.png", "texture6.png", "texture7.png"}) {
        const Picture& p = Get(name);
        ASSERT_FALSE(p.rgb.empty()) << name;
        std::vector<int> level;
        for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) level.push_back((p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2]) / 3);
        std::sort(level.begin(), level.end());
        double mean = 0;
        for (int v : level) mean += v;
        mean /= double(level.size());
        EXPECT_GT(mean, 160.0) << name;
        EXPECT_GT(level[level.size() / 10], 110) << name << ": the darkest tenth";
    }
}

TEST(Pictures, GlowMaskStartsWhiteAndLetsGoBeforeTheTitle) {
    // The glow adds 23 x blue (smoothed) minus the level: every blue of 12 or
    // more starts white, and 232 or less is gone at the last glow level, 5346.
    const Picture& p = Get("gleb1.png");
    ASSERT_EQ(p.width, 640);
    int lo = 255, hi = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            lo = std::min<int>(lo, p.At(x, y)[2]);
            hi = std::max<int>(hi, p.At(x, y)[2]);
        }
    }
    EXPECT_GE(lo * 23, 255);
    EXPECT_LE(hi * 23, 5346);
    EXPECT_GT(hi - lo, 150) << "the shape needs a wide range to emerge from the white";
    EXPECT_GT(p.At(320, 240 - 30)[2], p.At(10, 10)[2]) << "the word glows longer than the corners";
}

TEST(Pictures, SunriseIsNeverDarkerThanTheNightBeforeIt) {
    // Cross-faded lighten-only, then shown alone: a darker pixel would jump.
    const Picture& night = Get("flat1.png");
    const Picture& sunrise = Get("flat2.png");
    ASSERT_EQ(night.rgb.size(), sunrise.rgb.size());
    size_t darker = 0, brighter = 0;
    for (size_t i = 0; i < night.rgb.size(); ++i) {
        darker += sunrise.rgb[i] < night.rgb[i];
        brighter += sunrise.rgb[i] > night.rgb[i] + 30;
    }
    EXPECT_EQ(darker, 0u);
    EXPECT_GT(brighter, night.rgb.size() / 4) << "the sunrise shows over a good part of the frame";
}

TEST(Pictures, GeneratorIsDeterministic) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("morva-datagen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string command = std::string(MORVA_BUILD_DIR) + "/tools/morva-datagen " + dir.string();
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    bool same = toolkit::ReadFile((dir / "morva.dat").string()) ==
                toolkit::ReadFile(std::string(MORVA_DATA_DIR) + "/morva.dat");
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(same) << "a second run made different archive bytes";
}

}  // namespace
