// What the end-to-end tests run in and compare against: show folders, archive members, PNG pictures and frames, the
// render log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

const std::string kBuildDir = MORVA_BUILD_DIR;
const std::string kDataDir = MORVA_DATA_DIR;
const std::string kMorva = kBuildDir + "/morva";
const std::string kRender = kBuildDir + "/morva-render";

// An 8-bit RGB picture, red first, rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// The colours of a PNG as the show loads them: palettes and grey expanded,
// alpha dropped. Throws std::runtime_error when it cannot be decoded.
RgbImage DecodePng(const std::vector<uint8_t>& bytes);
RgbImage DecodePngFile(const std::string& path);

// The bytes of an archive member (up to the next member), or throws.
std::vector<uint8_t> ArchiveMember(const std::string& archive, const std::string& name);
RgbImage ArchivePicture(const std::string& name);  // from the built data's morva.dat

// The exit text of the built data, as the show prints it: up to the first NUL.
std::string ExitText();

struct LogRow {
    int64_t frame = 0;
    int part = 0;
    int tick = 0;
};
// A show folder for the programs: the built Archive with the exit text below
// as a loose file, and (MakeTestShowFolder) half a second of soundtrack.
const std::string kTestExitText = "\r\n  m o r v a  (test data)\r\n\r\n";
void CopyTestShowArchive(const std::string& folder);
void MakeTestShowFolder(const std::string& folder);

// The CSV of morva-render --log, without its header; throws if the header is wrong.
std::vector<LogRow> ReadRenderLog(const std::string& path);

}  // namespace e2e
