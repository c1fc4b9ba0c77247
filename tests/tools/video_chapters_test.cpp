// The chapters of a video: where the parts begin, for the whole show and for clips, at several frame rates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/video_export.h"

namespace {

std::string Listed(const std::vector<render::Chapter>& chapters) {
    std::string text;
    for (const render::Chapter& c : chapters) text += c.title + "@" + std::to_string(c.frame) + " ";
    return text;
}

// The parts begin at ticks 2, 7147 and 11964 (0:00.02, 1:11.47, 1:59.64):
// at 100 frames a second on those frames, at others on the first frame that
// begins at or after them (71.47 s x 60 = 4288.2: frame 4289).
TEST(VideoChapters, PartsStartWhereThePlayersKeysJump) {
    struct Case {
        int64_t first, end;
        int32_t fps;
        const char* expected;
    } cases[] = {
        {0, 14882, 100, "Opening@0 Flight@7147 Thanks@11964 "},
        {0, 8929, 60, "Opening@0 Flight@4289 Thanks@7179 "},
        {0, 3721, 25, "Opening@0 Flight@1787 Thanks@2991 "},
        // Clips: the part playing at the first frame starts with the clip.
        {1750, 1825, 25, "Opening@1750 Flight@1787 "},
        {1787, 1825, 25, "Flight@1787 "},
        {1786, 1825, 25, "Opening@1786 Flight@1787 "},
        {2000, 2100, 25, "Flight@2000 "},
        {2000, 3000, 25, "Flight@2000 Thanks@2991 "},
        {1, 2, 100, "Opening@1 "},
        {7000, 7147, 100, "Opening@7000 "},
        {14000, 14882, 100, "Thanks@14000 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Listed(render::ChaptersOf(c.first, c.end, c.fps)), c.expected)
            << c.first << ".." << c.end << " at " << c.fps;
    }
}

TEST(VideoChapters, SizeNames) {
    EXPECT_EQ(render::SizeLinesByName("1080p"), 1080);
    EXPECT_EQ(render::SizeLinesByName("1440p"), 1440);
    EXPECT_EQ(render::SizeLinesByName("2160p"), 2160);
    for (const char* name : {"720p", "1080", "4k", "1080P", ""}) EXPECT_EQ(render::SizeLinesByName(name), 0) << name;
}

}  // namespace
