// Number formats and the picture record shared by every subsystem of the show.
#pragma once
#include <cstdint>

// Signed 32-bit fixed point with 16 fraction bits: 65536 is 1.0.
using Fixed16 = int32_t;
// 16384 units to the full turn; masked with 0x3FFF to index the trig tables.
using AngleUnit = int32_t;
// 0x00RRGGBB: in memory blue, green, red and a spare byte.
using Pixel = uint32_t;

constexpr Fixed16 kFixedOne = 65536;

// width x height pixels, row after row, no gaps.
struct Image {
    Pixel* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
