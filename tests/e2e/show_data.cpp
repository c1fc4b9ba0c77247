// What the end-to-end tests run in and compare against: show folders, archive members, PNG pictures and frames, the
// render log.
#include "e2e/show_data.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "common/archive_pack.h"
#include "common/archive_read.h"
#include "common/mp3_encode.h"
#include "support/subprocess.h"

namespace e2e {

namespace {
// Cursor over the bytes that libpng pulls from through ReadBytes; offset counts the bytes already
// handed out.
struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

// Each call copies the next count bytes and advances the offset. A request past the end calls
// png_error, which longjmps back to DecodePng's setjmp, so decoding fails there instead of reading
// past the vector.
void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->offset + count > reader->bytes->size()) png_error(png, "truncated");
    std::memcpy(out, reader->bytes->data() + reader->offset, count);
    reader->offset += count;
}

// Warnings are dropped; only libpng errors stop decoding.
void IgnoreWarning(png_structp, png_const_charp) {}
}  // namespace

RgbImage DecodePng(const std::vector<uint8_t>& bytes) {
    // The eight-byte PNG signature is checked before libpng sees any data.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw std::runtime_error("not a PNG");
    // Everything with a destructor exists before setjmp, so a libpng error
    // (a longjmp back here) skips none.
    RgbImage image;
    std::vector<png_bytep> rows;
    Reader reader{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // volatile so that its value can be relied on after a longjmp back into this function.
    volatile bool decoded = false;
    // setjmp returns 0 on the first pass; after a libpng error it returns nonzero and control goes
    // straight to the cleanup below.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, ReadBytes);
        png_read_info(png, info);
        // These transforms turn palettes and low-bit grey into 8-bit samples, cut 16-bit samples
        // to 8, drop alpha, widen grey to RGB, and de-interlace, so that every row comes out as
        // packed RGB.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_set_interlace_handling(png);
        // Refreshes info so that the row size below reflects the transforms.
        png_read_update_info(png, info);
        image.width = int(png_get_image_width(png, info));
        image.height = int(png_get_image_height(png, info));
        // Confirms 3 bytes a pixel after the transforms, e.g. 1920 row bytes for a 640-wide
        // picture; otherwise decoded stays false and the function throws.
        if (png_get_rowbytes(png, info) == size_t(image.width) * 3) {
            image.rgb.resize(size_t(image.width) * image.height * 3);
            rows.resize(image.height);
            // Row pointers aim into image.rgb, so libpng writes the pixels straight into the
            // result.
            for (int y = 0; y < image.height; ++y) rows[y] = &image.rgb[size_t(y) * image.width * 3];
            png_read_image(png, rows.data());
            decoded = true;
        }
    }
    // Runs whether decoding succeeded, failed with a longjmp, or never began.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) throw std::runtime_error("cannot decode the PNG");
    return image;
}

// Errors from decoding are rethrown with the path in front.
RgbImage DecodePngFile(const std::string& path) {
    std::string text = testsupport::ReadText(path);
    try {
        return DecodePng(std::vector<uint8_t>(text.begin(), text.end()));
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// Looks the member up in the archive's directory, then slices its offset and length out of the
// whole file read into memory.
std::vector<uint8_t> ArchiveMember(const std::string& archive, const std::string& name) {
    std::vector<toolkit::ArchiveItem> items = toolkit::ReadArchiveDirectoryFile(archive);
    const toolkit::ArchiveItem* item = toolkit::FindArchiveItem(items, name);
    if (!item) throw std::runtime_error(archive + " has no member " + name);
    std::vector<uint8_t> bytes = toolkit::ReadFile(archive);
    auto start = bytes.begin() + std::ptrdiff_t(item->offset);
    return std::vector<uint8_t>(start, start + std::ptrdiff_t(item->length));
}

RgbImage ArchivePicture(const std::string& name) {
    try {
        return DecodePng(ArchiveMember(kDataDir + "/morva.dat", name));
    } catch (const std::exception& e) {
        throw std::runtime_error(name + ": " + e.what());
    }
}

// Caps the text at 65536 bytes and cuts it at the first NUL; with no NUL, find returns npos and
// the whole text is kept.
std::string ExitText() {
    std::vector<uint8_t> bytes = ArchiveMember(kDataDir + "/morva.dat", "quendral.asc");
    if (bytes.size() > 65536) bytes.resize(65536);
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
}

// The loose exit text gets a trailing NUL, matching the cut that ExitText makes.
void CopyTestShowArchive(const std::string& folder) {
    std::filesystem::copy_file(kDataDir + "/morva.dat", folder + "/morva.dat");
    std::vector<uint8_t> text(kTestExitText.begin(), kTestExitText.end());
    text.push_back(0);
    toolkit::WriteFile(folder + "/quendral.asc", text);
}

void MakeTestShowFolder(const std::string& folder) {
    CopyTestShowArchive(folder);
    // 44100 interleaved stereo samples are 22050 frames, half a second at 44100 Hz, filled with a
    // sine of amplitude 6000.
    std::vector<int16_t> pcm(22050 * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(6000 * std::sin(double(i) * 0.03));
    toolkit::WriteFile(folder + "/morva.mp3", toolkit::EncodeMp3(pcm, 2, 44100, 128));
}

std::vector<LogRow> ReadRenderLog(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    // The first line must be exactly this header, otherwise the function throws.
    if (!std::getline(file, line) || line != "frame,part,tick") throw std::runtime_error(path + ": no log header");
    std::vector<LogRow> rows;
    while (std::getline(file, line)) {
        LogRow row;
        char comma1 = 0, comma2 = 0;
        // Each line is read as frame, part and tick, and the commas are read into the two chars
        // without being checked.
        std::istringstream(line) >> row.frame >> comma1 >> row.part >> comma2 >> row.tick;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace e2e
