// PNG decoding with libpng, the native programs' decoder.
#include <png.h>

#include <cstdint>
#include <cstdlib>

#include "core/system.h"
#include "image/png_decode.h"

namespace image {

namespace {

constexpr int kSignatureBytes = 8;

// Everything the decode keeps across a libpng error lives here, behind a
// pointer, never in locals of the function that called setjmp.
struct Decode {
    FILE* file;
    png_structp png;
    png_infop info;
    png_bytepp rowTable;
    DecodedRows* out;
};

// Bytes per pixel that libpng delivers after the expand transform.
int ChannelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 0;
    }
}

// Reads the header and the whole image into d->out->rows. A libpng error
// comes back here through longjmp; this frame holds no C++ object with a
// destructor, and what it has allocated is found in *d by the caller.
DecodeStatus ReadRows(Decode* d) {
    if (setjmp(png_jmpbuf(d->png))) return DecodeStatus::kNotDecoded;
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

    DecodedRows* out = d->out;
    out->width = png_get_image_width(d->png, d->info);
    out->height = png_get_image_height(d->png, d->info);
    colorType = png_get_color_type(d->png, d->info);
    bitDepth = png_get_bit_depth(d->png, d->info);
    if (bitDepth == 16) return DecodeStatus::kSixteenBit;
    out->channels = ChannelsOf(colorType);
    if (out->channels == 0 || bitDepth != 8) return DecodeStatus::kNotDecoded;

    // Refuse before allocating anything that would not fit.
    out->rowBytes = png_get_rowbytes(d->png, d->info);
    if (!PictureFitsAllocator(out->width, out->height, out->rowBytes)) return DecodeStatus::kTooLarge;

    out->rows = static_cast<png_bytep>(core::AllocChecked(uint32_t(out->rowBytes * out->height)));
    d->rowTable = static_cast<png_bytepp>(core::AllocChecked(uint32_t(out->height * sizeof(png_bytep))));
    for (uint32_t y = 0; y < out->height; ++y) d->rowTable[y] = out->rows + size_t(y) * out->rowBytes;
    png_read_image(d->png, d->rowTable);
    png_read_end(d->png, nullptr);
    return DecodeStatus::kDecoded;
}

DecodeStatus DecodeFile(Decode* d) {
    png_byte signature[kSignatureBytes];
    if (std::fread(signature, 1, kSignatureBytes, d->file) != kSignatureBytes) return DecodeStatus::kNotDecoded;
    if (png_sig_cmp(signature, 0, kSignatureBytes) != 0) return DecodeStatus::kNotDecoded;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!d->png) return DecodeStatus::kNotDecoded;
    d->info = png_create_info_struct(d->png);
    if (!d->info) return DecodeStatus::kNotDecoded;
    return ReadRows(d);
}

}  // namespace

DecodeStatus DecodeWithLibpng(std::FILE* file, DecodedRows* out) {
    *out = DecodedRows{};
    Decode d = {file, nullptr, nullptr, nullptr, out};
    DecodeStatus status = DecodeFile(&d);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    std::free(d.rowTable);
    if (status != DecodeStatus::kDecoded) {
        std::free(out->rows);
        out->rows = nullptr;
    }
    return status;
}

}  // namespace image
