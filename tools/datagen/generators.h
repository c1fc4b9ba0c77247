// The generators of the show's data; each makes its members from code, with fixed seeds.
#pragma once
#include <cstdint>
#include <vector>

#include "common/archive_pack.h"

namespace datagen {

// "quendral.asc": the exit text, ended by a NUL byte.
std::vector<toolkit::Member> MakeExitText();
// Every PNG member the demo parts load.
std::vector<toolkit::Member> MakePictures();
// The mesh side files and the camera path of the 3D scene.
std::vector<toolkit::Member> MakeMeshes();
// The soundtrack, MPEG audio at 44100 Hz stereo.
std::vector<uint8_t> MakeSoundtrack();

// The program's icon, size x size pixels, as PNG: the sun rising in the opening's valley.
std::vector<uint8_t> MakeIcon(int size);

}  // namespace datagen
