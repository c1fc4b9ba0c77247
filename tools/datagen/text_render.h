// Text rendering for the generated pictures: FreeType with the DejaVu fonts.
#pragma once
#include <string>

#include "datagen/paint.h"

namespace datagen {

enum class Font { kSans, kSansBold, kMono, kMonoBold };

// The text (UTF-8) as a coverage mask cropped to its ink, at the given pixel
// size, with `tracking` extra pixels between letters. Throws
// std::runtime_error when the font cannot be loaded.
Mask RenderText(const std::string& text, Font font, int pixelSize, int tracking = 0);

// The largest pixel size (at most maxSize) at which the text fits maxWidth.
int FitTextSize(const std::string& text, Font font, int maxSize, int maxWidth, int tracking = 0);

}  // namespace datagen
