// A careful inflater: the deflate format read bit by bit, with zlib's rules for damaged streams.
#include "image/inflate.h"

#include <algorithm>

namespace image {

namespace {

// The longest code length deflate allows. BuildCode indexes count by length, so every length it is
// given must be 0..15.
constexpr int kLongestCode = 15;
// The fixed code gives lengths to all 288 literal/length symbols, but Codes refuses symbols 286
// and 287 and distance symbols 30 and 31.
constexpr int kLiteralLengthSymbols = 288, kDistanceSymbols = 32, kCodeLengthSymbols = 19;
constexpr int kLargestLiteralLengths = 286, kLargestDistances = 30;
constexpr int kEndOfBlock = 256;
// Indexed by symbol - 257. Symbol 265 is index 8: base 11 with 1 extra bit, so lengths 11 or 12.
// Symbol 285 is 258 with no extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code lengths of its code-length code.
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Chooses which of zlib's rules for empty and incomplete codes apply.
enum class CodeKind { kCodeLengths, kLiteralLengths, kDistances };

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Code {
    uint16_t count[kLongestCode + 1] = {};
    // Decode gives up once no code is longer than the length it has reached.
    uint16_t longer[kLongestCode + 1] = {};  // codes longer than each length
    uint16_t symbol[kLiteralLengthSymbols] = {};
    bool empty = true;
};

// Builds the code; false where zlib refuses the lengths: over-subscribed, or
// incomplete unless it is a single one-bit code (or no code at all) for
// literals and lengths or distances.
bool BuildCode(const uint8_t* lengths, int symbols, CodeKind kind, Code& code) {
    code = Code{};
    for (int s = 0; s < symbols; ++s) ++code.count[lengths[s]];
    code.count[0] = 0;
    // left counts the unused codes at each length: it doubles per level and loses those taken.
    // Lengths {1, 2, 2, 2} leave 1 at length 1 and -1 at length 2, which is over-subscribed.
    int left = 1, longest = 0;
    for (int length = 1; length <= kLongestCode; ++length) {
        left = left * 2 - code.count[length];
        if (left < 0) return false;
        if (code.count[length] > 0) longest = length;
    }
    code.empty = longest == 0;
    if (code.empty) return true;
    // When codes are left unused, only a literal/length or distance code whose longest length is 1
    // is accepted, that is a single one-bit code.
    if (left > 0 && (kind == CodeKind::kCodeLengths || longest != 1)) return false;
    for (int length = kLongestCode - 1; length >= 0; --length)
        code.longer[length] = uint16_t(code.longer[length + 1] + code.count[length + 1]);
    // offset[l] is where the symbols of length l begin. Filling them in symbol order gives the
    // canonical order within each length.
    uint16_t offset[kLongestCode + 2] = {};
    for (int length = 1; length <= kLongestCode; ++length)
        offset[length + 1] = uint16_t(offset[length] + code.count[length]);
    for (int s = 0; s < symbols; ++s) {
        if (lengths[s] != 0) code.symbol[offset[lengths[s]]++] = uint16_t(s);
    }
    return true;
}

// Reads a zlib stream bit by bit, stores at most keep output bytes in out, and records in report_
// how and where the stream ended.
class Inflater {
public:
    Inflater(const uint8_t* data, size_t size, uint64_t watch, uint64_t keep,
             const std::function<uint64_t(uint64_t)>& callStart, std::vector<uint8_t>& out)
        : data_(data), bits_(uint64_t(size) * 8), watch_(watch), keep_(keep), callStart_(callStart), out_(out) {}

    InflateReport Run() {
        // Each stage returns false after setting report_.ending, so a short or damaged stream
        // stops there. Trailer runs only after the last block.
        if (Header() && Blocks()) Trailer();
        return report_;
    }

private:
    static constexpr int kShort = -1, kInvalid = -2;

    bool Have(uint64_t count) {
        if (at_ + count <= bits_) return true;
        report_.ending = InflateReport::Ending::kShort;
        return false;
    }
    // Take reads without bounds checks; every caller first asks Have for the bits.
    uint32_t Take(int count) {  // least significant bit first
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++at_) value |= uint32_t(data_[at_ >> 3] >> (at_ & 7) & 1) << i;
        return value;
    }
    bool Damaged(bool needsRoom = false) {
        report_.ending = InflateReport::Ending::kDamaged;
        report_.damageBits = at_;
        report_.damageNeedsRoom = needsRoom;
        return false;
    }

    // The next symbol, kShort or kInvalid. Codes are read from their first
    // bit, which is the most significant.
    int Decode(const Code& code, CodeKind kind) {
        if (code.empty) {
            // zlib's table for no codes spends one bit and refuses it, but
            // reads it as length 0 in a code-length code.
            if (!Have(1)) return kShort;
            Take(1);
            return kind == CodeKind::kCodeLengths ? 0 : kInvalid;
        }
        // value is the code read so far, first is the first code of the current length, and index
        // is where that length's symbols start in code.symbol.
        int value = 0, first = 0, index = 0;
        for (int length = 1; length <= kLongestCode; ++length) {
            if (!Have(1)) return kShort;
            value |= int(Take(1));
            int count = code.count[length];
            // When value lies among this length's count codes, its offset from first picks the
            // symbol.
            if (value - first < count) return code.symbol[index + value - first];
            index += count;
            first = (first + count) << 1;
            value <<= 1;
            // When no longer codes exist, the bits read cannot begin any code.
            if (code.longer[length] == 0) return kInvalid;
        }
        return kInvalid;
    }

    // Counts `count` output bytes, storing those within `keep`, and notes
    // the moment the output reaches the watched count and the input read
    // when zlib, with no more room, would stop: `readSoFar` bits, which is
    // all of the symbol's bits, or for stored bytes those before this one.
    void Produced(uint64_t count, bool copyGoesOn, uint64_t readSoFar) {
        uint64_t before = report_.produced;
        report_.produced += count;
        // The output crosses the watched count in this call. The stall point is here too when this
        // copy goes on or overshoots it.
        if (before < watch_ && report_.produced >= watch_) {
            report_.watchBits = at_;
            if (copyGoesOn || report_.produced > watch_) report_.stallBits = at_;
        } else if (before == watch_) {
            report_.stallBits = readSoFar;
        }
    }
    void PutByte(uint8_t byte) {
        // Bytes past keep are dropped here, though Produced still counts them.
        if (out_.size() < keep_) out_.push_back(byte);
    }

    bool Header() {
        if (!Have(16)) return false;
        uint32_t method = Take(8), flags = Take(8);
        // Read as a big-endian number, the two header bytes must be a multiple of 31. The method
        // must be 8, the window field at most 7, and the preset-dictionary flag 0x20 clear.
        if ((method << 8 | flags) % 31 != 0 || (method & 15) != 8 || (method >> 4) > 7 || (flags & 0x20) != 0)
            return Damaged();
        // A window field of 7 gives 2^15 = 32768 bytes.
        window_ = uint64_t(1) << ((method >> 4) + 8);
        return true;
    }

    bool Blocks() {
        for (bool last = false; !last;) {
            if (!Have(3)) return false;
            last = Take(1) == 1;
            uint32_t type = Take(2);
            bool ok = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : Damaged();
            if (!ok) return false;
        }
        return true;
    }

    bool Stored() {
        // Stored blocks start on a byte boundary: at_ 13 rounds up to 16.
        at_ = (at_ + 7) & ~uint64_t(7);
        if (!Have(32)) return false;
        uint32_t length = Take(16), check = Take(16);
        // LEN must equal the one's complement of NLEN.
        if (length != (~check & 0xFFFF)) return Damaged();
        for (uint32_t i = 0; i < length; ++i) {
            if (!Have(8)) return false;
            uint64_t before = at_;
            PutByte(uint8_t(Take(8)));
            // For a stored byte, the stall reading is the bits before it. copyGoesOn marks every
            // byte but the block's last.
            Produced(1, i + 1 < length, before);
        }
        return true;
    }

    bool Fixed() {
        // These lengths form complete codes (144/256 + 112/512 + 24/128 + 8/256 = 1, and 32
        // five-bit codes), so BuildCode accepts both and its result is not needed.
        uint8_t lengths[kLiteralLengthSymbols + kDistanceSymbols];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + kLiteralLengthSymbols, 8);
        std::fill(lengths + kLiteralLengthSymbols, lengths + kLiteralLengthSymbols + kDistanceSymbols, 5);
        BuildCode(lengths, kLiteralLengthSymbols, CodeKind::kLiteralLengths, literals_);
        BuildCode(lengths + kLiteralLengthSymbols, kDistanceSymbols, CodeKind::kDistances, distances_);
        return Codes();
    }

    bool Dynamic() {
        if (!Have(14)) return false;
        // HLIT, HDIST and HCLEN with their offsets: 257..288, 1..32 and 4..19.
        int literalCount = int(Take(5)) + 257, distanceCount = int(Take(5)) + 1, lengthCount = int(Take(4)) + 4;
        // Counts above 286 and 30 are refused, as zlib refuses them.
        if (literalCount > kLargestLiteralLengths || distanceCount > kLargestDistances) return Damaged();
        uint8_t codeLengths[kCodeLengthSymbols] = {};
        for (int i = 0; i < lengthCount; ++i) {
            if (!Have(3)) return false;
            codeLengths[kCodeLengthOrder[i]] = uint8_t(Take(3));
        }
        Code lengthCode;
        if (!BuildCode(codeLengths, kCodeLengthSymbols, CodeKind::kCodeLengths, lengthCode)) return Damaged();
        // Both sets of lengths lie back to back, so a repeat may run from the literal lengths into
        // the distance lengths.
        uint8_t lengths[kLargestLiteralLengths + kLargestDistances] = {};
        int total = literalCount + distanceCount;
        for (int have = 0; have < total;) {
            int symbol = Decode(lengthCode, CodeKind::kCodeLengths);
            if (symbol == kShort) return false;
            if (symbol == kInvalid) return Damaged();
            if (symbol < 16) {
                lengths[have++] = uint8_t(symbol);
                continue;
            }
            int extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
            if (!Have(uint64_t(extra))) return false;
            // Symbol 16 repeats the previous length, so it cannot come first.
            if (symbol == 16 && have == 0) {
                at_ += uint64_t(extra);  // zlib has the repeat's bits before it looks back
                return Damaged();
            }
            // For example, 17 with extra bits 5 gives 8 zero lengths, and 18 with extra bits 127
            // gives 138.
            int repeat = int(Take(extra)) + (symbol == 18 ? 11 : 3);
            uint8_t value = symbol == 16 ? lengths[have - 1] : 0;
            if (have + repeat > total) return Damaged();
            std::fill(lengths + have, lengths + have + repeat, value);
            have += repeat;
        }
        if (lengths[kEndOfBlock] == 0) return Damaged();
        if (!BuildCode(lengths, literalCount, CodeKind::kLiteralLengths, literals_)) return Damaged();
        if (!BuildCode(lengths + literalCount, distanceCount, CodeKind::kDistances, distances_)) return Damaged();
        return Codes();
    }

    bool Codes() {
        for (;;) {
            int symbol = Decode(literals_, CodeKind::kLiteralLengths);
            if (symbol == kShort) return false;
            // Symbols 286 and 287 can be decoded only with the fixed code, and they are refused.
            if (symbol == kInvalid || symbol >= kLargestLiteralLengths) return Damaged();
            if (symbol < kEndOfBlock) {
                PutByte(uint8_t(symbol));
                Produced(1, false, at_);
                continue;
            }
            if (symbol == kEndOfBlock) return true;
            int index = symbol - 257;
            if (!Have(kLengthExtra[index])) return false;
            uint32_t length = kLengthBase[index] + Take(kLengthExtra[index]);
            int code = Decode(distances_, CodeKind::kDistances);
            if (code == kShort) return false;
            if (code == kInvalid || code >= kLargestDistances) return Damaged();
            if (!Have(kDistanceExtra[code])) return false;
            uint64_t distance = kDistanceBase[code] + Take(kDistanceExtra[code]);
            // callStart maps the output count to a point. A distance may reach back past that
            // point by at most the window, and a longer one is damage with damageNeedsRoom set.
            uint64_t start = callStart_(report_.produced);
            if (distance > report_.produced - start + std::min(start, window_)) return Damaged(true);
            // Copied byte by byte, so a distance shorter than the length repeats bytes this copy
            // has just written. Storing stops at keep_.
            for (uint32_t i = 0; i < length && report_.produced + i < keep_; ++i) PutByte(out_[out_.size() - distance]);
            // The whole length is counted even when part of it was not stored.
            Produced(length, false, at_);
        }
    }

    void Trailer() {
        at_ = (at_ + 7) & ~uint64_t(7);
        if (!Have(32)) return;
        // The Adler-32 value is stored most significant byte first.
        uint32_t expected = Take(8) << 24;
        expected |= Take(8) << 16;
        expected |= Take(8) << 8;
        expected |= Take(8);
        // Checked only when all the output was kept, since the sum needs every byte. Otherwise the
        // stream ends without the check.
        if (report_.produced <= keep_ && Adler32(out_.data(), out_.size()) != expected) {
            Damaged();
            return;
        }
        report_.ending = InflateReport::Ending::kEnded;
    }

    const uint8_t* data_;
    uint64_t bits_;
    uint64_t at_ = 0;
    uint64_t watch_, keep_;
    uint64_t window_ = 0;
    const std::function<uint64_t(uint64_t)>& callStart_;
    std::vector<uint8_t>& out_;
    Code literals_, distances_;
    InflateReport report_;
};

}  // namespace

// Two sums modulo 65521: the single byte 0x61 gives a = 98 and b = 98, so the result is
// 0x00620062.
uint32_t Adler32(const uint8_t* data, size_t length) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < length; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

InflateReport InflateZlib(const uint8_t* data, size_t size, uint64_t watch, uint64_t keep,
                          const std::function<uint64_t(uint64_t)>& callStart, std::vector<uint8_t>& out) {
    // out is cleared so that it holds only this stream's kept bytes.
    out.clear();
    return Inflater(data, size, watch, keep, callStart, out).Run();
}

}  // namespace image
