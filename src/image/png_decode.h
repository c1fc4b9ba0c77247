// The PNG decoders behind LoadPng: libpng in the native programs, stb_image in the web build.
#pragma once
#include <cstdint>
#include <cstdio>

namespace image {

enum class DecodeStatus {
    kDecoded,
    kNotDecoded,  // not a PNG, or damaged: libpng would reject it
    kSixteenBit,
    kTooLarge,  // a size that does not fit the 32-bit allocator
};

// A decoded picture at 8 bits per sample: palettes and low-depth grey
// expanded, `channels` bytes per pixel (1 grey, 2 grey and alpha, 3 red green
// blue, 4 with alpha), rows rowBytes apart. rows comes from malloc.
struct DecodedRows {
    uint8_t* rows = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    int channels = 0;
};

// Both read the PNG from the file's current position and accept and reject the same files:
// a bad CRC in a critical chunk, a damaged header or a bad zlib Adler-32 met
// with the last row is kNotDecoded, a deflate stream damaged only after the
// rows keeps the picture, a damaged ancillary chunk is skipped,
// pictures over a million columns or rows are kNotDecoded, 16-bit ones
// kSixteenBit, whatever their image data. On any status but kDecoded, rows is
// nullptr.
DecodeStatus DecodeWithLibpng(std::FILE* file, DecodedRows* out);
DecodeStatus DecodeWithStb(std::FILE* file, DecodedRows* out);

// The decoder LoadPng uses: the build's own (tests compare the two).
extern DecodeStatus (*DecodePicture)(std::FILE* file, DecodedRows* out);

// Every buffer made from a picture must fit a 32-bit size.
inline bool FitsAllocator(uint64_t bytes) { return bytes <= UINT32_MAX; }
// The rows, the row table, the picture and an Image of words of a picture this size fit.
bool PictureFitsAllocator(uint32_t width, uint32_t height, uint64_t rowBytes);

}  // namespace image
