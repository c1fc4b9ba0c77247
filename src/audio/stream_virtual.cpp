// The virtual stream: drained by the frames of the virtual clock, each block shown to the PCM hook.
#include "audio/paced_stream.h"
#include "audio/sound_backends.h"
#include "audio/virtual_clock.h"

namespace audio {

namespace {
PacedStream virtualStream;
PcmHook virtualPcmFed = nullptr;

bool InitVirtual(std::string&) { return true; }
void Nothing() {}

bool OpenVirtual(std::string&) {
    virtualStream = PacedStream{};
    return true;
}

void FeedVirtual(const void* data, uint32_t bytes) {
    uint64_t start = FeedPaced(virtualStream, VirtualPlayPosition(), bytes);
    if (virtualPcmFed) virtualPcmFed(data, bytes, start);
}

uint32_t VirtualBuffered() { return BufferedPaced(virtualStream, VirtualPlayPosition()); }

// The virtual clock stands still between frames: nothing to hold.
void PauseVirtual(bool) {}

void ClearVirtual() { virtualStream.queueEnd = VirtualPlayPosition(); }
}  // namespace

const StreamBackend kVirtualStream = {InitVirtual,     Nothing,      OpenVirtual,  Nothing, FeedVirtual,
                                      VirtualBuffered, PauseVirtual, ClearVirtual, nullptr};

void ResetVirtualStream(PcmHook pcmFed) {
    virtualStream = PacedStream{};
    virtualPcmFed = pcmFed;
}

}  // namespace audio
