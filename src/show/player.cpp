// The player of the real-time show: pause, jumps back and forth, and a start at any moment.
#include "show/player.h"

#include <algorithm>
#include <cstdio>

#include "audio/sound_service.h"
#include "audio/soundtrack.h"
#include "show/seek.h"
#include "show/show_time.h"
#include "video/display.h"
#include "video/keyboard.h"

namespace show {

namespace {
constexpr int32_t kStepTicks = 5 * kTicksPerSecond;
constexpr uint64_t kBytesPerTick = audio::kStreamBytesPerSecond / kTicksPerSecond;
constexpr int32_t kFirstPart = 1;
constexpr int32_t kLastPart = 3;

bool paused = false;
int32_t startTick = 0;

// The window's title says where a paused show stands: "morva - paused at
// 1:16.00"; a playing show is plain "morva".
void ShowPlayerState() {
    char text[64] = "morva";
    if (paused) {
        int32_t ticks = ShowTicks.load();
        int32_t seconds = ticks / kTicksPerSecond;
        std::snprintf(text, sizeof text, "morva - paused at %d:%02d.%02d", seconds / 60, seconds % 60,
                      ticks % kTicksPerSecond);
    }
    video::SetCaption(text);
}
}  // namespace

int32_t JumpTarget(int key, int32_t now) {
    int32_t part = PartAtTick(now);
    switch (key) {
        case video::kKeyLeft:
            return std::max(now - kStepTicks, 0);
        case video::kKeyRight:
            return std::min(now + kStepTicks, kShowLengthTicks - 1);
        case video::kKeyPageUp:
            return PartStartTick(std::max(part - 1, kFirstPart));
        case video::kKeyPageDown:
            // The thanks are the last part: there is no next one to go to.
            return part < kLastPart ? PartStartTick(part + 1) : -1;
        case '1':
        case '2':
        case '3':
            return PartStartTick(key - '0');
        case video::kKeyHome:
            return 0;
        default:
            return -1;
    }
}

void PlayerKey(int key) {
    if (key == ' ') {
        paused = !paused;
        audio::HoldSoundtrack(paused);
        ShowPlayerState();
        return;
    }
    int32_t target = JumpTarget(key, ShowTicks.load());
    if (target < 0) return;
    JumpTo(target);
    if (paused) ShowPlayerState();
}

bool ShowPaused() { return paused; }

void JumpTo(int32_t tick) {
    tick = std::clamp(tick, 0, kShowLengthTicks - 1);
    // The timer stops here and starts again with the sound of the new moment.
    audio::RestartSoundtrackAt(uint64_t(tick) * kBytesPerTick);
    BringShowTo(tick);
}

void SetStartTick(int32_t tick) { startTick = tick; }
int32_t StartTick() { return startTick; }

}  // namespace show
