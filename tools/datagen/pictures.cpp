// Placeholder: the pictures of the show are not generated yet.
#include "datagen/generators.h"

namespace datagen {
std::vector<toolkit::Member> MakePictures() { return {}; }
}  // namespace datagen
