// A folder of show data for the fault tests: the built data, damaged on purpose, and the programs run in it.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/subprocess.h"

namespace faults {

std::string RenderProgram();  // the built morva-render
std::string ShowProgram();    // the built morva

// Whether a sanitizer (ASan, UBSan, TSan, LSan) wrote a report.
bool SanitizerReported(const std::string& err);

// The built morva.dat and morva.mp3 in memory, to change before Write.
class ShowFolder {
public:
    ShowFolder();
    // The bytes of a member of the built Archive.
    std::vector<uint8_t> Member(const std::string& name) const;
    // A loose file of that name (its first `limit` bytes), taking the member's place.
    void Loose(const std::string& name, const std::vector<uint8_t>& bytes,
               size_t limit = std::numeric_limits<size_t>::max());
    // Writes morva.dat, morva.mp3 and the loose files.
    void Write() const;
    // The exit text the show prints: quendral.asc up to its NUL.
    std::string ExitText() const;
    const std::string& path() const { return folder_.path(); }
    // Runs a program here with the environment added, ended if it takes over a minute (status 124).
    testsupport::ChildResult Run(const std::vector<std::string>& argv,
                                 const std::vector<std::pair<std::string, std::string>>& environment = {}) const;

    std::vector<uint8_t> archive;
    std::vector<uint8_t> soundtrack;
    bool soundtrackThere = true;  // false: no morva.mp3 at all

private:
    testsupport::TempFolder folder_;
    std::vector<uint8_t> built_;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> loose_;
};

}  // namespace faults
