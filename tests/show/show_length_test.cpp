// The show's length where the browser tests and the page benchmark read it: the same as the show's own.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "show/show_time.h"
#include "support/subprocess.h"

namespace {

TEST(ShowLength, BrowserTestsHoldTheShowsOwn) {
    std::string harness = testsupport::ReadText(MORVA_SOURCE_DIR "/tests/web/harness.cjs");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(harness, found, std::regex("const SHOW_TICKS = (\\d+);")));
    EXPECT_EQ(std::stoi(found[1]), show::kShowLengthTicks);
}

}  // namespace
