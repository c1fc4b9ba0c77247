// Whole-frame copy and clear over ScreenConfig size bytes: the library's block
// move and fill, which use the widest stores the CPU has.
#include "fx/frame.h"

#include <cstdint>
#include <cstring>

#include "core/screen.h"

namespace fx {

void CopyFrame(const Pixel* source, Pixel* destination) {
    if (core::DrawingSkipped) return;
    int32_t size = core::ScreenConfig.size;
    if (size < 64) return;
    auto from = reinterpret_cast<uintptr_t>(source);
    auto to = reinterpret_cast<uintptr_t>(destination);
    // A destination inside the source at a higher address sees bytes the copy
    // has already written; only the 8-byte order gives those exactly.
    if (to > from && to < from + uintptr_t(size)) {
        CopyFrameReference(source, destination);
        return;
    }
    // Whenever the destination does not lie above the source, the forward
    // 8-byte moves give what a copy through a spare buffer gives: memmove.
    std::memmove(destination, source, size_t(size / 64) * 64);
}

void ClearFrame(Pixel* buffer) {
    if (core::DrawingSkipped) return;
    // Whole 64-byte blocks of zero bytes.
    int32_t size = core::ScreenConfig.size;
    if (size >= 64) std::memset(buffer, 0, size_t(size / 64) * 64);
}

}  // namespace fx
