// Fuzz target: a PNG file decoded into an Image and into a 256 x 256 texture.
#include <cstdlib>
#include <string>

#include "core/archive.h"
#include "core/screen.h"
#include "harness.h"
#include "image/png.h"

namespace {
Pixel smallTexture[image::kSmallTextureSize * image::kSmallTextureSize];
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzharness::StartHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzharness::InputPath("fuzz.png");
    fuzzharness::WriteInput("fuzz.png", data, size);
    core::ArchiveReady = false;  // loose files only
    Image picture{};
    int status = fuzzharness::RunUntilEnd([&] { image::LoadImage(path.c_str(), &picture); });
    if (status != -1) return 0;
    // Decoded: the Image holds exactly width x height words.
    size_t pixels = size_t(picture.width) * size_t(picture.height);
    if (picture.width <= 0 || picture.height <= 0) std::abort();
    volatile Pixel last = picture.pixels[pixels - 1];
    (void)last;
    std::free(picture.pixels);
    fuzzharness::RunUntilEnd([&] {
        uint8_t* raw = image::LoadPng(path.c_str());
        image::CopyPictureToSmallTexture(raw, smallTexture);
        std::free(raw);
    });
    return 0;
}
