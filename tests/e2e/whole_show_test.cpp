// The whole show on the built data, rendered once at 100 frames a second: the parts' order and lengths, and frames
// checked against their timelines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "e2e/show_data.h"
#include "parts/timeline.h"
#include "support/subprocess.h"

namespace {

using e2e::RgbImage;

// At 100 frames a second every frame sees one tick more. Part 0 takes frames
// 0 and 1; each demo part's first call (which resets its timeline to 0 and
// draws nothing) then comes one frame after the previous part's last, and
// its tick t is drawn t frames later. A part's last frame is the one that
// sees its length passed (tick length + 1).
constexpr int kPartLengths[4] = {0, parts::kOpeningLength, parts::kMorphSceneLength, parts::kThanksLength};

int64_t FirstFrame(int part) {
    int64_t frame = 2;
    for (int p = 1; p < part; ++p) frame += kPartLengths[p] + 2;
    return frame;
}

// The frame drawn at tick t of a demo part (t = 0: its first call).
int64_t FrameAt(int part, int tick) { return FirstFrame(part) + tick; }

struct ShowRun {
    testsupport::ChildResult result;
    std::vector<e2e::LogRow> log;
    std::string framesDir;
};

// Byte-wise rules of the frame effects, at a level L of 0..32767.
int Scaled(int byte, int level) { return byte * level >> 15; }

RgbImage Apply(const RgbImage& a, const std::function<int(int)>& rule) {
    RgbImage out = a;
    for (uint8_t& byte : out.rgb) byte = uint8_t(rule(byte));
    return out;
}

// Pixels where two frames differ in any channel, as a share of the frame.
double ShareDiffering(const RgbImage& a, const RgbImage& b, int tolerance) {
    size_t differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return double(differing) / double(a.rgb.size() / 3);
}

bool AllChannelsIn(const RgbImage& image, int low, int high) {
    return std::all_of(image.rgb.begin(), image.rgb.end(), [&](uint8_t b) { return b >= low && b <= high; });
}

struct Frame {
    int part;
    int tick;
};
// Every frame that a check below looks at; only these are written as PNG.
constexpr Frame kCheckedFrames[] = {
    {1, 0},   {1, 256}, {1, 463}, {1, 600},  {1, 7000}, {2, 1},    {2, 300},  {2, 454},
    {2, 455}, {2, 479}, {2, 480}, {2, 4800}, {3, 500},  {3, 2800}, {3, 2911},
};

ShowRun RenderWholeShow(const testsupport::TempFolder& folder) {
    ShowRun run;
    run.framesDir = folder / "frames";
    std::string ranges;
    for (const Frame& f : kCheckedFrames) {
        std::string frame = std::to_string(FrameAt(f.part, f.tick));
        ranges += (ranges.empty() ? "" : ",") + frame + ":" + frame;
    }
    run.result = testsupport::RunProgram({e2e::kRender, "--fps", "100", "--quiet", "--log", folder / "log.csv",
                                          "--frames", run.framesDir, "--range", ranges},
                                         e2e::kDataDir);
    run.log = e2e::ReadRenderLog(folder / "log.csv");
    return run;
}

const ShowRun* run_ = nullptr;

RgbImage FrameImage(int part, int tick) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(FrameAt(part, tick)));
    return e2e::DecodePngFile(run_->framesDir + name);
}

void CheckEnd() {
    EXPECT_EQ(run_->result.status, 0) << run_->result.err;
    EXPECT_EQ(run_->result.out, e2e::ExitText());
    EXPECT_EQ(run_->result.err, "");
}

// Each demo part: its first call sees the tick left over plus one (2), then
// ticks 1 up to its length + 1, when it hands over; part 4 ends the show.
void CheckLog() {
    const std::vector<e2e::LogRow>& log = run_->log;
    std::map<int, std::vector<int>> ticksOfPart;
    for (size_t i = 0; i < log.size(); ++i) {
        ASSERT_EQ(log[i].frame, int64_t(i));
        if (i > 0) {
            ASSERT_GE(log[i].part, log[i - 1].part) << "frame " << i;
        }
        ticksOfPart[log[i].part].push_back(log[i].tick);
    }
    EXPECT_EQ(ticksOfPart[0], (std::vector<int>{0, 1}));
    for (int part = 1; part <= 3; ++part) {
        std::vector<int> expected{2};
        for (int tick = 1; tick <= kPartLengths[part] + 1; ++tick) expected.push_back(tick);
        EXPECT_EQ(ticksOfPart[part], expected) << "part " << part;
        EXPECT_EQ(log[FirstFrame(part)].part, part);
    }
    EXPECT_EQ(ticksOfPart[4], (std::vector<int>{2}));
    EXPECT_EQ(log.size(), size_t(FirstFrame(4) + 1));
}

// Part 1 draws its pictures with the whole-frame effects, so these frames
// follow from the pictures alone, byte for byte.
void CheckOpening() {
    RgbImage flat1 = e2e::ArchivePicture("flat1.png");
    RgbImage flat2 = e2e::ArchivePicture("flat2.png");
    ASSERT_EQ(flat1.width, 640);
    ASSERT_EQ(flat2.height, 480);

    RgbImage black = Apply(flat1, [](int) { return 0; });
    RgbImage fullLevel = Apply(flat1, [](int s) { return Scaled(s, 32767); });
    RgbImage crossFade = flat1;  // lighten-only cross-fade at 512 x 63
    for (size_t i = 0; i < crossFade.rgb.size(); ++i) {
        int a = flat1.rgb[i], b = flat2.rgb[i];
        crossFade.rgb[i] = uint8_t(a + Scaled(std::max(b - a, 0), 512 * 63));
    }
    RgbImage white = Apply(flat2, [](int s) { return s + Scaled(255 - s, 32767); });

    struct Case {
        int tick;
        const RgbImage* expected;
        const char* what;
    } cases[] = {
        {0, &black, "first call: nothing drawn yet"},
        {256, &fullLevel, "first picture at level 32767"},
        {463, &crossFade, "cross-fade to the second picture at level 32256"},
        {600, &white, "second picture faded to white"},
    };
    for (const Case& c : cases) {
        RgbImage frame = FrameImage(1, c.tick);
        EXPECT_EQ(frame.rgb == c.expected->rgb, true)
            << "tick " << c.tick << ": " << c.what << "; " << ShareDiffering(frame, *c.expected, 0) * 100
            << "% of pixels differ";
    }
    // The closing fade to white over the rippling background.
    EXPECT_TRUE(AllChannelsIn(FrameImage(1, 7000), 254, 255));
}

void CheckScene() {
    // Out of white: at tick 1 the fade leaves at most 2 below white.
    EXPECT_TRUE(AllChannelsIn(FrameImage(2, 1), 253, 255));
    RgbImage plain = FrameImage(2, 300);
    EXPECT_GT(ShareDiffering(plain, Apply(plain, [](int) { return 0; }), 8), 0.02) << "the scene shows";

    // The flash: the negative of the frame with a picture added. Camera and
    // morph move one step a tick, so the neighbours before and after serve
    // as the plain frame, away from the picture and the moving edges.
    for (auto [flashTick, plainTick] : {std::pair{455, 454}, {479, 480}}) {
        RgbImage flash = FrameImage(2, flashTick);
        RgbImage neighbour = FrameImage(2, plainTick);
        RgbImage negative = Apply(flash, [](int s) { return 255 - s; });
        double negativeDiffers = ShareDiffering(negative, neighbour, 24);
        double flashDiffers = ShareDiffering(flash, neighbour, 24);
        EXPECT_LT(negativeDiffers, 0.35) << "tick " << flashTick;
        EXPECT_GT(flashDiffers, 0.8) << "tick " << flashTick;
    }
    EXPECT_TRUE(AllChannelsIn(FrameImage(2, 4800), 0, 0)) << "faded to black";
}

// Part 3 lays its background at a quarter of its brightness; away from the
// sprites (their largest variant, shaken by up to 5 pixels) it shows as is.
void CheckThanks() {
    RgbImage background = Apply(e2e::ArchivePicture("thanxtlo.png"), [](int s) { return s >> 2; });
    ASSERT_EQ(background.width, 640);
    RgbImage frame = FrameImage(3, 500);
    std::vector<bool> sprite(640 * 480, false);
    auto cover = [&](const std::vector<std::string>& variants, int centreX, int centreY) {
        for (const std::string& name : variants) {
            RgbImage picture = e2e::ArchivePicture(name);
            int left = centreX - picture.width / 2 - 5, top = centreY - picture.height / 2 - 5;
            for (int y = std::max(top, 0); y < std::min(top + picture.height + 10, 480); ++y) {
                for (int x = std::max(left, 0); x < std::min(left + picture.width + 10, 640); ++x) {
                    sprite[size_t(y) * 640 + x] = true;
                }
            }
        }
    };
    for (int row = 1; row <= 4; ++row) {
        std::string base = "xywy" + std::to_string(row);
        cover({base + "1.png", base + "2.png", base + "3.png"}, 380, 200 + 50 * row);
    }
    cover({"thanx2.png"}, 150, 210);
    size_t outside = 0, outsideDiffering = 0, insideDiffering = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool same = std::equal(frame.at(x, y), frame.at(x, y) + 3, background.at(x, y));
            if (sprite[size_t(y) * 640 + x]) {
                insideDiffering += !same;
            } else {
                ++outside;
                outsideDiffering += !same;
            }
        }
    }
    EXPECT_GT(outside, 640u * 480u / 4);
    EXPECT_EQ(outsideDiffering, 0u);
    EXPECT_GT(insideDiffering, 1000u) << "the sprites show";

    EXPECT_TRUE(AllChannelsIn(FrameImage(3, 2800), 0, 0)) << "faded to black";
    EXPECT_TRUE(AllChannelsIn(FrameImage(3, 2911), 0, 0)) << "the show's last frame";
}

// One run of the whole show (it takes a while), then each part's checks.
TEST(WholeShow, RunsThePartsByTheirTimelines) {
    testsupport::TempFolder folder;
    ShowRun run = RenderWholeShow(folder);
    run_ = &run;
    struct Check {
        const char* what;
        void (*check)();
    } checks[] = {{"the end", CheckEnd},
                  {"the log", CheckLog},
                  {"the opening", CheckOpening},
                  {"the 3D scene", CheckScene},
                  {"the thanks pictures", CheckThanks}};
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        c.check();
    }
    run_ = nullptr;
}

}  // namespace
