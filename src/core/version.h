// What --version prints for every program of the project: its name, the version, the copyright and the licence.
#pragma once
#include <string>

namespace core {

// "PROGRAM VERSION", then the copyright holder and the licence as GNU
// programs state theirs, each line ended by a newline.
inline std::string VersionText(const char* program) {
    return std::string(program) + " " MORVA_VERSION "\n" +
           "Copyright (C) 2026 the morva developers\n"
           "License MIT: <https://opensource.org/license/mit>, for the programs and the data they make.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace core
