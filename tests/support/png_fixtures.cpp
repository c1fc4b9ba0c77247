// PNG files for the decoder tests and the fuzz seeds: every colour type and depth written by libpng, and damaged ones.
#include "support/png_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "common/png_write.h"
#include "core/byte_order.h"

namespace testsupport {

namespace {

// The setjmp frame holds no object with a destructor; everything is in the arguments.
bool WriteWithLibpng(const PngFixture* f, std::vector<uint8_t>* out, png_bytepp rowTable) {
    // libpng reports a failure by longjmp to the setjmp below; that path destroys both structs and
    // returns false, which WritePng turns into std::runtime_error.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    toolkit::WritePngToMemory(png, out);
    // Without this, libpng would refuse the pixels of the "-short" formats, whose indices run past
    // paletteEntries.
    png_set_check_for_invalid_index(png, 0);  // short palettes are written as they are
    png_set_IHDR(png, info, f->width, f->height, f->bitDepth, f->colorType,
                 f->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f->palette.empty()) png_set_PLTE(png, info, f->palette.data(), int(f->palette.size()));
    if (!f->paletteAlpha.empty()) {
        // One alpha byte per palette entry, so tRNS reaches exactly as far as PLTE, short palettes
        // included.
        png_set_tRNS(png, info, f->paletteAlpha.data(), int(f->paletteAlpha.size()), nullptr);
    }
    // For grey pictures libpng takes the gray field of transparentColour, for RGB ones its red,
    // green and blue; MakeFixture fills both.
    if (f->hasTransparentColour) png_set_tRNS(png, info, nullptr, 0, &f->transparentColour);
    png_write_info(png, info);
    // rowTable holds the rows top to bottom; for Adam7 pictures png_write_image makes the seven
    // passes itself.
    png_write_image(png, rowTable);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Packs value most significant bits first, as PNG does below 8 bits: with bitDepth 2 and index 5,
// bit is 10, so byte 1 gets value shifted left by 8 - 2 - 2 = 4. It ORs, so the row must start
// zeroed and value must fit in bitDepth bits.
void PutSample(std::vector<uint8_t>& row, uint32_t index, int bitDepth, unsigned value) {
    size_t bit = size_t(index) * bitDepth;
    row[bit / 8] |= uint8_t(value << (8 - bitDepth - bit % 8));
}

// The offset of the first chunk of this type (its length field), or throws.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type) {
    // Chunks start after the 8-byte signature; each is a 4-byte length, a 4-byte type, the data
    // and a 4-byte CRC, so the next one starts 12 + length further on.
    for (size_t at = 8; at + 12 <= png.size();) {
        if (std::equal(type, type + 4, png.begin() + long(at) + 4)) return at;
        at += 12 + size_t(core::GetBigEndian32(&png[at]));
    }
    throw std::runtime_error(std::string("no chunk ") + type);
}

// Puts the right CRC in the chunk at `at`.
void PutRightCrc(std::vector<uint8_t>& png, size_t at) {
    // The CRC covers the type and the data, length + 4 bytes from at + 4, and sits right after the
    // data at at + 8 + length; zlib's crc32 is the CRC PNG uses.
    uint32_t length = core::GetBigEndian32(&png[at]);
    core::PutBigEndian32(&png[at + 8 + length], uint32_t(crc32(0, &png[at + 4], uInt(length + 4))));
}

}  // namespace

// Fields after the colour set are, in order, interlaced, paletteAlpha, transparentColour and
// paletteEntries. Each set fits its depth: a 2-bit palette gets four colours, a 1-bit one two. In
// the short entries the pixels still use every colour, so palette2-short, with one entry, has
// indices 1 to 3 past its palette.
const std::vector<Format> kPngFormats = {
    {"rgb", PNG_COLOR_TYPE_RGB, 8, Colours::kFull},
    {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, Colours::kFull},
    {"rgb-trns", PNG_COLOR_TYPE_RGB, 8, Colours::kFull, false, false, true},
    {"palette8", PNG_COLOR_TYPE_PALETTE, 8, Colours::kFull},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, Colours::kFull},
    {"palette2", PNG_COLOR_TYPE_PALETTE, 2, Colours::kFour},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, Colours::kBlackWhite},
    {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, Colours::kFull, false, true},
    {"palette2-trns", PNG_COLOR_TYPE_PALETTE, 2, Colours::kFour, false, true},
    {"rgb-interlaced", PNG_COLOR_TYPE_RGB, 8, Colours::kFull, true},
    {"rgba-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, Colours::kFull, true},
    {"palette4-interlaced", PNG_COLOR_TYPE_PALETTE, 4, Colours::kFull, true},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, Colours::kGrey},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, Colours::kGrey4},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, Colours::kGrey2},
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, Colours::kBlackWhite},
    {"grey8-trns", PNG_COLOR_TYPE_GRAY, 8, Colours::kGrey, false, false, true},
    {"grey4-trns", PNG_COLOR_TYPE_GRAY, 4, Colours::kGrey4, false, false, true},
    {"grey-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, Colours::kGrey},
    {"grey8-interlaced", PNG_COLOR_TYPE_GRAY, 8, Colours::kGrey, true},
    // Pixels that index past the end of the palette.
    {"palette8-short", PNG_COLOR_TYPE_PALETTE, 8, Colours::kFull, false, false, false, 4},
    {"palette8-short-trns", PNG_COLOR_TYPE_PALETTE, 8, Colours::kFull, false, true, false, 7},
    {"palette2-short", PNG_COLOR_TYPE_PALETTE, 2, Colours::kFour, false, false, false, 1},
    {"palette4-short-interlaced", PNG_COLOR_TYPE_PALETTE, 4, Colours::kFull, true, false, false, 3},
};

std::vector<uint8_t> WritePng(const PngFixture& f) {
    std::vector<uint8_t> out;
    // rows must hold height rows of equal length, as MakeFixture packs them; rowBytes is recovered
    // from the total.
    size_t rowBytes = f.rows.size() / f.height;
    std::vector<png_bytep> rowTable(f.height);
    auto* rows = const_cast<png_bytep>(f.rows.data());
    for (size_t y = 0; y < rowTable.size(); ++y) rowTable[y] = rows + y * rowBytes;
    if (!WriteWithLibpng(&f, &out, rowTable.data())) throw std::runtime_error("libpng refused the fixture");
    return out;
}

std::vector<Rgb> ColoursOf(Colours set) {
    switch (set) {
        case Colours::kFull:
            return {{0, 0, 0},    {255, 255, 255}, {200, 30, 10}, {5, 180, 250},   {77, 77, 77},
                    {12, 34, 56}, {255, 0, 128},   {1, 2, 3},     {254, 253, 252}, {90, 200, 140}};
        case Colours::kFour:
            return {{9, 8, 7}, {250, 0, 0}, {0, 250, 0}, {30, 60, 240}};
        case Colours::kGrey:
            return {{0, 0, 0}, {1, 1, 1}, {128, 128, 128}, {200, 200, 200}, {255, 255, 255}};
        // Multiples of 17, so a 4-bit sample expands back exactly: 136 >> 4 is 8, and 8 × 17 is
        // 136.
        case Colours::kGrey4:
            return {{0, 0, 0}, {17, 17, 17}, {136, 136, 136}, {255, 255, 255}};
        case Colours::kGrey2:
            return {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};
        case Colours::kBlackWhite:
            return {{0, 0, 0}, {255, 255, 255}};
    }
    return {};
}

// count must not be zero. For x 2, y 1 and count 4: 6 + 5 + 2 = 13, so index 1.
size_t IndexAt(uint32_t x, uint32_t y, size_t count) { return (x * 3 + y * 5 + x * y) % count; }

PngFixture MakeFixture(const Format& format, uint32_t width, uint32_t height) {
    std::vector<Rgb> colours = ColoursOf(format.colours);
    PngFixture f;
    f.width = width;
    f.height = height;
    f.bitDepth = format.bitDepth;
    f.colorType = format.colorType;
    f.interlaced = format.interlaced;
    int samples = format.colorType == PNG_COLOR_TYPE_RGB          ? 3
                  : format.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                  : format.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
    // Rows round up to whole bytes: width 5 at 4 bits with one sample is 20 bits, so 3 bytes.
    size_t rowBytes = (size_t(width) * samples * format.bitDepth + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (uint32_t x = 0; x < width; ++x) {
            size_t index = IndexAt(x, y, colours.size());
            Rgb c = colours[index];
            uint8_t alpha = uint8_t(x * 37 + y * 11);
            switch (format.colorType) {
                case PNG_COLOR_TYPE_PALETTE:
                    // Palette pixels store the colour's index itself, even where a short palette
                    // ends before it.
                    PutSample(row, x, format.bitDepth, unsigned(index));
                    break;
                case PNG_COLOR_TYPE_GRAY:
                    // Grey keeps the top bitDepth bits of the red value: 136 at 4 bits gives 8.
                    PutSample(row, x, format.bitDepth, unsigned(c.r) >> (8 - format.bitDepth));
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    row[x * 2] = c.r;
                    row[x * 2 + 1] = alpha;
                    break;
                case PNG_COLOR_TYPE_RGB:
                    row[x * 3] = c.r;
                    row[x * 3 + 1] = c.g;
                    row[x * 3 + 2] = c.b;
                    break;
                case PNG_COLOR_TYPE_RGB_ALPHA:
                    row[x * 4] = c.r;
                    row[x * 4 + 1] = c.g;
                    row[x * 4 + 2] = c.b;
                    row[x * 4 + 3] = alpha;
                    break;
            }
        }
        f.rows.insert(f.rows.end(), row.begin(), row.end());
    }
    if (format.colorType == PNG_COLOR_TYPE_PALETTE) {
        size_t entries = format.paletteEntries ? format.paletteEntries : colours.size();
        for (size_t i = 0; i < entries; ++i) f.palette.push_back({colours[i].r, colours[i].g, colours[i].b});
    }
    if (format.paletteAlpha) {
        // png_byte truncates: entry 5 gets 300, so 44.
        for (size_t i = 0; i < f.palette.size(); ++i) f.paletteAlpha.push_back(png_byte(i * 60));
    }
    if (format.transparentColour) {
        f.hasTransparentColour = true;
        // The second colour of the set is the transparent one; the gray field is scaled to the
        // sample depth, so grey4's 17 becomes 17 >> 4 = 1, while at 8 bits the shift is 0.
        Rgb c = colours[1];
        int shift = 8 - format.bitDepth;
        f.transparentColour = {0, c.r, c.g, c.b, png_uint_16(c.r >> shift)};
    }
    return f;
}

// Recomputes the index as MakeFixture does; only palettes cut short by paletteEntries give black.
// For palette2-short, pixel (1, 0) has index 3 and is black, while (0, 0) keeps colour 0.
// Transparency is not part of the answer.
Rgb ExpectedColour(const Format& format, uint32_t x, uint32_t y) {
    std::vector<Rgb> colours = ColoursOf(format.colours);
    size_t index = IndexAt(x, y, colours.size());
    bool pastPalette =
        format.colorType == PNG_COLOR_TYPE_PALETTE && format.paletteEntries != 0 && index >= format.paletteEntries;
    return pastPalette ? Rgb{0, 0, 0} : colours[index];
}

// ------------------------------------------------------------ damaged files

std::vector<uint8_t> ValidRgbPng() {
    return WritePng(MakeFixture({"rgb", PNG_COLOR_TYPE_RGB, 8, Colours::kFull}, 40, 30));
}

void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    // A chunk is the 4-byte big-endian length, the type, the data and a CRC over type and data: 10
    // bytes of data make a 22-byte chunk. type must have at least four bytes.
    std::vector<uint8_t> chunk(8 + data.size() + 4);
    core::PutBigEndian32(&chunk[0], uint32_t(data.size()));
    std::copy(type, type + 4, &chunk[4]);
    std::copy(data.begin(), data.end(), &chunk[8]);
    core::PutBigEndian32(&chunk[8 + data.size()], uint32_t(crc32(0, &chunk[4], uInt(4 + data.size()))));
    png.insert(png.end(), chunk.begin(), chunk.end());
}

std::vector<uint8_t> HeaderOnly(uint32_t width, uint32_t height, int colorType) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR's 13 bytes: width and height big-endian, depth 8, the colour type, then compression,
    // filter and interlace all 0; no IEND follows the IDAT.
    std::vector<uint8_t> header = {0, 0, 0, 0, 0, 0, 0, 0, 8, uint8_t(colorType), 0, 0, 0};
    core::PutBigEndian32(&header[0], width);
    core::PutBigEndian32(&header[4], height);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x60});
    return png;
}

std::vector<uint8_t> WithBadCrc(std::vector<uint8_t> png, const char* type) {
    size_t at = FindChunk(png, type);
    // Flipping one bit makes the stored CRC certain to differ from the right one; png is a copy,
    // so the caller's bytes stay whole.
    png[at + 8 + core::GetBigEndian32(&png[at])] ^= 0x40;
    return png;
}

std::vector<uint8_t> CutInsideChunk(std::vector<uint8_t> png, const char* type) {
    // Keeps the chunk's length, type and two data bytes, so the chunk must hold at least two data
    // bytes for the cut to fall inside its data.
    png.resize(FindChunk(png, type) + 8 + 2);
    return png;
}

std::vector<uint8_t> WithHeaderByte(std::vector<uint8_t> png, size_t field, uint8_t value) {
    size_t at = FindChunk(png, "IHDR");
    // field counts from the start of IHDR's data: 0 to 3 width, 4 to 7 height, 8 depth, 9 colour
    // type, then compression, filter and interlace.
    png[at + 8 + field] = value;
    PutRightCrc(png, at);
    return png;
}

std::vector<uint8_t> WithBadAdler(std::vector<uint8_t> png) {
    size_t at = FindChunk(png, "IDAT");
    uint32_t length = core::GetBigEndian32(&png[at]);
    // zlib ends its stream with the Adler-32, so the last byte of this IDAT belongs to it only
    // when the first IDAT is also the last one.
    png[at + 8 + length - 1] ^= 0x01;
    PutRightCrc(png, at);
    return png;
}

std::vector<uint8_t> WithChunkBeforeEnd(const std::vector<uint8_t>& valid, const char* type,
                                        const std::vector<uint8_t>& data) {
    // valid must end with IEND, 12 bytes with no data; the new chunk goes between everything
    // before it and IEND.
    std::vector<uint8_t> png(valid.begin(), valid.end() - 12);
    AppendChunk(png, type, data);
    png.insert(png.end(), valid.end() - 12, valid.end());
    return png;
}

std::vector<uint8_t> WithDamagedTextChunk(const std::vector<uint8_t>& valid) {
    std::vector<uint8_t> png = WithChunkBeforeEnd(valid, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    // IEND is the last 12 bytes, so the byte just before it is the last of the tEXt CRC.
    png[png.size() - 12 - 1] ^= 0x01;  // the text chunk's CRC
    return png;
}

PngFixture SixteenBit() {
    PngFixture f;
    f.width = 2;
    f.height = 2;
    f.bitDepth = 16;
    // Colour type stays RGB: three 16-bit samples make 6 bytes per pixel, so 24 bytes in two
    // 12-byte rows, every sample 0x8080.
    f.rows.assign(2 * 2 * 6, 0x80);
    return f;
}

}  // namespace testsupport
