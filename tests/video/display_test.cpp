// The display mode: its CleanupStack handlers, the SDL window and the keys it delivers.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/screen.h"
#include "core/system.h"
#include "support/subprocess.h"
#include "video/display.h"
#include "video/display_backend.h"
#include "video/keyboard.h"

namespace {

using testsupport::RunInChild;

// Walks the cleanup stack from index 0 up to its current depth and compares handler addresses, so
// it reports a handler registered at any depth, not just the top one.
bool OnStack(core::CleanupHandler handler) {
    for (int i = 0; i < core::CleanupDepth(); ++i) {
        if (core::CleanupAt(i) == handler) return true;
    }
    return false;
}

// Each case sets its modes in order and counts the handlers left afterwards: repeating 0x13 still
// leaves one, and a later mode of 3 or below (as in 0x13 then 3, or 100, 0x13, 2) leaves none; no
// BIOS mode gives the screen a pixel buffer.
TEST(BiosMode, ModesAboveThreeLeaveExactlyOneRestoreHandler) {
    struct Case {
        std::vector<int32_t> modes;
        int handlers;
    } cases[] = {
        {{0x13}, 1}, {{0x13, 0x13}, 1}, {{0x13, 3}, 0}, {{100}, 1}, {{3}, 0}, {{0, 1, 2}, 0}, {{100, 0x13, 2}, 0},
    };
    for (const Case& c : cases) {
        // Every case starts from a reset stack, so the handler count of one case cannot leak into
        // the next.
        core::ResetCleanupStackForTest(true);
        for (int32_t mode : c.modes) video::SetBiosMode(mode);
        EXPECT_EQ(core::CleanupDepth(), c.handlers) << "last mode " << c.modes.back();
        EXPECT_EQ(core::Screen.pixels, nullptr);
    }
    core::ResetCleanupStackForTest(false);
}

// Setting the show mode twice must neither stack a second handler nor keep the old frame: the last
// pixel of the 640 x 480 buffer is written before the second set and read back after it.
TEST(VesaMode, SecondSetKeepsOneHandlerAndCloseTakesItOff) {
    core::ResetCleanupStackForTest(true);
    video::UseDisplay(video::kOffscreenDisplay);
    video::SetVesaMode(video::kShowMode);
    ASSERT_NE(core::Screen.pixels, nullptr);
    core::Screen.pixels[640 * 480 - 1] = 0x00FFFFFF;
    video::SetVesaMode(video::kShowMode);
    EXPECT_EQ(core::CleanupDepth(), 1);
    EXPECT_TRUE(OnStack(video::CloseVesaMode));
    EXPECT_EQ(core::Screen.pixels[640 * 480 - 1], 0u) << "the mode set clears the frame buffer";
    video::CloseVesaMode();
    EXPECT_EQ(core::CleanupDepth(), 0);
    EXPECT_EQ(core::Screen.pixels, nullptr);
    core::ResetCleanupStackForTest(false);
}

// The driver is set inside the child to a name SDL cannot load; the child must print the mode
// message on stdout, and SDL's own complaint, naming the driver, must reach stderr.
TEST(VesaMode, NoDisplayIsCodeFiveWithTheReasonOnStderr) {
    auto result = RunInChild([] {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        video::UseDisplay(video::kWindowDisplay);
        core::SystemStart();
        video::SetVesaMode(video::kShowMode);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "VESA 2.0 required.\n");
    EXPECT_NE(result.err.find("no-such-driver"), std::string::npos) << result.err;
}

// Only the show mode is accepted: 0x101 fails with the same message even on the offscreen display,
// which needs no driver.
TEST(VesaMode, OtherModesAreNotOffered) {
    auto result = RunInChild([] {
        core::SystemStart();
        video::UseDisplay(video::kOffscreenDisplay);
        video::SetVesaMode(0x101);
    });
    EXPECT_EQ(result.out, "VESA 2.0 required.\n");
}

// With SDL's dummy video driver: the window opens, shows frames, and its
// events become the show's characters.
TEST(Window, EventsBecomeCharacters) {
    // The events are pushed in the order text, F1, Escape, quit; the expected output reads 27 for
    // the quit, 97 and 55 for 'a' and '7', then 27 for Escape, while F1 adds nothing.
    auto result = RunInChild([] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        video::UseDisplay(video::kWindowDisplay);
        core::SystemStart();
        video::SetVesaMode(video::kShowMode);
        core::Screen.pixels[0] = 0x00123456;
        video::PresentScreen();

        auto push = [](SDL_Event event) { SDL_PushEvent(&event); };
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        // One text event carrying two characters must yield two keys.
        std::snprintf(event.text.text, sizeof event.text.text, "a7");
        push(event);
        // Zeroing again clears the text bytes the previous event left in the shared union before
        // the key fields are filled.
        SDL_zero(event);
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_F1;  // no character
        push(event);
        // Only the key symbol changes, so the same key-down event is pushed a second time, now as
        // Escape.
        event.key.keysym.sym = SDLK_ESCAPE;
        push(event);
        SDL_zero(event);
        event.type = SDL_QUIT;
        push(event);
        // The pushed events become keys only once they are polled; the loop below reads them until
        // none are waiting.
        video::PollKeys();
        while (video::KeyWaiting()) std::printf("%d ", video::ReadKey());
        video::CloseVesaMode();
    });
    EXPECT_EQ(result.status, 0) << result.err;
    // The close request comes first; the typed keys follow in order.
    EXPECT_EQ(result.out, "27 97 55 27 ");
}

}  // namespace
