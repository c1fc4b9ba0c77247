// The two triangle fillers: light-mapped and bump-mapped affine texturing with sub-pixel starts.
#pragma once
#include <cstdint>

#include "core/types.h"

namespace raster {

// Fixed16 screen position, texture coordinates (texels) and light-map coordinates.
struct SetupVertex {
    Fixed16 x, y, u, v, nx, ny;
};

// Filled by the caller before each call; the filler sorts the vertices in place.
struct TriangleSetup {
    SetupVertex vertex[3];
    const Pixel* texture;   // 256 x 256 texels; for the bump filler a BumpTexture
    const Pixel* lightMap;  // lightAdd plane, then lightSub plane 65536 entries later
    Pixel* target;          // ScreenConfig geometry
};

// The show's fast fillers.
void FillLitTriangle(TriangleSetup& setup);
void FillBumpTriangle(TriangleSetup& setup);

// Plain versions written step by step from the rules; same bytes as the fast ones.
void FillLitTriangleReference(TriangleSetup& setup);
void FillBumpTriangleReference(TriangleSetup& setup);

}  // namespace raster
