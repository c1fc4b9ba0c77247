// Whole-frame copy and clear, plain 8-byte moves: the rule the fast versions keep.
#include <cstdint>
#include <cstring>

#include "core/screen.h"
#include "fx/frame.h"

namespace fx {

// Copies ScreenConfig.size / 64 whole blocks. A size of 200 copies 192 bytes and leaves the last 8
// alone.
void CopyFrameReference(const Pixel* source, Pixel* destination) {
    const auto* from = reinterpret_cast<const unsigned char*>(source);
    auto* to = reinterpret_cast<unsigned char*>(destination);
    int32_t blocks = core::ScreenConfig.size / 64;
    for (int32_t block = 0; block < blocks; ++block) {
        // The 8-byte pieces go from the lowest address up. A destination overlapping the source
        // higher up therefore reads pieces that this loop has already written.
        for (int piece = 0; piece < 8; ++piece) {
            size_t at = size_t(block) * 64 + size_t(piece) * 8;
            uint64_t eight;
            std::memcpy(&eight, from + at, 8);
            std::memcpy(to + at, &eight, 8);
        }
    }
}

void ClearFrameReference(Pixel* buffer) {
    auto* to = reinterpret_cast<unsigned char*>(buffer);
    int32_t blocks = core::ScreenConfig.size / 64;
    const uint64_t zero = 0;
    for (int32_t block = 0; block < blocks; ++block) {
        for (int piece = 0; piece < 8; ++piece) {
            // Zeroes the same whole blocks that the copy covers, as 8-byte stores.
            std::memcpy(to + size_t(block) * 64 + size_t(piece) * 8, &zero, 8);
        }
    }
}

}  // namespace fx
