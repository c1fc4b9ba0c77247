// PNG pictures decoded with libpng, and their conversion to the show's 32-bit pixels.
#include "image/png.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/archive.h"
#include "core/errors.h"
#include "core/system.h"
#include "core/screen.h"

namespace image {

namespace {

constexpr int kSignatureBytes = 8;
constexpr int kPictureChannels = 3;  // blue, green, red

enum DecodeStatus {
    kDecoded,
    kNotDecoded,  // not a PNG, or libpng rejected it
    kSixteenBit,
    kTooLarge,  // a size that does not fit the 32-bit allocator
};

// Everything the decode keeps across a libpng error lives here, behind a
// pointer, never in locals of the function that called setjmp.
struct Decode {
    FILE* file;
    png_structp png;
    png_infop info;
    png_bytep rows;
    png_bytepp rowTable;
    uint32_t width;
    uint32_t height;
    size_t rowBytes;
    int channels;
};

// Bytes per pixel that libpng delivers after the expand transform.
int ChannelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 0;
    }
}

bool FitsAllocator(uint64_t bytes) { return bytes <= UINT32_MAX; }

// Reads the header and the whole image into d->rows. A libpng error comes
// back here through longjmp; this frame holds no C++ object with a
// destructor, and what it has allocated is found in *d by the caller.
DecodeStatus ReadRows(Decode* d) {
    if (setjmp(png_jmpbuf(d->png))) return kNotDecoded;
    png_init_io(d->png, d->file);
    png_set_sig_bytes(d->png, kSignatureBytes);
    png_read_info(d->png, d->info);

    int colorType = png_get_color_type(d->png, d->info);
    int bitDepth = png_get_bit_depth(d->png, d->info);
    if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(d->png, d->info, PNG_INFO_tRNS)) {
        png_set_expand(d->png);
    }
    // Not a pixel transform: libpng would turn it on itself in
    // png_read_image, with a warning.
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);

    d->width = png_get_image_width(d->png, d->info);
    d->height = png_get_image_height(d->png, d->info);
    colorType = png_get_color_type(d->png, d->info);
    bitDepth = png_get_bit_depth(d->png, d->info);
    if (bitDepth == 16) return kSixteenBit;
    d->channels = ChannelsOf(colorType);
    if (d->channels == 0 || bitDepth != 8) return kNotDecoded;

    // Every later buffer (rows, row table, the picture, an Image of words)
    // must fit a 32-bit size; refuse before allocating any of them.
    d->rowBytes = png_get_rowbytes(d->png, d->info);
    uint64_t pixels = uint64_t(d->width) * d->height;
    if (!FitsAllocator(uint64_t(d->rowBytes) * d->height) || !FitsAllocator(pixels * sizeof(Pixel)) ||
        !FitsAllocator(uint64_t(d->height) * sizeof(png_bytep))) {
        return kTooLarge;
    }

    d->rows = static_cast<png_bytep>(core::AllocChecked(uint32_t(d->rowBytes * d->height)));
    d->rowTable = static_cast<png_bytepp>(core::AllocChecked(uint32_t(d->height * sizeof(png_bytep))));
    for (uint32_t y = 0; y < d->height; ++y) d->rowTable[y] = d->rows + size_t(y) * d->rowBytes;
    png_read_image(d->png, d->rowTable);
    png_read_end(d->png, nullptr);
    return kDecoded;
}

DecodeStatus DecodeFile(Decode* d) {
    png_byte signature[kSignatureBytes];
    if (std::fread(signature, 1, kSignatureBytes, d->file) != kSignatureBytes) return kNotDecoded;
    if (png_sig_cmp(signature, 0, kSignatureBytes) != 0) return kNotDecoded;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!d->png) return kNotDecoded;
    d->info = png_create_info_struct(d->png);
    if (!d->info) return kNotDecoded;
    return ReadRows(d);
}

void ReleaseRows(Decode* d) {
    std::free(d->rows);
    std::free(d->rowTable);
    d->rows = nullptr;
    d->rowTable = nullptr;
}

// The decoded rows as blue, green, red; grey repeats its one byte and any
// alpha byte is skipped.
uint8_t* ConvertRows(const Decode* d) {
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

uint8_t* LoadPng(const char* name) {
    Decode d = {};
    d.file = core::OpenDataFile(name);
    DecodeStatus status = DecodeFile(&d);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    std::fclose(d.file);
    if (status != kDecoded) ReleaseRows(&d);

    if (status == kSixteenBit) {
        std::fputs("PNG2PNM\n", stderr);
        std::fputs("Error:  16 bit PNG not avaiable\n", stderr);
        std::fflush(stderr);
        core::EndProgram(1);
    }
    if (status == kTooLarge) core::FatalError(core::kErrorInternalMemory);
    if (status != kDecoded) core::FatalError(core::kErrorIo, name);

    core::Screen.width = int32_t(d.width);
    core::Screen.height = int32_t(d.height);
    uint8_t* picture = ConvertRows(&d);
    ReleaseRows(&d);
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
