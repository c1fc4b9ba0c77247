// PNG pictures decoded by libpng's rules (libpng, or stb_image on the web), and their conversion to the show's pixels.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace image {

// Destination layouts of the copy operations, in 32-bit words.
constexpr int32_t kFrameRowPixels = 640;  // fixed, whatever ScreenConfig says
constexpr int32_t kWideTextureWidth = 1024;
constexpr int32_t kWideTextureHeight = 512;
constexpr int32_t kSmallTextureSize = 256;

// Decodes the PNG file or Archive member `name` into width x height x 3 bytes,
// blue, green, red per pixel, rows top to bottom without gaps (a decoded
// picture; release it with std::free). Grey pictures come out as colour ones
// with the grey byte repeated; alpha is dropped. The size goes to
// core::Screen.width and height (PictureInfo). Never returns on failure:
// ErrorCode 2 with the name for a file that is not a PNG or that libpng
// would reject, ErrorCode 6 for a picture too large to hold, and for a 16-bit
// picture two lines on the error output and exit status 1.
uint8_t* LoadPng(const char* name);

// Decodes `name` into a new Image of 0x00RRGGBB words (never released).
void LoadImage(const char* name, Image* image);

// Write the decoded picture as words with a zero fourth byte; the size is the
// PictureInfo of the picture decoded last. No clipping: the frame has rows of
// 640 words and a wider picture runs into the next row; the textures wrap
// (pixel (x, y) goes to (x mod width, y mod height)). The picture is kept.
void CopyPictureToFrame(const uint8_t* picture, Pixel* destination);
void CopyPictureToWideTexture(const uint8_t* picture, Pixel* destination);
void CopyPictureToSmallTexture(const uint8_t* picture, Pixel* destination);

}  // namespace image
