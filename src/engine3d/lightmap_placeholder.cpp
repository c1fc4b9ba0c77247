// Placeholder light and bump maps until the real builders land: they write nothing.
#include "engine3d/lightmap.h"

namespace engine3d {

void BuildLightMap(int32_t, int32_t, int32_t, int32_t, int32_t, Pixel*) {}
void BuildBumpMap(double, double, Pixel*) {}
void HeightToSlopes(Pixel*) {}

}  // namespace engine3d
