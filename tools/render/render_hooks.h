// What the offline renderer hands to its outputs: every finished frame and every block of PCM fed.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace render {

// After each LoopStep that finished: its index (from 0) and the Screen's
// 640 x 480 pixels. An output such as a video writer sets this.
extern void (*FrameDone)(int64_t frame, const Pixel* screen);
// Every block fed to the virtual stream: its bytes (44100 Hz S16LE stereo)
// and the byte position in the stream's play time where it starts playing;
// play time runs at 176400 bytes per virtual second, frame n starting at
// 4 x floor(n x 44100 / fps), and gaps between blocks are silence.
extern void (*PcmFed)(const void* data, uint32_t bytes, uint64_t playPosition);

}  // namespace render
