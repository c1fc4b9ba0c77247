// PNG encoding of RGB pictures and frames, for the generator, the renderer and the tests.
#pragma once
#include <png.h>

#include <cstdint>
#include <vector>

namespace toolkit {

// An 8-bit RGB picture: width x height x 3 bytes, red first, rows top to bottom.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Deterministic PNG bytes (no time stamp, fixed compression settings).
std::vector<uint8_t> EncodePng(const RgbPicture& picture);

// Has a libpng write structure append the file's bytes to out.
void WritePngToMemory(png_structp png, std::vector<uint8_t>* out);

// Pixels in the show's 0x00RRGGBB words, as an RGB picture.
RgbPicture PictureFromPixels(const uint32_t* pixels, int width, int height);

}  // namespace toolkit
