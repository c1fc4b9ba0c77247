// Writes the seed pictures of the PNG fuzz targets into a folder: every colour type and depth, and damaged files.
//   png_seeds FOLDER
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/png_fixtures.h"

namespace {

using namespace testsupport;

// 16 bits per sample: RGB, grey and grey with alpha.
PngFixture SixteenBitOf(int colorType, int samples) {
    // A 3 x 2 picture at 16 bits per sample.
    PngFixture f;
    f.width = 3;
    f.height = 2;
    f.bitDepth = 16;
    f.colorType = colorType;
    // Each pixel takes samples x 2 bytes, so grey gives 12 bytes and grey with alpha 24; i * 37
    // cut to a byte varies them, e.g. i = 7 gives 259, stored as 3.
    for (size_t i = 0; i < size_t(f.width) * f.height * samples * 2; ++i) f.rows.push_back(uint8_t(i * 37));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means a wrong command line; 1 means a write failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_seeds FOLDER\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    // One 13 x 11 picture for each entry of kPngFormats, named after the format.
    for (const Format& format : kPngFormats) {
        seeds.emplace_back(std::string(format.name) + ".png", WritePng(MakeFixture(format, 13, 11)));
    }
    seeds.emplace_back("rgb16.png", WritePng(SixteenBit()));
    seeds.emplace_back("grey16.png", WritePng(SixteenBitOf(PNG_COLOR_TYPE_GRAY, 1)));
    seeds.emplace_back("grey-alpha16.png", WritePng(SixteenBitOf(PNG_COLOR_TYPE_GRAY_ALPHA, 2)));

    std::vector<uint8_t> valid = ValidRgbPng();
    // 7 bytes stop short of the 8-byte PNG signature; 33 bytes are the signature plus the 25-byte
    // IHDR chunk (4 length, 4 type, 13 data, 4 CRC).
    seeds.emplace_back("short.png", std::vector<uint8_t>(valid.begin(), valid.begin() + 7));
    seeds.emplace_back("header.png", std::vector<uint8_t>(valid.begin(), valid.begin() + 33));
    seeds.emplace_back("half.png", std::vector<uint8_t>(valid.begin(), valid.begin() + long(valid.size() / 2)));
    // 12 bytes is the size of an empty chunk (length, type, CRC), which is what the closing IEND
    // chunk is.
    seeds.emplace_back("no-end.png", std::vector<uint8_t>(valid.begin(), valid.end() - 12));
    seeds.emplace_back("bad-header-crc.png", WithBadCrc(valid, "IHDR"));
    seeds.emplace_back("bad-data-crc.png", WithBadCrc(valid, "IDAT"));
    seeds.emplace_back("bad-adler.png", WithBadAdler(valid));
    seeds.emplace_back("extra-row-bad-adler.png", WithBadAdler(WithHeaderByte(valid, 7, 29)));
    seeds.emplace_back("bad-text-crc.png", WithDamagedTextChunk(valid));
    seeds.emplace_back("filter-method.png", WithHeaderByte(valid, 11, 1));
    // An upper-case first letter marks a chunk as critical under PNG's naming rules, and a decoder
    // must reject a critical chunk it does not know.
    seeds.emplace_back("unknown-critical.png", WithChunkBeforeEnd(valid, "CgBI", {0, 0, 0, 0}));
    seeds.emplace_back("odd-chunk-type.png", WithChunkBeforeEnd(valid, "t\x01\x15S", {0, 1}));
    seeds.emplace_back("deep-bad-data.png", WithBadCrc(WritePng(SixteenBit()), "IDAT"));
    seeds.emplace_back("deep-cut-data.png", CutInsideChunk(WritePng(SixteenBit()), "IDAT"));
    // Header-only files with large sizes: 70000 x 70000 is 4.9e9 pixels, more than 2^32. 40000 x
    // 30000 is 1.2e9 pixels, which fits, but not once multiplied by four.
    seeds.emplace_back("wide.png", HeaderOnly(2000000, 1, PNG_COLOR_TYPE_RGB));
    seeds.emplace_back("huge.png", HeaderOnly(70000, 70000, PNG_COLOR_TYPE_RGB));
    seeds.emplace_back("huge-words.png", HeaderOnly(40000, 30000, PNG_COLOR_TYPE_RGB));

    // Stops at the first failure and returns 1; the seeds written before it stay in the folder.
    for (const auto& [name, bytes] : seeds) {
        std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The fclose result is checked too, because a buffered write error can first appear there.
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
