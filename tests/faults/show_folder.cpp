// A folder of show data for the fault tests: the built data, damaged on purpose, and the programs run in it.
#include "faults/show_folder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/archive_pack.h"
#include "common/archive_read.h"

namespace faults {

namespace {
// The two files are read once, on the first call, into function-local statics. Any name other than
// "morva.dat" returns the soundtrack, and callers copy from the returned reference.
const std::vector<uint8_t>& BuiltFile(const char* name) {
    static std::vector<uint8_t> archive = toolkit::ReadFile(std::string(MORVA_DATA_DIR) + "/morva.dat");
    static std::vector<uint8_t> soundtrack = toolkit::ReadFile(std::string(MORVA_DATA_DIR) + "/morva.mp3");
    return std::strcmp(name, "morva.dat") == 0 ? archive : soundtrack;
}
}  // namespace

std::string RenderProgram() { return std::string(MORVA_BUILD_DIR) + "/morva-render"; }
std::string ShowProgram() { return std::string(MORVA_BUILD_DIR) + "/morva"; }

// Matches either the word "Sanitizer" anywhere in the error text or UBSan's "runtime error:" line,
// so a report from any of the sanitizers counts.
bool SanitizerReported(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

// archive is the copy a test may damage. built_ keeps the untouched bytes, so Member still finds
// members after archive has been changed.
ShowFolder::ShowFolder()
    : archive(BuiltFile("morva.dat")), soundtrack(BuiltFile("morva.mp3")), built_(BuiltFile("morva.dat")) {}

// The directory is parsed from built_ again on each call, and a name that is not there throws
// runtime_error instead of returning an empty vector.
std::vector<uint8_t> ShowFolder::Member(const std::string& name) const {
    std::vector<toolkit::ArchiveItem> items = toolkit::ReadArchiveDirectory(built_);
    const toolkit::ArchiveItem* item = toolkit::FindArchiveItem(items, name);
    if (!item) throw std::runtime_error(name + " is not in the built Archive");
    auto start = built_.begin() + item->offset;
    return {start, start + ptrdiff_t(item->length)};
}

// The limit is clamped to the data's size. For example, 10 bytes with limit 4 keep the first 4,
// and the default limit keeps all 10.
void ShowFolder::Loose(const std::string& name, const std::vector<uint8_t>& bytes, size_t limit) {
    loose_.emplace_back(name,
                        std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(std::min(limit, bytes.size()))));
}

// morva.dat is written every time, morva.mp3 only while soundtrackThere is set, and the loose
// files last, in the order they were added.
void ShowFolder::Write() const {
    toolkit::WriteFile(folder_ / "morva.dat", archive);
    if (soundtrackThere) toolkit::WriteFile(folder_ / "morva.mp3", soundtrack);
    for (const auto& [name, bytes] : loose_) toolkit::WriteFile(folder_ / name, bytes);
}

// If quendral.asc holds no zero byte, the whole member is returned.
std::string ShowFolder::ExitText() const {
    std::vector<uint8_t> text = Member("quendral.asc");
    auto nul = std::find(text.begin(), text.end(), 0);
    return {text.begin(), nul};
}

testsupport::ChildResult ShowFolder::Run(const std::vector<std::string>& argv,
                                         const std::vector<std::pair<std::string, std::string>>& environment) const {
    // timeout sends a TERM after 60 seconds and a KILL 5 seconds later if the program is still
    // running. The program's own arguments follow.
    std::vector<std::string> command = {"/usr/bin/timeout", "-k", "5", "60"};
    command.insert(command.end(), argv.begin(), argv.end());
    return testsupport::RunProgram(command, folder_.path(), environment);
}

}  // namespace faults
