// Placeholder: no soundtrack yet (an empty file).
#include "datagen/generators.h"

namespace datagen {
std::vector<uint8_t> MakeSoundtrack() { return {}; }
}  // namespace datagen
