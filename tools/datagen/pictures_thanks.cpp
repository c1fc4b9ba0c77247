// stub
#include "datagen/pictures.h"
namespace datagen {
std::vector<toolkit::Member> MakeThanksPictures() { return {}; }
}  // namespace datagen
