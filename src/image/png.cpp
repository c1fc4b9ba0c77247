// PNG pictures decoded, and their conversion to the show's 32-bit pixels.
#include "image/png.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/archive.h"
#include "core/errors.h"
#include "core/screen.h"
#include "core/system.h"
#include "image/png_decode.h"

namespace image {

namespace {

constexpr int kPictureChannels = 3;  // blue, green, red

// The decoded rows as blue, green, red; grey repeats its one byte and any
// alpha byte is skipped.
uint8_t* ConvertRows(const DecodedRows* d) {
    size_t pixels = size_t(d->width) * d->height;
    auto* picture = static_cast<uint8_t*>(core::AllocChecked(uint32_t(pixels * kPictureChannels)));
    uint8_t* out = picture;
    for (uint32_t y = 0; y < d->height; ++y) {
        const uint8_t* in = d->rows + size_t(y) * d->rowBytes;
        for (uint32_t x = 0; x < d->width; ++x, in += d->channels, out += kPictureChannels) {
            bool grey = d->channels <= 2;
            out[0] = grey ? in[0] : in[2];
            out[1] = grey ? in[0] : in[1];
            out[2] = in[0];
        }
    }
    return picture;
}

// Picture pixel (x, y) as a word: blue, green, red, zero.
inline Pixel WordOf(const uint8_t* picture, size_t index) {
    const uint8_t* p = picture + index * kPictureChannels;
    return Pixel(p[0]) | Pixel(p[1]) << 8 | Pixel(p[2]) << 16;
}

}  // namespace

#ifdef __EMSCRIPTEN__
DecodeStatus (*DecodePicture)(std::FILE*, DecodedRows*) = DecodeWithStb;
#else
DecodeStatus (*DecodePicture)(std::FILE*, DecodedRows*) = DecodeWithLibpng;
#endif

bool PictureFitsAllocator(uint32_t width, uint32_t height, uint64_t rowBytes) {
    uint64_t pixels = uint64_t(width) * height;
    return FitsAllocator(rowBytes * height) && FitsAllocator(pixels * sizeof(Pixel)) &&
           FitsAllocator(uint64_t(height) * sizeof(void*)) && FitsAllocator(pixels * kPictureChannels);
}

uint8_t* LoadPng(const char* name) {
    DecodedRows d;
    std::FILE* file = core::OpenDataFile(name);
    DecodeStatus status = DecodePicture(file, &d);
    std::fclose(file);

    if (status == DecodeStatus::kSixteenBit) {
        std::fputs("PNG2PNM\n", stderr);
        std::fputs("Error:  16 bit PNG not avaiable\n", stderr);
        std::fflush(stderr);
        core::EndProgram(1);
    }
    if (status == DecodeStatus::kTooLarge) core::FatalError(core::kErrorInternalMemory);
    if (status != DecodeStatus::kDecoded) core::FatalError(core::kErrorIo, name);

    core::Screen.width = int32_t(d.width);
    core::Screen.height = int32_t(d.height);
    uint8_t* picture = ConvertRows(&d);
    std::free(d.rows);
    return picture;
}

void LoadImage(const char* name, Image* image) {
    uint8_t* picture = LoadPng(name);
    int32_t width = core::Screen.width;
    int32_t height = core::Screen.height;
    size_t pixels = size_t(width) * size_t(height);
    image->width = width;
    image->height = height;
    // LoadPng has refused pictures whose words would not fit a 32-bit size.
    image->pixels = static_cast<Pixel*>(core::AllocChecked(uint32_t(pixels * sizeof(Pixel))));
    for (size_t i = 0; i < pixels; ++i) image->pixels[i] = WordOf(picture, i);
    std::free(picture);
}

void CopyPictureToFrame(const uint8_t* picture, Pixel* destination) {
    int32_t width = core::Screen.width;
    int32_t height = core::Screen.height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            destination[size_t(y) * kFrameRowPixels + size_t(x)] = WordOf(picture, size_t(y) * width + x);
        }
    }
}

namespace {
// Picture pixel (x, y) to texel (x mod width, y mod height) of a texture whose
// sides are powers of two.
void CopyPictureWrapped(const uint8_t* picture, Pixel* destination, int32_t textureWidth, int32_t textureHeight) {
    int32_t width = core::Screen.width;
    int32_t height = core::Screen.height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            size_t texel = size_t(y & (textureHeight - 1)) * textureWidth + (x & (textureWidth - 1));
            destination[texel] = WordOf(picture, size_t(y) * width + x);
        }
    }
}
}  // namespace

void CopyPictureToWideTexture(const uint8_t* picture, Pixel* destination) {
    CopyPictureWrapped(picture, destination, kWideTextureWidth, kWideTextureHeight);
}

void CopyPictureToSmallTexture(const uint8_t* picture, Pixel* destination) {
    CopyPictureWrapped(picture, destination, kSmallTextureSize, kSmallTextureSize);
}

}  // namespace image
