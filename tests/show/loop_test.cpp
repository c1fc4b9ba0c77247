// The main loop step, the part hand-over and the end of the show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/archive_pack.h"
#include "core/archive.h"
#include "core/screen.h"
#include "core/system.h"
#include "core/timeline.h"
#include "engine3d/engine.h"
#include "parts/morph_scene.h"
#include "parts/opening.h"
#include "parts/runtime.h"
#include "parts/show_fixture.h"
#include "parts/thanks.h"
#include "parts/timeline.h"
#include "show/loop.h"
#include "show/platform.h"
#include "support/subprocess.h"
#include "video/display.h"
#include "video/keyboard.h"

namespace {

using testsupport::RunInChild;
using testsupport::TempFolder;

const std::string kExitText = "\r\n  the end\r\n";

// In the child: the runtime up in folder, an offscreen display, and every
// frame entered printed as [part,tick]. The child starts from the show's first
// state, whatever the tests before it left in this process: the folder's files
// only (no Archive), part 0 at tick 0, no demo part started.
void ShowIn(const std::string& folder) {
    if (chdir(folder.c_str()) != 0) _exit(99);
    core::ArchiveName = nullptr;
    core::ArchiveReady = false;
    testing_show::ReturnToTheShowsFirstState();
    core::SystemStart();
    core::SetScreenGeometry(640, 480);
    core::BackBuffer = new Pixel[2 * 640 * 480]();
    show::UseVirtualPlatform(60, nullptr);
    video::SetVesaMode(video::kShowMode);
    show::LoopHooks hooks;
    hooks.frameEntered = [](int32_t part, int32_t tick) { std::printf("[%d,%d]", part, tick); };
    show::SetLoopHooks(hooks);
}

TEST(LoopStep, ReadsOneKeyPerStepAndOnlyEscapeEnds) {
    TempFolder folder;
    toolkit::WriteFile(folder / "quendral.asc", std::vector<uint8_t>(kExitText.begin(), kExitText.end()));
    auto result = RunInChild([&] {
        ShowIn(folder.path());
        for (int key : {int('a'), 0, 59, video::kEscape, int('b')}) video::PushKey(key);
        for (int step = 0; step < 6; ++step) show::LoopStep();
        std::fputs("not ended", stdout);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "[0,0][0,0][0,0]" + kExitText);
}

TEST(LoopStep, EscapeRequestedBySignalJumpsTheQueue) {
    TempFolder folder;
    toolkit::WriteFile(folder / "quendral.asc", std::vector<uint8_t>(kExitText.begin(), kExitText.end()));
    auto result = RunInChild([&] {
        ShowIn(folder.path());
        show::InstallSignalHandlers();
        video::PushKey('a');
        raise(SIGTERM);
        show::LoopStep();
        std::fputs("not ended", stdout);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kExitText);
}

// Each step sets TickCount first, as the timer would have, then runs one
// LoopStep; the frame functions hand over with the leftover ticks.
TEST(PartSequence, HandsOverWithTheLeftoverTicks) {
    TempFolder folder;
    toolkit::WriteFile(folder / "quendral.asc", std::vector<uint8_t>(kExitText.begin(), kExitText.end()));
    std::filesystem::copy_file(std::string(MORVA_DATA_DIR) + "/morva.dat", folder / "morva.dat");
    struct Step {
        int32_t tickBefore;
        int32_t partAfter;
        int32_t tickAfter;
    } steps[] = {
        {0, 0, 0},                                          // no tick yet: part 0 waits
        {1, 1, 1},                                          // the first tick: on to part 1, TickCount kept
        {1, 1, 0},                                          // part 1's first frame starts its timeline
        {parts::kOpeningLength, 1, parts::kOpeningLength},  // not above its length
        {parts::kOpeningLength + 5, 2, 5},                  // above: hand over, the rest stays
        {5, 2, 0},                                          // part 2 starts at 0 all the same
        {parts::kMorphSceneLength + 1, 3, 1},               // just above
        {1, 3, 0},
        {parts::kThanksLength + 3, 4, 3},
    };
    auto result = RunInChild([&] {
        ShowIn(folder.path());
        show::SetLoopHooks({});
        core::ArchiveName = "morva.dat";
        core::LoadArchiveDirectory();
        engine3d::InitEngine();
        parts::LoadPartAssets();
        for (const Step& s : steps) {
            core::TickCount.store(s.tickBefore);
            show::LoopStep();
            std::printf("%d:%d ", core::PartIndex.load(), core::TickCount.load());
        }
        show::LoopStep();  // part 4 ends the show
        std::fputs("not ended", stdout);
    });
    std::string expected;
    for (const Step& s : steps) expected += std::to_string(s.partAfter) + ":" + std::to_string(s.tickAfter) + " ";
    EXPECT_EQ(result.out, expected + kExitText);
    EXPECT_EQ(result.status, 0);
}

TEST(EndShow, PrintsTheExitTextAsStoredThenRunsWhatIsLeft) {
    struct Case {
        const char* what;
        std::string stored;
        std::string printed;
    } cases[] = {
        {"up to the first NUL", std::string("line\r\nend\0tail", 14), "line\r\nend"},
        {"cut at 65536 bytes", std::string(70000, 'q'), std::string(65536, 'q')},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        toolkit::WriteFile(folder / "quendral.asc", std::vector<uint8_t>(c.stored.begin(), c.stored.end()));
        auto result = RunInChild([&] {
            ShowIn(folder.path());
            show::SetLoopHooks({});
            // Pushed before the display, as SoundStop is: runs after the text.
            core::RemoveCleanup(video::CloseVesaMode);
            core::PushCleanup([] { std::fputs("[sound stopped]", stdout); });
            core::PushCleanup(video::CloseVesaMode);
            show::EndShow();
        });
        EXPECT_EQ(result.out, c.printed + "[sound stopped]") << c.what;
        EXPECT_EQ(result.status, 0) << c.what;
    }
}

TEST(EndShow, MissingExitTextIsAnIoErrorAfterTheCleanup) {
    TempFolder folder;
    auto result = RunInChild([&] {
        ShowIn(folder.path());
        core::PushCleanup([] { std::fputs("[sound stopped]", stdout); });
        show::EndShow();
    });
    EXPECT_EQ(result.out, "[sound stopped]I/O error. (quendral.asc)\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
