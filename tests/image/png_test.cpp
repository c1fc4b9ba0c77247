// PNG loading: every colour type gives the same words, the copy layouts, and the fatal ends.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/archive_read.h"
#include "common/png_write.h"
#include "core/archive.h"
#include "core/errors.h"
#include "core/screen.h"
#include "e2e/show_data.h"
#include "image/png.h"
#include "image/png_decode.h"
#include "support/scoped_state.h"

namespace {

// ------------------------------------------------------------ writing fixtures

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

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

// The setjmp frame holds no object with a destructor; everything is in the arguments.
bool WriteWithLibpng(const PngFixture* f, std::vector<uint8_t>* out, png_bytepp rowTable) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, f->width, f->height, f->bitDepth, f->colorType,
                 f->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f->palette.empty()) png_set_PLTE(png, info, f->palette.data(), int(f->palette.size()));
    if (!f->paletteAlpha.empty()) {
        png_set_tRNS(png, info, f->paletteAlpha.data(), int(f->paletteAlpha.size()), nullptr);
    }
    if (f->hasTransparentColour) png_set_tRNS(png, info, nullptr, 0, &f->transparentColour);
    png_write_info(png, info);
    png_write_image(png, rowTable);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> WritePng(const PngFixture& f) {
    std::vector<uint8_t> out;
    size_t rowBytes = f.rows.size() / f.height;
    std::vector<png_bytep> rowTable(f.height);
    auto* rows = const_cast<png_bytep>(f.rows.data());
    for (size_t y = 0; y < rowTable.size(); ++y) rowTable[y] = rows + y * rowBytes;
    EXPECT_TRUE(WriteWithLibpng(&f, &out, rowTable.data()));
    return out;
}

// ------------------------------------------------------------ pictures

struct Rgb {
    uint8_t r, g, b;
};

Pixel WordOf(Rgb c) { return Pixel(c.r) << 16 | Pixel(c.g) << 8 | c.b; }

enum class Colours { kFull, kFour, kGrey, kGrey4, kGrey2, kBlackWhite };

// The distinct colours a format can hold; grey ones are what low depths expand to.
std::vector<Rgb> ColoursOf(Colours set) {
    switch (set) {
        case Colours::kFull:
            return {{0, 0, 0},    {255, 255, 255}, {200, 30, 10}, {5, 180, 250},   {77, 77, 77},
                    {12, 34, 56}, {255, 0, 128},   {1, 2, 3},     {254, 253, 252}, {90, 200, 140}};
        case Colours::kFour:
            return {{9, 8, 7}, {250, 0, 0}, {0, 250, 0}, {30, 60, 240}};
        case Colours::kGrey:
            return {{0, 0, 0}, {1, 1, 1}, {128, 128, 128}, {200, 200, 200}, {255, 255, 255}};
        case Colours::kGrey4:
            return {{0, 0, 0}, {17, 17, 17}, {136, 136, 136}, {255, 255, 255}};
        case Colours::kGrey2:
            return {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};
        case Colours::kBlackWhite:
            return {{0, 0, 0}, {255, 255, 255}};
    }
    return {};
}

// Which colour pixel (x, y) has.
size_t IndexAt(uint32_t x, uint32_t y, size_t count) { return (x * 3 + y * 5 + x * y) % count; }

struct Format {
    const char* name;
    int colorType;
    int bitDepth;
    Colours colours;
    bool interlaced = false;
    bool paletteAlpha = false;       // tRNS on a palette
    bool transparentColour = false;  // tRNS naming one colour of a grey or RGB picture
};

void PutSample(std::vector<uint8_t>& row, uint32_t index, int bitDepth, unsigned value) {
    size_t bit = size_t(index) * bitDepth;
    row[bit / 8] |= uint8_t(value << (8 - bitDepth - bit % 8));
}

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
    size_t rowBytes = (size_t(width) * samples * format.bitDepth + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (uint32_t x = 0; x < width; ++x) {
            size_t index = IndexAt(x, y, colours.size());
            Rgb c = colours[index];
            uint8_t alpha = uint8_t(x * 37 + y * 11);
            switch (format.colorType) {
                case PNG_COLOR_TYPE_PALETTE:
                    PutSample(row, x, format.bitDepth, unsigned(index));
                    break;
                case PNG_COLOR_TYPE_GRAY:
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
        for (Rgb c : colours) f.palette.push_back({c.r, c.g, c.b});
    }
    if (format.paletteAlpha) {
        for (size_t i = 0; i < colours.size(); ++i) f.paletteAlpha.push_back(png_byte(i * 60));
    }
    if (format.transparentColour) {
        f.hasTransparentColour = true;
        Rgb c = colours[1];
        int shift = 8 - format.bitDepth;
        f.transparentColour = {0, c.r, c.g, c.b, png_uint_16(c.r >> shift)};
    }
    return f;
}

// ------------------------------------------------------------ the fixture

using testsupport::ProgramEnded;

// Every test runs with each decoder: libpng (the native programs') and
// stb_image held to libpng's rules (the web build's).
struct Decoder {
    const char* name;
    image::DecodeStatus (*decode)(std::FILE*, image::DecodedRows*);
};
const Decoder kDecoders[] = {{"libpng", image::DecodeWithLibpng}, {"stb", image::DecodeWithStb}};

class PngTest : public ::testing::TestWithParam<Decoder> {
protected:
    void SetUp() override {
        savedDecoder_ = image::DecodePicture;
        image::DecodePicture = GetParam().decode;
        std::string pattern = ::testing::TempDir() + "morva-png-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        savedArchiveReady_ = core::ArchiveReady;
        core::ArchiveReady = false;  // plain files only
        core::ErrorCode = 0;
        endHook_.emplace();
    }
    void TearDown() override {
        image::DecodePicture = savedDecoder_;
        endHook_.reset();
        core::ErrorCode = 0;
        core::ArchiveReady = savedArchiveReady_;
        std::filesystem::remove_all(directory_);
    }

    std::string Save(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = directory_ + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }

    std::string SavePicture(const std::string& name, const Format& format, uint32_t width, uint32_t height) {
        return Save(name, WritePng(MakeFixture(format, width, height)));
    }

    // An RGB picture whose every pixel differs: red = x, green = y, blue from the high bits.
    std::string SaveCoordinates(const std::string& name, int width, int height) {
        toolkit::RgbPicture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &picture.rgb[(size_t(y) * width + x) * 3];
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t((x >> 8) | (y >> 8) << 4);
            }
        }
        return Save(name, toolkit::EncodePng(picture));
    }
    static Pixel CoordinateWord(int x, int y) {
        return Pixel(uint8_t(x)) << 16 | Pixel(uint8_t(y)) << 8 | Pixel((x >> 8) | (y >> 8) << 4);
    }

    std::string directory_;
    std::optional<testsupport::ScopedEndProgramHook> endHook_;

private:
    bool savedArchiveReady_ = false;
    image::DecodeStatus (*savedDecoder_)(std::FILE*, image::DecodedRows*) = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Decoders, PngTest, ::testing::ValuesIn(kDecoders),
                         [](const ::testing::TestParamInfo<Decoder>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ decoding

const Format kFormats[] = {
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
};

TEST_P(PngTest, EveryColourTypeGivesTheColoursAsWordsWithoutAlpha) {
    const struct { uint32_t width, height; } sizes[] = {{13, 11}, {1, 1}, {9, 1}, {1, 7}};
    for (const Format& format : kFormats) {
        std::vector<Rgb> colours = ColoursOf(format.colours);
        for (auto size : sizes) {
            std::string path = SavePicture(std::string(format.name) + ".png", format, size.width, size.height);
            Image image;
            image::LoadImage(path.c_str(), &image);
            ASSERT_EQ(image.width, int32_t(size.width)) << format.name;
            ASSERT_EQ(image.height, int32_t(size.height)) << format.name;
            ASSERT_NE(image.pixels, nullptr);
            for (uint32_t y = 0; y < size.height; ++y) {
                for (uint32_t x = 0; x < size.width; ++x) {
                    ASSERT_EQ(image.pixels[y * size.width + x], WordOf(colours[IndexAt(x, y, colours.size())]))
                        << format.name << " " << size.width << " x " << size.height << " at (" << x << ", " << y << ")";
                }
            }
            std::free(image.pixels);
        }
    }
}

TEST_P(PngTest, LoadPngGivesBlueGreenRedAndReportsTheSize) {
    toolkit::RgbPicture picture{2, 1, {10, 20, 30, 40, 50, 60}};
    std::string path = Save("two.png", toolkit::EncodePng(picture));
    uint8_t* decoded = image::LoadPng(path.c_str());
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + 6), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
    EXPECT_EQ(core::Screen.width, 2);
    EXPECT_EQ(core::Screen.height, 1);
    std::free(decoded);
}

// ------------------------------------------------------------ copy layouts

TEST_P(PngTest, CopyToFrameUsesRowsOf640Words) {
    constexpr Pixel kUntouched = 0xFFFFFFFF;
    std::string path = SaveCoordinates("small.png", 3, 2);
    uint8_t* picture = image::LoadPng(path.c_str());
    std::vector<Pixel> frame(640 * 3, kUntouched);
    image::CopyPictureToFrame(picture, frame.data());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 640; ++x) {
            Pixel expected = (y < 2 && x < 3) ? CoordinateWord(x, y) : kUntouched;
            ASSERT_EQ(frame[size_t(y) * 640 + x], expected) << "(" << x << ", " << y << ")";
        }
    }
    std::free(picture);
}

// Texel (tx, ty) ends with the last picture pixel in row order that wraps onto it.
struct WrapCase {
    const char* name;
    void (*copy)(const uint8_t*, Pixel*);
    int textureWidth, textureHeight;
    int pictureWidth, pictureHeight;
};

TEST_P(PngTest, CopyToTexturesWrapsAround) {
    constexpr Pixel kUntouched = 0xFFFFFFFF;
    const WrapCase cases[] = {
        {"small 300 x 10", image::CopyPictureToSmallTexture, 256, 256, 300, 10},
        {"small 20 x 260", image::CopyPictureToSmallTexture, 256, 256, 20, 260},
        {"wide 1030 x 514", image::CopyPictureToWideTexture, 1024, 512, 1030, 514},
    };
    for (const WrapCase& c : cases) {
        std::string path = SaveCoordinates("wrap.png", c.pictureWidth, c.pictureHeight);
        uint8_t* picture = image::LoadPng(path.c_str());
        std::vector<Pixel> texture(size_t(c.textureWidth) * c.textureHeight, kUntouched);
        c.copy(picture, texture.data());
        for (int ty = 0; ty < c.textureHeight; ++ty) {
            for (int tx = 0; tx < c.textureWidth; ++tx) {
                Pixel expected = kUntouched;
                if (tx < c.pictureWidth && ty < c.pictureHeight) {
                    int x = tx + c.textureWidth < c.pictureWidth ? tx + c.textureWidth : tx;
                    int y = ty + c.textureHeight < c.pictureHeight ? ty + c.textureHeight : ty;
                    expected = CoordinateWord(x, y);
                }
                ASSERT_EQ(texture[size_t(ty) * c.textureWidth + tx], expected)
                    << c.name << " texel (" << tx << ", " << ty << ")";
            }
        }
        std::free(picture);
    }
}

// ------------------------------------------------------------ fatal ends

std::vector<uint8_t> ValidRgbPng() {
    return WritePng(MakeFixture({"rgb", PNG_COLOR_TYPE_RGB, 8, Colours::kFull}, 40, 30));
}

void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                                  uint8_t(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    chunk.insert(chunk.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    png.insert(png.end(), chunk.begin(), chunk.end());
}

// A header claiming the given size, then the start of the image data: enough
// for libpng to report the size, far too little to read the picture.
std::vector<uint8_t> HeaderOnly(uint32_t width, uint32_t height, int colorType) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(png, "IHDR",
                {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 24),
                 uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height), 8, uint8_t(colorType), 0, 0, 0});
    AppendChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x60});
    return png;
}

// The offset of the first chunk of this type (its length field), or throws.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type) {
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length =
            uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::equal(type, type + 4, png.begin() + long(at) + 4)) return at;
        at += 12 + size_t(length);
    }
    throw std::runtime_error(std::string("no chunk ") + type);
}

uint32_t ChunkLength(const std::vector<uint8_t>& png, size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
}

// The chunk's CRC field, flipped.
std::vector<uint8_t> WithBadCrc(std::vector<uint8_t> png, const char* type) {
    size_t at = FindChunk(png, type);
    png[at + 8 + ChunkLength(png, at)] ^= 0x40;
    return png;
}

// The zlib Adler-32 at the end of the image data changed, every chunk CRC
// still right: only a decoder that checks the Adler-32 notices.
std::vector<uint8_t> WithBadAdler(std::vector<uint8_t> png) {
    size_t at = FindChunk(png, "IDAT");
    uint32_t length = ChunkLength(png, at);
    png[at + 8 + length - 1] ^= 0x01;
    uLong crc = crc32(0, png.data() + at + 4, uInt(length + 4));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

// A text chunk with a wrong CRC before IEND: libpng warns and skips it.
std::vector<uint8_t> WithDamagedTextChunk(const std::vector<uint8_t>& valid) {
    std::vector<uint8_t> png(valid.begin(), valid.end() - 12);
    AppendChunk(png, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    png[png.size() - 1] ^= 0x01;
    png.insert(png.end(), valid.end() - 12, valid.end());
    return png;
}

PngFixture SixteenBit() {
    PngFixture f;
    f.width = 2;
    f.height = 2;
    f.bitDepth = 16;
    f.rows.assign(2 * 2 * 6, 0x80);
    return f;
}

TEST_P(PngTest, FailuresEndTheProgramWithTheirCode) {
    std::vector<uint8_t> valid = ValidRgbPng();
    std::vector<uint8_t> badCrc = valid;
    badCrc[29] ^= 0x01;  // the IHDR checksum
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool create;
        int status;
        int32_t code;
    } cases[] = {
        {"missing.png", {}, false, 0, core::kErrorIo},
        {"empty.png", {}, true, 0, core::kErrorIo},
        {"short.png", std::vector<uint8_t>(valid.begin(), valid.begin() + 7), true, 0, core::kErrorIo},
        {"text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'}, true, 0, core::kErrorIo},
        {"header.png", std::vector<uint8_t>(valid.begin(), valid.begin() + 33), true, 0, core::kErrorIo},
        {"half.png", std::vector<uint8_t>(valid.begin(), valid.begin() + valid.size() / 2), true, 0, core::kErrorIo},
        {"no-end.png", std::vector<uint8_t>(valid.begin(), valid.end() - 12), true, 0, core::kErrorIo},
        {"bad-crc.png", badCrc, true, 0, core::kErrorIo},
        // Past libpng's own limit of a million columns.
        {"wide.png", HeaderOnly(2000000, 1, PNG_COLOR_TYPE_RGB), true, 0, core::kErrorIo},
        // Accepted by libpng, but the rows (70000 x 70000) or the words of the
        // Image (40000 x 30000 x 4) would not fit a 32-bit size.
        {"huge.png", HeaderOnly(70000, 70000, PNG_COLOR_TYPE_RGB), true, 0, core::kErrorInternalMemory},
        {"huge-words.png", HeaderOnly(40000, 30000, PNG_COLOR_TYPE_RGB), true, 0, core::kErrorInternalMemory},
        {"deep.png", WritePng(SixteenBit()), true, 1, core::kErrorNone},
        // The depth is known before the image data is read.
        {"deep-bad-data.png", WithBadCrc(WritePng(SixteenBit()), "IDAT"), true, 1, core::kErrorNone},
        {"bad-data-crc.png", WithBadCrc(valid, "IDAT"), true, 0, core::kErrorIo},
        {"bad-adler.png", WithBadAdler(valid), true, 0, core::kErrorIo},
        // Decoded (status -1: the program goes on).
        {"bad-text-crc.png", WithDamagedTextChunk(valid), true, -1, core::kErrorNone},
    };
    for (const auto& c : cases) {
        std::string path = c.create ? Save(c.name, c.bytes) : directory_ + "/" + c.name;
        core::ErrorCode = 0;
        int status = -1;
        ::testing::internal::CaptureStderr();
        try {
            std::free(image::LoadPng(path.c_str()));
        } catch (const ProgramEnded& ended) {
            status = ended.status;
        }
        std::string errorOutput = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(core::ErrorCode, c.code) << c.name << ": " << errorOutput;
        if (c.code == core::kErrorIo) {
            EXPECT_EQ(core::ErrorMessage(core::ErrorCode, core::ErrorFileName()), "I/O error. (" + path + ")\n")
                << c.name;
        }
        if (c.status == 1) {
            EXPECT_EQ(errorOutput, "PNG2PNM\nError:  16 bit PNG not avaiable\n");
        }
    }
}

TEST_P(PngTest, SixteenBitPictureExitsWithStatusOne) {
    std::string path = Save("deep.png", WritePng(SixteenBit()));
    endHook_.reset();
    EXPECT_EXIT(image::LoadPng(path.c_str()), ::testing::ExitedWithCode(1),
                "^PNG2PNM\nError:  16 bit PNG not avaiable\n$");
}

}  // namespace

namespace {

// Decodes one PNG at a file position with the given decoder.
image::DecodedRows DecodeAt(FILE* file, long offset, const Decoder& decoder, image::DecodeStatus& status) {
    std::fseek(file, offset, SEEK_SET);
    image::DecodedRows rows;
    status = decoder.decode(file, &rows);
    return rows;
}

// Every picture of the show's data, read straight from the archive as the
// show reads it, comes out of both decoders with the same bytes.
TEST(PngDecoders, GiveTheSameRowsForEveryPictureOfTheShow) {
    std::string archive = e2e::kDataDir + "/morva.dat";
    FILE* file = std::fopen(archive.c_str(), "rb");
    ASSERT_NE(file, nullptr) << archive;
    int pictures = 0;
    for (const toolkit::ArchiveItem& item : toolkit::ReadArchiveDirectoryFile(archive)) {
        if (item.name.size() < 4 || item.name.compare(item.name.size() - 4, 4, ".png") != 0) continue;
        ++pictures;
        image::DecodeStatus nativeStatus, webStatus;
        image::DecodedRows native = DecodeAt(file, long(item.offset), kDecoders[0], nativeStatus);
        image::DecodedRows web = DecodeAt(file, long(item.offset), kDecoders[1], webStatus);
        ASSERT_EQ(nativeStatus, image::DecodeStatus::kDecoded) << item.name;
        ASSERT_EQ(webStatus, image::DecodeStatus::kDecoded) << item.name;
        ASSERT_EQ(native.width, web.width) << item.name;
        ASSERT_EQ(native.height, web.height) << item.name;
        for (uint32_t y = 0; y < native.height; ++y) {
            for (uint32_t x = 0; x < native.width; ++x) {
                const uint8_t* a = native.rows + y * native.rowBytes + size_t(x) * native.channels;
                const uint8_t* b = web.rows + y * web.rowBytes + size_t(x) * web.channels;
                bool grey = native.channels <= 2;
                uint8_t expected[3] = {a[0], grey ? a[0] : a[1], grey ? a[0] : a[2]};
                ASSERT_TRUE(std::equal(expected, expected + 3, b)) << item.name << " at (" << x << ", " << y << ")";
            }
        }
        std::free(native.rows);
        std::free(web.rows);
    }
    std::fclose(file);
    EXPECT_GT(pictures, 20);
}

}  // namespace
