// Damaged show data through the real program: every case ends with its message and status, never a crash or a hang.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "common/archive_pack.h"
#include "common/archive_read.h"
#include "common/mp3_encode.h"
#include "faults/show_folder.h"
#include "support/subprocess.h"

namespace {

using faults::ShowFolder;
using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(value >> (8 * i));
}

size_t EntryAt(int index) { return toolkit::kArchiveCountBytes + size_t(index) * toolkit::kArchiveEntryBytes; }

// The directory index of a member of the built Archive.
int IndexOf(const Bytes& archive, const std::string& name) {
    std::vector<toolkit::ArchiveItem> items = toolkit::ReadArchiveDirectory(archive);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) return int(i);
    }
    ADD_FAILURE() << name << " is not in the built Archive";
    return 0;
}

void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
    Bytes chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uint32_t length = uint32_t(data.size());
    uint32_t crc = uint32_t(crc32(0, chunk.data(), uInt(chunk.size())));
    for (int shift : {24, 16, 8, 0}) png.push_back(uint8_t(length >> shift));
    png.insert(png.end(), chunk.begin(), chunk.end());
    for (int shift : {24, 16, 8, 0}) png.push_back(uint8_t(crc >> shift));
}

// A well-formed PNG header of any size with a few bytes of image data: libpng
// accepts it up to its own limit of a million pixels a side.
Bytes PngOfSize(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header(13, 0);
    for (int i = 0; i < 4; ++i) {
        header[i] = uint8_t(width >> (24 - 8 * i));
        header[4 + i] = uint8_t(height >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    AppendChunk(png, "IHDR", header);
    Bytes raw(64, 0);
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

Bytes SixteenBitPng() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = PNG_FORMAT_LINEAR_RGB;
    std::vector<uint16_t> pixels(4 * 4 * 3, 30000);
    size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes png(size);
    png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
    return png;
}

Bytes Tone(int frames, int channels, int rate) {
    std::vector<int16_t> pcm(size_t(frames) * channels);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(5000 * ((i / 40) % 2 ? 1 : -1));
    return toolkit::EncodeMp3(pcm, channels, rate, 64);
}

struct Case {
    const char* what;
    std::function<void(ShowFolder&)> damage;
    int status;
    std::string out;  // exact, or a pattern when it starts with '^'
    std::string err;  // must appear in the error output
};

const Case kCases[] = {
    // The Archive itself.
    {"an archive cut inside its directory", [](ShowFolder& f) { f.archive.resize(1000); }, 0,
     "I/O error. (morva.dat)\n", ""},
    {"an archive cut inside its members", [](ShowFolder& f) { f.archive.resize(f.archive.size() / 3); }, 0,
     R"(^I/O error\. \([a-z0-9]+\.(png|onv|onf|omm|onw)\)\n$)", ""},
    {"a negative count", [](ShowFolder& f) { PutWord(f.archive, 0, 0xFFFFFFFF); }, 0,
     "Internal memory allocation error.\n", ""},
    {"a count far larger than the file", [](ShowFolder& f) { PutWord(f.archive, 0, 100000000); }, 0,
     "I/O error. (morva.dat)\n", ""},
    {"a picture's offset past the end",
     [](ShowFolder& f) { PutWord(f.archive, EntryAt(IndexOf(f.archive, "flat1.png")) + 15, 0x7FFFFFF0); }, 0,
     "I/O error. (flat1.png)\n", ""},
    {"a picture's name without its NUL",
     [](ShowFolder& f) { std::memcpy(&f.archive[EntryAt(IndexOf(f.archive, "flat1.png"))], "flat1.pngXXXXXX", 15); }, 0,
     "I/O error. (flat1.png)\n", ""},
    {"the exit text's name without its NUL",
     [](ShowFolder& f) { std::memcpy(&f.archive[EntryAt(IndexOf(f.archive, "quendral.asc"))], "quendral.ascXXX", 15); },
     0, "I/O error. (quendral.asc)\n", ""},
    // Pictures, as loose files in place of the members.
    {"a truncated picture", [](ShowFolder& f) { f.Loose("flat1.png", f.Member("flat1.png"), 100); }, 0,
     "I/O error. (flat1.png)\n", ""},
    {"a corrupt picture",
     [](ShowFolder& f) {
         Bytes png = f.Member("short.png");
         for (size_t i = png.size() / 2; i < png.size() / 2 + 16; ++i) png[i] ^= 0x5A;
         f.Loose("short.png", png);
     },
     0, "I/O error. (short.png)\n", ""},
    {"a 16-bit picture", [](ShowFolder& f) { f.Loose("txtl.png", SixteenBitPng()); }, 1, "",
     "PNG2PNM\nError:  16 bit PNG not avaiable\n"},
    {"a picture of 100000 x 100000", [](ShowFolder& f) { f.Loose("thanxtlo.png", PngOfSize(100000, 100000)); }, 0,
     "Internal memory allocation error.\n", ""},
    // Meshes.
    {"a vertex file shorter than its count",
     [](ShowFolder& f) { f.Loose("tq3dl1.onv", f.Member("tq3dl1.onv"), 4 + 12 * 10); }, 0, "I/O error. (tq3dl1.onv)\n",
     ""},
    {"a face naming a vertex the mesh lacks",
     [](ShowFolder& f) {
         Bytes faces = f.Member("tq3dl2.onf");
         PutWord(faces, 4 + 12 * 7 + 4, 1000000);
         f.Loose("tq3dl2.onf", faces);
     },
     0, "I/O error. (tq3dl2.onf)\n", ""},
    {"a huge face count",
     [](ShowFolder& f) {
         Bytes faces = f.Member("tq3dk.onf");
         PutWord(faces, 0, 0x7FFFFFFF);
         f.Loose("tq3dk.onf", faces);
     },
     0, "I/O error. (tq3dk.onf)\n", ""},
    {"a keyframe of another vertex count",
     [](ShowFolder& f) {
         f.Loose("tq3dk05.onv", f.Member("tq3dl1.onv"));
         f.Loose("tq3dk05.onw", f.Member("tq3dl1.onw"));
     },
     0, "I/O error. (tq3dk05)\n", ""},
    // The soundtrack: a missing file ends the show at once; any other file
    // plays (silent where it holds no sound) and the show ends with its exit text.
    {"no soundtrack", [](ShowFolder& f) { f.soundtrackThere = false; }, 1, "",
     "morva.mp3: No such file or directory\n"},
    {"an empty soundtrack", [](ShowFolder& f) { f.soundtrack.clear(); }, 0, "<exit text>", ""},
    {"a damaged soundtrack",
     [](ShowFolder& f) {
         f.soundtrack = Tone(44100, 2, 44100);
         for (size_t i = 700; i < f.soundtrack.size(); i += 97) f.soundtrack[i] ^= 0xFF;
     },
     0, "<exit text>", ""},
    {"a soundtrack of noise", [](ShowFolder& f) { f.soundtrack.assign(200000, 0xFF); }, 0, "<exit text>", ""},
    {"a soundtrack at 22050 Hz", [](ShowFolder& f) { f.soundtrack = Tone(22050, 2, 22050); }, 0, "<exit text>", ""},
    {"a mono soundtrack", [](ShowFolder& f) { f.soundtrack = Tone(44100, 1, 44100); }, 0, "<exit text>", ""},
};

// Each case in its own folder: the built data with one thing damaged,
// rendered at one frame a second (100 ticks a frame) so a whole show is quick.
TEST(DamagedData, EndsWithItsMessageAndStatus) {
    for (const Case& c : kCases) {
        ShowFolder folder;
        c.damage(folder);
        folder.Write();
        auto result = folder.Run({faults::RenderProgram(), "--fps", "1"});
        SCOPED_TRACE(c.what);
        EXPECT_EQ(result.status, c.status) << result.err;
        std::string expected = c.out == "<exit text>" ? folder.ExitText() : c.out;
        if (!expected.empty() && expected[0] == '^') {
            EXPECT_TRUE(std::regex_match(result.out, std::regex(expected))) << result.out;
        } else {
            EXPECT_EQ(result.out, expected);
        }
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        EXPECT_FALSE(faults::SanitizerReported(result.err)) << result.err;
    }
}

}  // namespace
