// A stream that plays its bytes against a clock, used by the silent and the virtual stream.
#pragma once
#include <algorithm>
#include <cstdint>

namespace audio {

// Positions are counted in bytes of play time from the stream's start. Bytes
// fed to an empty stream start playing at once; the queue ends at queueEnd.
struct PacedStream {
    uint64_t queueEnd = 0;
};

// Queues bytes at play position now; returns where they start playing.
inline uint64_t FeedPaced(PacedStream& stream, uint64_t now, uint32_t bytes) {
    uint64_t start = std::max(stream.queueEnd, now);
    stream.queueEnd = start + bytes;
    return start;
}

inline uint32_t BufferedPaced(const PacedStream& stream, uint64_t now) {
    return stream.queueEnd > now ? uint32_t(stream.queueEnd - now) : 0;
}

}  // namespace audio
