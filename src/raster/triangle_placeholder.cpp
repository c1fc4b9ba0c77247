// Placeholder fillers until the real ones land: they draw nothing.
#include "raster/triangle.h"

namespace raster {

void FillLitTriangle(TriangleSetup&) {}
void FillBumpTriangle(TriangleSetup&) {}
void FillLitTriangleReference(TriangleSetup&) {}
void FillBumpTriangleReference(TriangleSetup&) {}

}  // namespace raster
