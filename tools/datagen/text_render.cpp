// Text rendering for the generated pictures: FreeType with the DejaVu fonts.
#include "datagen/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

namespace datagen {

namespace {

// Values outside the four enum cases fall through the switch and get the regular sans file.
const char* FontFile(Font font) {
    switch (font) {
        case Font::kSans:
            return "DejaVuSans.ttf";
        case Font::kSansBold:
            return "DejaVuSans-Bold.ttf";
        case Font::kMono:
            return "DejaVuSansMono.ttf";
        case Font::kMonoBold:
            return "DejaVuSansMono-Bold.ttf";
    }
    return "DejaVuSans.ttf";
}

// The library and the faces live for the whole run of the generator.
FT_Face Face(Font font) {
    // The library is started on the first call, and each face is loaded on the first request for
    // its font, then kept; the four slots are indexed by int(font), one per enum value.
    static FT_Library library = nullptr;
    static FT_Face faces[4] = {};
    if (!library && FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType could not start");
    // A reference, so FT_New_Face stores the new face straight into its cache slot.
    FT_Face& face = faces[int(font)];
    if (!face) {
        std::string path = std::string(MORVA_FONT_DIR) + "/" + FontFile(font);
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) throw std::runtime_error(path + ": cannot load font");
    }
    return face;
}

// The lead byte alone sets how many continuation bytes follow, each adding six low bits; for
// example 0xC3 0xA9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9. A sequence cut off at the end keeps
// the bits read so far.
std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        for (int k = 1; k <= extra && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

// The coverage is row-major, width × height bytes from 0 to 255; y is negative above the baseline.
struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // top-left relative to the pen origin line
    std::vector<uint8_t> coverage;
};

}  // namespace

// The first pass renders every glyph and grows the ink box; the second places each glyph at its
// offset from the box's left and top.
Mask RenderText(const std::string& text, Font font, int pixelSize, int tracking) {
    FT_Face face = Face(font);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) throw std::runtime_error("cannot set font size");
    std::vector<Glyph> glyphs;
    int pen = 0;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (char32_t code : DecodeUtf8(text)) {
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0) throw std::runtime_error("cannot render glyph");
        FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.x = pen + slot->bitmap_left;
        g.y = -slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.height = int(slot->bitmap.rows);
        g.coverage.resize(size_t(g.width) * g.height);
        for (int row = 0; row < g.height; ++row) {
            // The pitch can exceed the width, so the copy goes row by row.
            const uint8_t* src = slot->bitmap.buffer + ptrdiff_t(row) * slot->bitmap.pitch;
            std::copy(src, src + g.width, g.coverage.begin() + ptrdiff_t(row) * g.width);
        }
        // Inkless glyphs such as spaces move the pen but leave the box alone.
        if (g.width > 0 && g.height > 0) {
            left = std::min(left, g.x);
            top = std::min(top, g.y);
            right = std::max(right, g.x + g.width);
            bottom = std::max(bottom, g.y + g.height);
        }
        // The advance is in 26.6 fixed point: 640 >> 6 is 10 pixels.
        pen += int(slot->advance.x >> 6) + tracking;
        glyphs.push_back(std::move(g));
    }
    // Text with no ink at all gives a 1 × 1 mask.
    if (left == INT_MAX) return Mask(1, 1);
    Mask mask(right - left, bottom - top);
    for (const Glyph& g : glyphs) {
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                float& v = mask.Ref(g.x - left + col, g.y - top + row);
                // Taking the maximum, and not the sum, keeps overlapping glyphs from adding up.
                v = std::max(v, g.coverage[size_t(row) * g.width + col] / 255.0f);
            }
        }
    }
    return mask;
}

// Each step down renders the whole text again; the search stops at size 6 even when the text is
// still wider.
int FitTextSize(const std::string& text, Font font, int maxSize, int maxWidth, int tracking) {
    int size = maxSize;
    while (size > 6 && RenderText(text, font, size, tracking).width > maxWidth) --size;
    return size;
}

}  // namespace datagen
