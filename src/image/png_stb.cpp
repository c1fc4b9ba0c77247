// PNG decoding with stb_image, the web build's decoder, held to libpng's acceptance rules.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/byte_order.h"
#include "image/inflate.h"
#include "image/png_decode.h"

namespace image {

namespace {

using core::GetBigEndian32;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;  // PNG lengths are 31-bit
constexpr uint32_t kLargestSide = 1000000;      // libpng's default user limit
constexpr size_t kReadPiece = 65536;
constexpr int kColourGrey = 0, kColourRgb = 2, kColourPalette = 3, kColourGreyAlpha = 4, kColourRgbAlpha = 6;
constexpr uint32_t kFullPaletteBytes = 256 * 3;
constexpr size_t kFollowingBytes = 64;

// CRC-32 of PNG chunks (polynomial 0xEDB88320), table built on first use.
uint32_t Crc32(const uint8_t* data, size_t length) {
    static uint32_t table[256];
    static bool tableReady = false;
    if (!tableReady) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        tableReady = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Appends exactly `count` bytes from the file, growing only as they arrive
// (a chunk length in a damaged file can claim far more than there is).
bool ReadExactly(std::FILE* file, size_t count, std::vector<uint8_t>& to) {
    while (count > 0) {
        size_t piece = count < kReadPiece ? count : kReadPiece;
        size_t at = to.size();
        to.resize(at + piece);
        if (std::fread(to.data() + at, 1, piece, file) != piece) return false;
        count -= piece;
    }
    return true;
}

// Bytes per pixel libpng's expand transform would give.
int ExpandedChannels(int colourType, bool transparency) {
    switch (colourType) {
        case kColourGrey:
            return transparency ? 2 : 1;
        case kColourRgb:
            return transparency ? 4 : 3;
        case kColourPalette:
            return transparency ? 4 : 3;
        case kColourGreyAlpha:
            return 2;
        default:
            return 4;
    }
}

// The IHDR fields libpng accepts: a size of 1 to a million pixels each way,
// a depth the colour type allows, and compression, filter and interlace
// methods that exist.
bool IsValidHeader(const uint8_t* data) {
    uint32_t width = GetBigEndian32(data), height = GetBigEndian32(data + 4);
    int bitDepth = data[8], colourType = data[9];
    int compression = data[10], filter = data[11], interlace = data[12];
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return false;
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16) return false;
    switch (colourType) {
        case kColourGrey:
            break;
        case kColourPalette:
            if (bitDepth > 8) return false;
            break;
        case kColourRgb:
        case kColourGreyAlpha:
        case kColourRgbAlpha:
            if (bitDepth < 8) return false;
            break;
        default:
            return false;
    }
    return compression == 0 && filter == 0 && interlace <= 1;
}

// The rows of the inflated image data, one entry for each interlace pass
// that has pixels: how many rows, and the bytes of each (a filter byte and
// the samples packed at the bit depth).
struct PassRows {
    uint64_t rows, rowBytes;
};
std::vector<PassRows> ImageDataRows(uint32_t width, uint32_t height, int bitDepth, int colourType, bool interlaced) {
    int samples = colourType == kColourRgb         ? 3
                  : colourType == kColourGreyAlpha ? 2
                  : colourType == kColourRgbAlpha  ? 4
                                                   : 1;
    std::vector<PassRows> passes;
    auto addPass = [&](uint64_t w, uint64_t h) {
        if (w != 0 && h != 0) passes.push_back({h, 1 + (w * samples * bitDepth + 7) / 8});
    };
    if (!interlaced) {
        addPass(width, height);
        return passes;
    }
    // Adam7: the first column and row of each pass, and its steps.
    constexpr uint32_t kX[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
    constexpr uint32_t kY[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
        uint64_t w = width > kX[pass] ? (width - kX[pass] + kDx[pass] - 1) / kDx[pass] : 0;
        uint64_t h = height > kY[pass] ? (height - kY[pass] + kDy[pass] - 1) / kDy[pass] : 0;
        addPass(w, h);
    }
    return passes;
}

uint64_t ImageDataBytes(const std::vector<PassRows>& passes) {
    uint64_t bytes = 0;
    for (const PassRows& pass : passes) bytes += pass.rows * pass.rowBytes;
    return bytes;
}

// libpng refuses a chunk whose type is not four ASCII letters, ancillary or not.
bool IsChunkType(const uint8_t* type) {
    return std::all_of(type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// A chunk of the given type around `length` bytes of data, with its CRC.
std::vector<uint8_t> MakeChunk(const char* type, const uint8_t* data, size_t length) {
    std::vector<uint8_t> chunk(8 + length + 4);
    core::PutBigEndian32(&chunk[0], uint32_t(length));
    std::memcpy(&chunk[4], type, 4);
    if (length > 0) std::memcpy(&chunk[8], data, length);
    core::PutBigEndian32(&chunk[8 + length], Crc32(&chunk[4], 4 + length));
    return chunk;
}

// A PLTE chunk as stb is to read it: libpng keeps 256 entries and those the
// file leaves out are black, so a pixel that indexes past the file's palette
// comes out black; stb would read such an entry from memory it never set.
std::vector<uint8_t> FullPaletteChunk(const uint8_t* data, uint32_t length) {
    std::vector<uint8_t> palette(kFullPaletteBytes, 0);
    std::memcpy(palette.data(), data, length);
    return MakeChunk("PLTE", palette.data(), palette.size());
}

// `bytes` as a zlib stream of stored blocks, with their Adler-32.
std::vector<uint8_t> StoredZlibStream(const std::vector<uint8_t>& bytes) {
    constexpr size_t kLargestStoredBlock = 65535;
    std::vector<uint8_t> stream = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    size_t at = 0;
    do {
        size_t length = std::min(bytes.size() - at, kLargestStoredBlock);
        bool last = at + length == bytes.size();
        uint8_t header[5] = {uint8_t(last ? 1 : 0), uint8_t(length), uint8_t(length >> 8), uint8_t(~length),
                             uint8_t(~length >> 8)};
        stream.insert(stream.end(), header, header + 5);
        stream.insert(stream.end(), bytes.begin() + long(at), bytes.begin() + long(at + length));
        at += length;
    } while (at < bytes.size());
    uint8_t adler[4];
    core::PutBigEndian32(adler, Adler32(bytes.data(), bytes.size()));
    stream.insert(stream.end(), adler, adler + 4);
    return stream;
}

// libpng inflates the image data a row at a time (and what follows the rows
// kLibpngCheckPiece bytes at a time), handing zlib the IDAT bytes in pieces:
// each chunk, read kLibpngReadPiece bytes at a time. Damage met before the
// last row is full is fatal. In the call that fills the last row zlib goes
// on while it needs no room to write and its piece of input lasts, and
// damage it meets there is fatal too. Should that call stop for want of room
// with all the image data read, libpng looks for more image data and fails.
// Otherwise damage found later only draws a warning and the picture is kept.
constexpr uint64_t kLibpngReadPiece = 8192, kLibpngCheckPiece = 1024;

bool LibpngKeepsRows(const InflateReport& report, uint64_t rowBytes, const std::vector<uint64_t>& pieceEnds) {
    if (report.ending != InflateReport::Ending::kDamaged || report.produced < rowBytes) return false;
    uint64_t imageDataEnd = pieceEnds.back();
    auto allRead = [&](uint64_t bits) { return (bits + 7) / 8 >= imageDataEnd; };
    if (report.produced > rowBytes) return !allRead(report.stallBits);
    if (report.damageNeedsRoom) return !allRead(report.damageBits);
    uint64_t read = (report.watchBits + 7) / 8;
    auto piece = std::lower_bound(pieceEnds.begin(), pieceEnds.end(), read);
    return piece == pieceEnds.end() || report.damageBits > *piece * 8;
}

// Inflates the image data as libpng has zlib inflate it, the rows into `rows`.
InflateReport InflateImageData(const std::vector<uint8_t>& zlib, const std::vector<PassRows>& passes,
                               std::vector<uint8_t>& rows) {
    uint64_t rowBytes = ImageDataBytes(passes);
    // Where the zlib call writing output byte `at` began: the start of its row.
    auto callStart = [&](uint64_t at) {
        uint64_t passStart = 0;
        for (const PassRows& pass : passes) {
            uint64_t passBytes = pass.rows * pass.rowBytes;
            if (at < passStart + passBytes) return passStart + (at - passStart) / pass.rowBytes * pass.rowBytes;
            passStart += passBytes;
        }
        return passStart + (at - passStart) / kLibpngCheckPiece * kLibpngCheckPiece;
    };
    return InflateZlib(zlib.data(), zlib.size(), rowBytes, rowBytes, callStart, rows);
}

// The inflated zlib stream, empty when stb finds it damaged.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream) {
    int bytes = 0;
    char* out = stbi_zlib_decode_malloc_guesssize_headerflag(reinterpret_cast<const char*>(stream.data()),
                                                             int(stream.size()), 65536, &bytes, 1);
    std::vector<uint8_t> inflated;
    if (out) inflated.assign(out, out + bytes);
    std::free(out);
    return inflated;
}

// What libpng checks and stb does not: chunk types and CRCs, the header's
// fields, which palette and transparency chunks count, the end of the zlib
// stream and its Adler-32. The PNG is read up to its IEND into `png` (the
// chunks libpng discards left out, the palette filled up) and the image data
// into `zlib`. The checks come in libpng's order: the chunks before the image
// data, then the depth and the size, then the rest.
DecodeStatus ReadCheckedPng(std::FILE* file, std::vector<uint8_t>& png, std::vector<uint8_t>& zlib) {
    if (!ReadExactly(file, sizeof kSignature, png)) return DecodeStatus::kNotDecoded;
    if (std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) return DecodeStatus::kNotDecoded;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false;
    bool headerSeen = false, imageDataSeen = false, paletteSeen = false, transparency = false;
    uint32_t paletteEntries = 0;
    std::vector<uint8_t> chunk;
    // Where each IDAT chunk sits in `png`, and where libpng's pieces of the
    // image data end.
    std::vector<std::pair<size_t, size_t>> imageDataChunks;
    std::vector<uint64_t> pieceEnds;
    for (;;) {
        chunk.clear();
        if (!ReadExactly(file, 8, chunk)) return DecodeStatus::kNotDecoded;
        uint32_t length = GetBigEndian32(chunk.data());
        if (length > kLargestChunk) return DecodeStatus::kNotDecoded;
        if (!IsChunkType(chunk.data() + 4)) return DecodeStatus::kNotDecoded;
        bool isImageData = std::memcmp(chunk.data() + 4, "IDAT", 4) == 0;
        // libpng knows the depth and the size on meeting the image data,
        // before it reads that chunk.
        if (isImageData && !imageDataSeen) {
            if (colourType == kColourPalette && !paletteSeen) return DecodeStatus::kNotDecoded;
            if (bitDepth == 16) return DecodeStatus::kSixteenBit;
            uint64_t rowBytes = uint64_t(width) * ExpandedChannels(colourType, transparency);
            if (!PictureFitsAllocator(width, height, rowBytes)) return DecodeStatus::kTooLarge;
            imageDataSeen = true;
        }
        if (!ReadExactly(file, size_t(length) + 4, chunk)) return DecodeStatus::kNotDecoded;
        const uint8_t* type = chunk.data() + 4;
        const uint8_t* data = chunk.data() + 8;
        bool critical = (type[0] & 0x20) == 0;
        bool crcGood = Crc32(type, size_t(length) + 4) == GetBigEndian32(data + length);
        if (!crcGood && critical) return DecodeStatus::kNotDecoded;
        if (!crcGood) continue;

        bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        if (headerSeen == isHeader) return DecodeStatus::kNotDecoded;  // IHDR first, and once
        if (isHeader) {
            if (length != 13) return DecodeStatus::kNotDecoded;
            width = GetBigEndian32(data);
            height = GetBigEndian32(data + 4);
            bitDepth = data[8];
            colourType = data[9];
            interlaced = data[12] == 1;
            if (!IsValidHeader(data)) return DecodeStatus::kNotDecoded;
            headerSeen = true;
        }
        bool isEnd = std::memcmp(type, "IEND", 4) == 0;
        bool isPalette = std::memcmp(type, "PLTE", 4) == 0;
        // A critical chunk libpng does not know is an error before the image
        // data and passed over after it (stb would take a CgBI for an iPhone's).
        if (critical && !isHeader && !isPalette && !isImageData && !isEnd) {
            if (imageDataSeen) continue;
            return DecodeStatus::kNotDecoded;
        }
        if (isPalette) {
            // libpng refuses a second palette and ignores one after the
            // image data or in a grey picture; a damaged one is an error in
            // a palette picture and ignored in others; an empty one is an
            // error. It keeps as many entries as the depth can index.
            if (imageDataSeen) continue;
            if (paletteSeen) return DecodeStatus::kNotDecoded;
            paletteSeen = true;
            if (colourType == kColourGrey || colourType == kColourGreyAlpha) continue;
            bool damaged = length > kFullPaletteBytes || length % 3 != 0;
            if (damaged && colourType == kColourPalette) return DecodeStatus::kNotDecoded;
            if (damaged) continue;
            if (length == 0) return DecodeStatus::kNotDecoded;
            if (colourType != kColourPalette) continue;  // a suggestion for screens of few colours
            paletteEntries = std::min(length / 3, 1u << bitDepth);
            std::vector<uint8_t> palette = FullPaletteChunk(data, paletteEntries * 3);
            png.insert(png.end(), palette.begin(), palette.end());
            continue;
        }
        if (std::memcmp(type, "tRNS", 4) == 0) {
            // libpng ignores one after the image data, a second one, one of
            // the wrong length for the colour type and one in a picture that
            // has alpha already.
            bool usable = !imageDataSeen && !transparency &&
                          ((colourType == kColourGrey && length == 2) || (colourType == kColourRgb && length == 6) ||
                           (colourType == kColourPalette && paletteSeen && length > 0 && length <= paletteEntries));
            if (!usable) continue;
            transparency = true;
        }
        if (isImageData) {
            for (uint64_t piece = 0; piece < length; piece += kLibpngReadPiece)
                pieceEnds.push_back(zlib.size() + std::min<uint64_t>(length, piece + kLibpngReadPiece));
            zlib.insert(zlib.end(), data, data + length);
            imageDataChunks.emplace_back(png.size(), chunk.size());
        }
        png.insert(png.end(), chunk.begin(), chunk.end());
        if (isEnd) break;
    }
    if (!imageDataSeen || zlib.size() < 4) return DecodeStatus::kNotDecoded;

    // libpng reads the stream to its end and the Adler-32 after it, all
    // within the image data ("Not enough image data" otherwise). stb reads
    // ahead and stops at no end: the stream without its last four bytes,
    // once followed by zeros and once by ones, inflates alike only when it
    // ends before them.
    std::vector<uint8_t> stream(zlib.begin(), zlib.end() - 4);
    stream.insert(stream.end(), kFollowingBytes, 0x00);
    std::vector<uint8_t> inflated = Inflate(stream);
    std::fill(stream.end() - kFollowingBytes, stream.end(), 0xFF);
    std::vector<PassRows> passes = ImageDataRows(width, height, bitDepth, colourType, interlaced);
    if (inflated.empty() || Inflate(stream) != inflated) {
        // stb drops all its output at damage. libpng keeps the picture when
        // the damage comes after the rows; stb then gets the rows alone, as
        // stored blocks in one IDAT in place of the file's.
        std::vector<uint8_t> rows;
        InflateReport report = InflateImageData(zlib, passes, rows);
        if (!LibpngKeepsRows(report, ImageDataBytes(passes), pieceEnds)) return DecodeStatus::kNotDecoded;
        std::vector<uint8_t> stored = StoredZlibStream(rows);
        std::vector<uint8_t> imageData = MakeChunk("IDAT", stored.data(), stored.size());
        for (auto c = imageDataChunks.rbegin(); c != imageDataChunks.rend(); ++c)
            png.erase(png.begin() + long(c->first), png.begin() + long(c->first + c->second));
        png.insert(png.begin() + long(imageDataChunks.front().first), imageData.begin(), imageData.end());
        return DecodeStatus::kDecoded;
    }
    size_t inflatedBytes = inflated.size();
    uint32_t adler = Adler32(inflated.data(), inflatedBytes);
    // libpng meets the Adler-32 while it reads the last row only when the
    // stream ends there; after more data than the rows need, it only warns.
    bool moreThanTheRows = uint64_t(inflatedBytes) > ImageDataBytes(passes);
    if (adler != GetBigEndian32(zlib.data() + zlib.size() - 4) && !moreThanTheRows) return DecodeStatus::kNotDecoded;
    // stb also takes streams zlib refuses: code sets that leave codes unused,
    // distances past the window the stream's header gives.
    std::vector<uint8_t> rows;
    InflateReport report = InflateImageData(zlib, passes, rows);
    if (report.ending == InflateReport::Ending::kDamaged && !LibpngKeepsRows(report, ImageDataBytes(passes), pieceEnds))
        return DecodeStatus::kNotDecoded;
    return DecodeStatus::kDecoded;
}

}  // namespace

DecodeStatus DecodeWithStb(std::FILE* file, DecodedRows* out) {
    *out = DecodedRows{};
    std::vector<uint8_t> png, zlib;
    DecodeStatus status = ReadCheckedPng(file, png, zlib);
    if (status != DecodeStatus::kDecoded) return status;
    if (png.size() > size_t(INT32_MAX)) return DecodeStatus::kTooLarge;
    int width = 0, height = 0, channelsInFile = 0;
    // Three channels: grey repeated, palettes expanded, alpha dropped.
    out->rows = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channelsInFile, 3);
    if (!out->rows) return DecodeStatus::kNotDecoded;
    out->width = uint32_t(width);
    out->height = uint32_t(height);
    out->channels = 3;
    out->rowBytes = size_t(width) * 3;
    return DecodeStatus::kDecoded;
}

}  // namespace image
