// stub
#include "datagen/pictures.h"
namespace datagen {
std::vector<toolkit::Member> MakeScenePictures() { return {}; }
}  // namespace datagen
