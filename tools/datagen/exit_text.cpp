// The exit text printed when the show ends.
#include <cstring>

#include "datagen/generators.h"

namespace datagen {

std::vector<toolkit::Member> MakeExitText() {
    const char* text =
        "\r\n"
        "  m o r v a\r\n"
        "  a journey from dawn to night, made by the morva team\r\n"
        "\r\n";
    std::vector<uint8_t> bytes(text, text + std::strlen(text) + 1);  // with its NUL
    return {{"quendral.asc", bytes}};
}

}  // namespace datagen
