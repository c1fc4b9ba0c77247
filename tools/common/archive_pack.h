// Writing and reading archives of the show's format, for the tools and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

struct Member {
    std::string name;  // at most 14 bytes
    std::vector<uint8_t> bytes;
};

// count, 19-byte entries, then the members in the order given.
// Names longer than 14 bytes are refused (std::invalid_argument).
std::vector<uint8_t> PackArchive(const std::vector<Member>& members);

// Writes bytes to path; throws std::runtime_error with the reason on failure.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace toolkit
