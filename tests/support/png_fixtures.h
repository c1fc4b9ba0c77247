// PNG files for the decoder tests and the fuzz seeds: every colour type and depth written by libpng, and damaged ones.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A PNG as libpng should write it: rows already packed at the bit depth.
struct PngFixture {
    uint32_t width = 1;
    uint32_t height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // tRNS of a palette picture
    bool hasTransparentColour = false;   // tRNS of a grey or RGB picture
    png_color_16 transparentColour = {};
    std::vector<uint8_t> rows;
};

// The file's bytes; throws std::runtime_error when libpng refuses the fixture.
std::vector<uint8_t> WritePng(const PngFixture& f);

struct Rgb {
    uint8_t r, g, b;
};

enum class Colours { kFull, kFour, kGrey, kGrey4, kGrey2, kBlackWhite };

// The distinct colours a format can hold; grey ones are what low depths expand to.
std::vector<Rgb> ColoursOf(Colours set);

// Which colour pixel (x, y) has.
size_t IndexAt(uint32_t x, uint32_t y, size_t count);

struct Format {
    const char* name;
    int colorType;
    int bitDepth;
    Colours colours;
    bool interlaced = false;
    bool paletteAlpha = false;       // tRNS on a palette
    bool transparentColour = false;  // tRNS naming one colour of a grey or RGB picture
    size_t paletteEntries = 0;       // a palette of only the first colours (0: all); the pixels still use all
};

// Every colour type and depth the show's pictures could have, 16 bits aside.
extern const std::vector<Format> kPngFormats;

// A picture of the format whose pixel (x, y) has colour IndexAt(x, y).
PngFixture MakeFixture(const Format& format, uint32_t width, uint32_t height);

// The colour a decoder must give pixel (x, y) of MakeFixture's picture: its
// colour, or black where it indexes past a short palette (as libpng gives it).
Rgb ExpectedColour(const Format& format, uint32_t x, uint32_t y);

// ------------------------------------------------------------ damaged files

// A 40 x 30 RGB picture.
std::vector<uint8_t> ValidRgbPng();
// 2 x 2 RGB at 16 bits per sample.
PngFixture SixteenBit();

// A chunk with its length and CRC appended to png.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data);

// A header claiming the given size, then the start of the image data: enough
// for libpng to report the size, far too little to read the picture.
std::vector<uint8_t> HeaderOnly(uint32_t width, uint32_t height, int colorType);

// The chunk's CRC field, flipped.
std::vector<uint8_t> WithBadCrc(std::vector<uint8_t> png, const char* type);

// The file cut two bytes into the data of the first chunk of this type.
std::vector<uint8_t> CutInsideChunk(std::vector<uint8_t> png, const char* type);

// The IHDR data byte at `field` (0 to 12) set to value, the chunk's CRC right.
std::vector<uint8_t> WithHeaderByte(std::vector<uint8_t> png, size_t field, uint8_t value);

// The zlib Adler-32 at the end of the image data changed, every chunk CRC
// still right: only a decoder that checks the Adler-32 notices.
std::vector<uint8_t> WithBadAdler(std::vector<uint8_t> png);

// A chunk of that type and data inserted before IEND.
std::vector<uint8_t> WithChunkBeforeEnd(const std::vector<uint8_t>& valid, const char* type,
                                        const std::vector<uint8_t>& data);

// A text chunk with a wrong CRC before IEND: libpng warns and skips it.
std::vector<uint8_t> WithDamagedTextChunk(const std::vector<uint8_t>& valid);

}  // namespace testsupport
