// A zlib stream inflated the way zlib judges it, to learn where and how it ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace image {

struct InflateReport {
    enum class Ending {
        kEnded,    // the last block and a matching Adler-32 (or more output than was kept)
        kDamaged,  // a header, code, length or distance zlib refuses, or a wrong Adler-32
        kShort,    // the input ran out first
    };
    Ending ending = Ending::kShort;
    uint64_t produced = 0;         // output bytes before the end or the damage
    uint64_t damageBits = 0;       // input bits read when the damage showed
    bool damageNeedsRoom = false;  // a distance too far back: zlib sees it only with room to copy
    // The input bits read when the output first reached `watch` bytes.
    uint64_t watchBits = 0;
    // The input bits read when zlib, out of room at the watched count, would
    // stop: the bits of the first symbol that writes past it (none for a
    // stored byte). Zero when nothing is written past it.
    uint64_t stallBits = 0;
};

// zlib's checksum of `length` bytes.
uint32_t Adler32(const uint8_t* data, size_t length);

// Inflates a zlib stream (RFC 1950 around RFC 1951), refusing what zlib
// refuses: bad header, unknown block type, stored lengths that disagree,
// over-subscribed or incomplete code sets (a lone one-bit code excepted),
// too many symbols, bad repeats, literal/length codes 286 and 287, distance
// codes 30 and 31, distances past the window, and a wrong Adler-32.
// zlib's window holds the header's window size of earlier output plus all the
// output of the current call; `callStart(p)` gives where the call writing
// byte p began. Only the first `keep` output bytes are stored in `out`; past
// them the output is only counted and the Adler-32 is not checked.
InflateReport InflateZlib(const uint8_t* data, size_t size, uint64_t watch, uint64_t keep,
                          const std::function<uint64_t(uint64_t)>& callStart, std::vector<uint8_t>& out);

}  // namespace image
