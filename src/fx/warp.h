// Height stamps and the displacement warp: their sizes and their operations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace fx {

// The stamp block and the warp's own buffers.
constexpr int32_t kStampSize = 256;  // stamp blocks are 256 x 256 values
constexpr int32_t kWarpWidth = 640;  // height field and target of DisplacementLookup
constexpr int32_t kWarpHeight = 480;
constexpr int32_t kWarpTextureWidth = 1024;  // lookup texture, 2 MiB
constexpr int32_t kWarpTextureHeight = 512;

// The field of StampHeight has ScreenConfig geometry (width x height
// elements, rows pitch bytes apart); whatever part of the block lies outside
// is clipped away.

// Adds a 256 x 256 block into the field with its first element at (x, y), wrapping.
void StampHeight(int32_t x, int32_t y, const int32_t* stamp, int32_t* field);
// Pixel i of rows 0..478 takes the texel addressed by the field's differences
// to the right and lower neighbours, shifted right by 8; row 479 is not written.
void DisplacementLookup(const int32_t* field, const Pixel* texture, Pixel* target);

// DisplacementLookup has several exact ways of reading its texels (a
// hardware gather, single reads, whole-vector loads of consecutive texels...).
// Which is fastest depends on the processor, so the program times them once
// at start-up and uses the fastest; the pixels are the same whichever runs.

// The ways' names, in table order.
std::vector<std::string> WarpWays();
// The way DisplacementLookup reads its texels now.
std::string ActiveWarpWay();
// Reads the texels by this way (an index into WarpWays()) from now on. For tests and benchmarks.
void UseWarpWay(size_t way);
// The same by name; false, with a message listing the ways, when the name is not one of them.
bool UseWarpWayNamed(const std::string& name, std::string& problem);
// Times every way a few times at the kernels' active level on a frame-sized
// rippled field (about a millisecond each round; it allocates, so never
// within a frame) and uses the fastest. Returns its name. The web build
// takes a fixed way without timing.
std::string ChooseWarpWay();
// The way named by the environment variable MORVA_WARP, or when it is unset
// or empty, ChooseWarpWay's. False, with the message, for an unknown name.
bool ChooseWarpWayFromEnvironment(std::string& problem);
// A field like the opening's background: the unwarped field with a radial
// wave stamped in `strength` times at each of six places. At kRipplesBegin
// three in four groups of eight pixels read runs of consecutive texels, as
// when the ripples begin; at kRipplesPiledUp one in four, as after a while.
void BuildRippledWarpField(int32_t* field, int32_t strength);
constexpr int32_t kRipplesBegin = 4;
constexpr int32_t kRipplesPiledUp = 64;

// The same two, written plainly from the rules; the tests hold the fast ones to them.
void StampHeightReference(int32_t x, int32_t y, const int32_t* stamp, int32_t* field);
void DisplacementLookupReference(const int32_t* field, const Pixel* texture, Pixel* target);

}  // namespace fx
