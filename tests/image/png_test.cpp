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
#include "core/byte_order.h"
#include "core/errors.h"
#include "core/screen.h"
#include "e2e/show_data.h"
#include "image/png.h"
#include "image/png_decode.h"
#include "support/png_fixtures.h"
#include "support/scoped_state.h"

namespace {

using testsupport::Format;
using testsupport::MakeFixture;
using testsupport::Rgb;
using testsupport::WritePng;

Pixel WordOf(Rgb c) { return Pixel(c.r) << 16 | Pixel(c.g) << 8 | c.b; }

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

TEST_P(PngTest, EveryColourTypeGivesTheColoursAsWordsWithoutAlpha) {
    const struct { uint32_t width, height; } sizes[] = {{13, 11}, {1, 1}, {9, 1}, {1, 7}};
    for (const Format& format : testsupport::kPngFormats) {
        for (auto size : sizes) {
            std::string path = SavePicture(std::string(format.name) + ".png", format, size.width, size.height);
            Image image;
            image::LoadImage(path.c_str(), &image);
            ASSERT_EQ(image.width, int32_t(size.width)) << format.name;
            ASSERT_EQ(image.height, int32_t(size.height)) << format.name;
            ASSERT_NE(image.pixels, nullptr);
            for (uint32_t y = 0; y < size.height; ++y) {
                for (uint32_t x = 0; x < size.width; ++x) {
                    ASSERT_EQ(image.pixels[y * size.width + x], WordOf(testsupport::ExpectedColour(format, x, y)))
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

using testsupport::CutInsideChunk;
using testsupport::HeaderOnly;
using testsupport::SixteenBit;
using testsupport::ValidRgbPng;
using testsupport::WithBadAdler;
using testsupport::WithBadCrc;
using testsupport::WithChunkBeforeEnd;
using testsupport::WithDamagedTextChunk;
using testsupport::WithHeaderByte;

// A 13 x 11 picture of one bit per pixel whose deflate stream holds more than
// its rows but does not end within the image data (a fuzzer's find).
const std::vector<uint8_t> kUnendedStream = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x0D, 0x00, 0x00, 0x00, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x8C, 0xC9, 0x3A, 0xCC, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0x08, 0x0D, 0x60, 0xF8, 0xFF, 0x83, 0x01, 0x37, 0x09, 0x03, 0xE2, 0x6A, 0x0D,
    0xB2, 0x1A, 0xC8, 0xC7, 0x66, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TEST_P(PngTest, FailuresEndTheProgramWithTheirCode) {
    std::vector<uint8_t> valid = ValidRgbPng();
    std::vector<uint8_t> grey =
        WritePng(MakeFixture({"grey8", PNG_COLOR_TYPE_GRAY, 8, testsupport::Colours::kGrey}, 8, 8));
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
        {"deep-cut-data.png", CutInsideChunk(WritePng(SixteenBit()), "IDAT"), true, 1, core::kErrorNone},
        // A damaged header is refused before the depth counts.
        {"deep-compression-method.png", WithHeaderByte(WritePng(SixteenBit()), 10, 1), true, 0, core::kErrorIo},
        {"bad-data-crc.png", WithBadCrc(valid, "IDAT"), true, 0, core::kErrorIo},
        {"bad-adler.png", WithBadAdler(valid), true, 0, core::kErrorIo},
        {"unended-stream.png", kUnendedStream, true, 0, core::kErrorIo},
        // Header fields libpng refuses: unknown methods, depths a colour type
        // cannot have (a 16-bit palette is not a 16-bit picture), unknown types.
        {"compression-method.png", WithHeaderByte(valid, 10, 1), true, 0, core::kErrorIo},
        {"filter-method.png", WithHeaderByte(valid, 11, 1), true, 0, core::kErrorIo},
        {"interlace-method.png", WithHeaderByte(valid, 12, 2), true, 0, core::kErrorIo},
        {"depth-3.png", WithHeaderByte(valid, 8, 3), true, 0, core::kErrorIo},
        {"rgb-depth-4.png", WithHeaderByte(valid, 8, 4), true, 0, core::kErrorIo},
        {"palette-depth-16.png", WithHeaderByte(WithHeaderByte(valid, 9, 3), 8, 16), true, 0, core::kErrorIo},
        {"colour-type-5.png", WithHeaderByte(valid, 9, 5), true, 0, core::kErrorIo},
        // A chunk type that is not four letters, even an ancillary one.
        {"odd-chunk-type.png", WithChunkBeforeEnd(valid, "t\x01\x15S", {0, 1}), true, 0, core::kErrorIo},
        // Decoded (status -1: the program goes on).
        {"bad-text-crc.png", WithDamagedTextChunk(valid), true, -1, core::kErrorNone},
        // One row fewer than the image data holds: libpng has its rows before
        // it meets the Adler-32, and only warns.
        {"extra-row-bad-adler.png", WithBadAdler(WithHeaderByte(valid, 7, 29)), true, -1, core::kErrorNone},
        // Chunks libpng ignores: a transparency of the wrong length, a
        // damaged palette where the picture needs none.
        {"grey-odd-trns.png", WithChunkBeforeEnd(grey, "tRNS", {0, 60, 120, 180, 240, 44, 104}), true, -1,
         core::kErrorNone},
        {"grey-odd-palette.png", WithChunkBeforeEnd(grey, "PLTE", {1, 2, 3, 4}), true, -1, core::kErrorNone},
        // After the image data libpng passes over a critical chunk it does not
        // know (stb would take this one for an iPhone's).
        {"unknown-critical.png", WithChunkBeforeEnd(valid, "CgBI", {0, 0, 0, 0}), true, -1, core::kErrorNone},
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

// libpng's rows (grey, or red green blue, with or without alpha) and stb's
// red green blue rows give the same colours.
void ExpectSameColours(const image::DecodedRows& native, const image::DecodedRows& web, const std::string& name) {
    ASSERT_EQ(native.width, web.width) << name;
    ASSERT_EQ(native.height, web.height) << name;
    for (uint32_t y = 0; y < native.height; ++y) {
        for (uint32_t x = 0; x < native.width; ++x) {
            const uint8_t* a = native.rows + y * native.rowBytes + size_t(x) * native.channels;
            const uint8_t* b = web.rows + y * web.rowBytes + size_t(x) * web.channels;
            bool grey = native.channels <= 2;
            uint8_t expected[3] = {a[0], grey ? a[0] : a[1], grey ? a[0] : a[2]};
            ASSERT_TRUE(std::equal(expected, expected + 3, b)) << name << " at (" << x << ", " << y << ")";
        }
    }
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
        ExpectSameColours(native, web, item.name);
        std::free(native.rows);
        std::free(web.rows);
    }
    std::fclose(file);
    EXPECT_GT(pictures, 20);
}

// ------------------------------------------------------------ damaged image data

// Both decoders decode the PNG, or both refuse it, and give the same colours.
void ExpectBothDecoders(const std::string& name, const std::vector<uint8_t>& png, bool decoded) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    image::DecodeStatus nativeStatus, webStatus;
    image::DecodedRows native = DecodeAt(file, 0, kDecoders[0], nativeStatus);
    image::DecodedRows web = DecodeAt(file, 0, kDecoders[1], webStatus);
    std::fclose(file);
    image::DecodeStatus expected = decoded ? image::DecodeStatus::kDecoded : image::DecodeStatus::kNotDecoded;
    EXPECT_EQ(nativeStatus, expected) << name;
    EXPECT_EQ(webStatus, expected) << name;
    if (native.rows && web.rows) ExpectSameColours(native, web, name);
    std::free(native.rows);
    std::free(web.rows);
}

// A deflate bit string, written in the order it is read ("0" and "1"; other
// characters are spaces for reading), packed from each byte's lowest bit.
std::vector<uint8_t> DeflateBits(const std::string& bits) {
    std::vector<uint8_t> bytes;
    int count = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') continue;
        if (count % 8 == 0) bytes.push_back(0);
        if (c == '1') bytes.back() |= uint8_t(1 << (count % 8));
        ++count;
    }
    return bytes;
}

// A stored deflate block around `bytes` (its lengths as given, or made to disagree).
std::vector<uint8_t> StoredBlock(const std::vector<uint8_t>& bytes, bool last, bool badLengths = false) {
    size_t length = bytes.size();
    std::vector<uint8_t> block = {uint8_t(last ? 1 : 0), uint8_t(length), uint8_t(length >> 8),
                                  uint8_t(badLengths ? 0 : ~length), uint8_t(badLengths ? 0 : ~length >> 8)};
    block.insert(block.end(), bytes.begin(), bytes.end());
    return block;
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// An 8-bit grey picture whose image data is the given IDAT chunks.
std::vector<uint8_t> GreyPictureWithImageData(uint32_t width, uint32_t height,
                                              std::initializer_list<std::vector<uint8_t>> imageData) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header = {0, 0, 0, 0, 0, 0, 0, 0, 8, PNG_COLOR_TYPE_GRAY, 0, 0, 0};
    core::PutBigEndian32(&header[0], width);
    core::PutBigEndian32(&header[4], height);
    testsupport::AppendChunk(png, "IHDR", header);
    for (const auto& chunk : imageData) testsupport::AppendChunk(png, "IDAT", chunk);
    testsupport::AppendChunk(png, "IEND", {});
    return png;
}
std::vector<uint8_t> GreyPictureWithImageData(std::initializer_list<std::vector<uint8_t>> imageData) {
    return GreyPictureWithImageData(4, 2, imageData);
}

// Two pictures whose deflate streams break after all their rows (fuzzers'
// finds): a 4-bit grey one with transparency, a 4-bit palette one.
const std::vector<uint8_t> kGreyBrokenAfterRows = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x0B, 0x04, 0x00, 0x00, 0x00, 0x00, 0x44, 0x29, 0xB5, 0xBC, 0x00,
    0x00, 0x00, 0x02, 0x74, 0x52, 0x4E, 0x53, 0x00, 0x01, 0x01, 0x94, 0xFD, 0xAE, 0x00, 0x00, 0x00, 0x1F,
    0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0xE0, 0x6F, 0x04, 0x41, 0x06, 0x06, 0x41, 0x30, 0x10, 0x60,
    0xE8, 0x67, 0x04, 0xC1, 0x06, 0x86, 0x8F, 0x60, 0xF0, 0x81, 0x81, 0x4C, 0x79, 0x20, 0x75, 0x99, 0x1A,
    0x2F, 0x32, 0x88, 0x55, 0x60, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
const std::vector<uint8_t> kPaletteBrokenAfterRows = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x0D, 0x00, 0x00, 0x00, 0x0B, 0x04, 0x03, 0x00, 0x00, 0x01, 0x21, 0x9B, 0x2A, 0xC4, 0x00, 0x00, 0x00,
    0x09, 0x50, 0x4C, 0x54, 0x45, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xC8, 0x1E, 0x0A, 0xD8, 0xEE, 0x92, 0x48,
    0x00, 0x00, 0x00, 0x5E, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0x60, 0x61, 0xE0, 0x60, 0x50, 0x63, 0x70,
    0x62, 0xE0, 0x48, 0x61, 0xC8, 0x60, 0x00, 0xD2, 0x40, 0x0E, 0x04, 0x70, 0xA4, 0x28, 0x34, 0x30, 0xB0, 0x69,
    0x38, 0x24, 0x30, 0x58, 0x06, 0x16, 0x33, 0x84, 0x86, 0x86, 0x32, 0x14, 0x46, 0x9A, 0x33, 0x4C, 0x0F, 0x96,
    0x64, 0x10, 0x0E, 0x9F, 0x08, 0x16, 0x8B, 0x34, 0x17, 0x9D, 0x5C, 0x18, 0x69, 0xC0, 0x10, 0x58, 0x3C, 0x55,
    0xDC, 0x32, 0xB0, 0x80, 0x21, 0x58, 0xB2, 0xD4, 0x70, 0x7A, 0xB0, 0x00, 0x48, 0x2D, 0x10, 0x04, 0x30, 0x84,
    0x4F, 0x34, 0xAD, 0x14, 0x0E, 0x93, 0x2C, 0x00, 0x9F, 0x00, 0x15, 0x09, 0x7E, 0x6C, 0xD4, 0x03, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A deflate stream damaged after all the rows: zlib goes on past the last row
// only while it needs no room to write and has input at hand, and libpng
// refuses what it finds there; later damage only draws a warning and the
// picture is kept. Both decoders agree, on the outcome and the colours.
TEST(PngDecoders, DamageAfterTheRowsIsFatalOnlyWhereZlibMeetsItWithTheLastRow) {
    const std::vector<uint8_t> header = {0x78, 0x01};
    const std::vector<uint8_t> rows = {0, 10, 20, 30, 40, 0, 50, 60, 70, 80};
    const std::vector<uint8_t> rowsAndOne = {0, 10, 20, 30, 40, 0, 50, 60, 70, 80, 90};
    const std::vector<uint8_t> rowsButOne(rows.begin(), rows.end() - 1);
    // Fixed-code blocks: a match of 3 from 24577 or more back, a distance
    // code of 30, a literal/length code of 286.
    const std::vector<uint8_t> tooFarBack = DeflateBits("1 10 0000001 11101 0000000000000");
    const std::vector<uint8_t> distance30 = DeflateBits("1 10 0000001 11110");
    const std::vector<uint8_t> length286 = DeflateBits("1 10 11000110");
    const std::vector<uint8_t> blockType3 = DeflateBits("1 11");
    const struct {
        const char* name;
        std::vector<uint8_t> png;
        bool decoded;
    } cases[] = {
        {"grey fuzz find", kGreyBrokenAfterRows, true},
        {"palette fuzz find", kPaletteBrokenAfterRows, true},
        {"too far back, needing room",
         GreyPictureWithImageData({Joined({header, StoredBlock(rows, false), tooFarBack, {0}})}), true},
        // zlib stops there with all the image data read: libpng looks for more.
        {"too far back at the end of the data",
         GreyPictureWithImageData({Joined({header, StoredBlock(rows, false), tooFarBack})}), false},
        {"stored block going on past the rows",
         GreyPictureWithImageData({Joined({header, StoredBlock(rowsAndOne, false), blockType3})}), true},
        {"match going on past the rows, then nothing more",
         GreyPictureWithImageData(
             {Joined({header, StoredBlock(rowsButOne, false), DeflateBits("1 10 0000001 00000")})}),
         false},
        {"match going on past the rows, then damage",
         GreyPictureWithImageData(
             {Joined({header, StoredBlock(rowsButOne, false), DeflateBits("1 10 0000001 00000 0000001 11110")})}),
         true},
        {"damage in the next IDAT chunk",
         GreyPictureWithImageData({Joined({header, StoredBlock(rows, false)}), blockType3}), true},
        {"distance code 30", GreyPictureWithImageData({Joined({header, StoredBlock(rows, false), distance30})}), false},
        {"length code 286", GreyPictureWithImageData({Joined({header, StoredBlock(rows, false), length286})}), false},
        {"block type 3", GreyPictureWithImageData({Joined({header, StoredBlock(rows, false), blockType3})}), false},
        {"stored lengths disagree",
         GreyPictureWithImageData({Joined({header, StoredBlock(rows, false), StoredBlock({1}, true, true)})}), false},
        {"damage within the rows",
         GreyPictureWithImageData({Joined({header, StoredBlock(rowsButOne, false), blockType3})}), false},
    };
    for (const auto& c : cases) ExpectBothDecoders(c.name, c.png, c.decoded);
}

// zlib's trailer for `bytes`.
std::vector<uint8_t> AdlerOf(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> trailer(4);
    core::PutBigEndian32(trailer.data(), uint32_t(adler32(1, bytes.data(), uInt(bytes.size()))));
    return trailer;
}

// stb takes some streams zlib refuses; libpng's verdict holds.
TEST(PngDecoders, RefuseStreamsZlibRefusesThoughStbTakesThem) {
    // A 99 x 10 picture whose rows are two stored blocks around a match 600
    // bytes back, 700 bytes in, at the start of its eighth row: zlib has the
    // row being written and, before it, only the window the stream's header
    // gives (512 bytes, or 32 KiB).
    std::vector<uint8_t> rows;
    for (int y = 0; y < 10; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 99; ++x) rows.push_back(uint8_t((x * 7 + y * 13) % 251));
    }
    std::vector<uint8_t> before(rows.begin(), rows.begin() + 700), after(rows.begin() + 703, rows.end());
    for (int i = 0; i < 3; ++i) rows[700 + i] = rows[100 + i];
    // Length 3, distance 513 + 87, end of block, and the last block's
    // header: stored (its lengths start at the next byte).
    std::vector<uint8_t> match = DeflateBits("0 10 0000001 10010 11101010 0000000 1 00");
    std::vector<uint8_t> lastBlock = StoredBlock(after, true);
    lastBlock.erase(lastBlock.begin());
    auto farMatch = [&](std::vector<uint8_t> header) {
        return GreyPictureWithImageData(
            99, 10, {Joined({header, StoredBlock(before, false), match, lastBlock, AdlerOf(rows)})});
    };
    // A 1 x 1 picture in one dynamic block: literal 0 and the end of block
    // have one-bit codes, and the two distances codes of one and two bits (a
    // set that leaves a code unused) or of one bit each.
    auto dynamicBlock = [](const char* distanceLengths) {
        std::string bits =
            "1 01 00000 10000 0111"
            " 000 000 010 010 000 000 000 000 000 000 000 000 000 000 000 010 000 010"
            " 01 11 1111111 11 0101011 01 ";
        std::vector<uint8_t> stream = DeflateBits(bits + distanceLengths + " 0 0 1");
        return GreyPictureWithImageData(1, 1, {Joined({{0x78, 0x01}, stream, AdlerOf({0, 0})})});
    };
    const struct {
        const char* name;
        std::vector<uint8_t> png;
        bool decoded;
    } cases[] = {
        {"match past a 512-byte window", farMatch({0x18, 0x19}), false},
        {"match within a 32 KiB window", farMatch({0x78, 0x01}), true},
        {"distance code with an unused code", dynamicBlock("01 10"), false},
        {"complete distance code", dynamicBlock("01 01"), true},
    };
    for (const auto& c : cases) ExpectBothDecoders(c.name, c.png, c.decoded);
}

}  // namespace
