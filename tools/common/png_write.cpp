// PNG encoding of RGB pictures and frames, for the generator, the renderer and the tests.
#include "common/png_write.h"

#include <stdexcept>

namespace toolkit {

namespace {
// libpng's write callback: appends each block to the vector set as the io pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Nothing to flush, because the bytes are already in memory.
void NoFlush(png_structp) {}
}  // namespace

void WritePngToMemory(png_structp png, std::vector<uint8_t>* out) { png_set_write_fn(png, out, AppendBytes, NoFlush); }

std::vector<uint8_t> EncodePng(const RgbPicture& picture) {
    // For example, a 4 x 2 picture must have exactly 24 bytes.
    if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != size_t(picture.width) * picture.height * 3) {
        throw std::invalid_argument("EncodePng: size and bytes disagree");
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("EncodePng: libpng could not start");
    }
    // libpng reports an error by jumping back here; the structures are freed and the error becomes
    // an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("EncodePng: libpng failed");
    }
    WritePngToMemory(png, &out);
    // A fixed level, so that the same picture always gives the same bytes.
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        // Row y starts at byte y * width * 3; the cast is needed because libpng takes a non-const
        // row pointer.
        png_write_row(png, const_cast<png_bytep>(&picture.rgb[size_t(y) * picture.width * 3]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 0x00FF8000 becomes 255, 128, 0; pixels must hold width * height words.
RgbPicture PictureFromPixels(const uint32_t* pixels, int width, int height) {
    RgbPicture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        picture.rgb[i * 3 + 0] = uint8_t(pixels[i] >> 16);
        picture.rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
        picture.rgb[i * 3 + 2] = uint8_t(pixels[i]);
    }
    return picture;
}

}  // namespace toolkit
