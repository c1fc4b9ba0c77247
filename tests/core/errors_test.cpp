// The ErrorCode message table.
#include <gtest/gtest.h>

#include "core/errors.h"

namespace {

TEST(ErrorMessage, TableOfCodes) {
    struct Case {
        int32_t code;
        const char* expected;
    } cases[] = {
        {0, ""},
        {1, "Not enough memory.\n"},
        {2, "I/O error. (flat1.png)\n"},
        {5, "VESA 2.0 required.\n"},
        {6, "Internal memory allocation error.\n"},
        {8, "MMX not detected.\n"},
        {9, "Unknown error.\n"},
        {-1, "Unknown error.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ErrorMessage(c.code, "flat1.png"), c.expected) << "code " << c.code;
    }
}

}  // namespace
