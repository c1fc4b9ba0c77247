// Fuzz target: a PNG file loaded once with libpng and once with stb_image; the two must end alike.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/byte_order.h"
#include "core/errors.h"
#include "core/screen.h"
#include "harness.h"
#include "image/png.h"
#include "image/png_decode.h"

namespace {

using Decoder = image::DecodeStatus (*)(std::FILE*, image::DecodedRows*);

// What LoadPng did: how the program ended (-1: it did not) and with which
// message, or the size and the bytes of the decoded picture.
struct Outcome {
    int status = -1;
    std::string message;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> picture;
};

Outcome LoadWith(Decoder decoder, const char* path) {
    image::DecodePicture = decoder;
    core::ErrorCode = core::kErrorNone;
    Outcome outcome;
    uint8_t* picture = nullptr;
    outcome.status = fuzzharness::RunUntilEnd([&] { picture = image::LoadPng(path); });
    outcome.message = core::ErrorMessage(core::ErrorCode, core::ErrorFileName());
    if (picture) {
        outcome.width = core::Screen.width;
        outcome.height = core::Screen.height;
        outcome.picture.assign(picture, picture + size_t(outcome.width) * size_t(outcome.height) * 3);
        std::free(picture);
    }
    return outcome;
}

// Puts the right CRC in every whole chunk after the signature.
void FixChunkCrcs(uint8_t* data, size_t size) {
    for (size_t at = 8; at + 12 <= size;) {
        uint32_t length = core::GetBigEndian32(data + at);
        if (length > size - at - 12) break;
        core::PutBigEndian32(data + at + 8 + length, uint32_t(crc32(0, data + at + 4, uInt(length) + 4)));
        at += 12 + size_t(length);
    }
}

void Describe(const char* decoder, const Outcome& o) {
    std::fprintf(stderr, "%s: status %d, message \"%s\", %d x %d\n", decoder, o.status, o.message.c_str(), o.width,
                 o.height);
}

}  // namespace

// Mutations mostly break a chunk's CRC, and both decoders stop there; seven
// mutants in eight get their CRCs put right, so the checks behind it are reached.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 0) FixChunkCrcs(data, size);
    return size;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzharness::StartHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::ArchiveReady = false;  // loose files only
    const std::string path = fuzzharness::WriteInput("fuzz.png", data, size);
    Outcome native = LoadWith(image::DecodeWithLibpng, path.c_str());
    Outcome web = LoadWith(image::DecodeWithStb, path.c_str());
    bool same = native.status == web.status && native.message == web.message && native.width == web.width &&
                native.height == web.height && native.picture == web.picture;
    if (!same) {
        Describe("libpng", native);
        Describe("stb_image", web);
        for (size_t i = 0; i < native.picture.size() && i < web.picture.size(); ++i) {
            if (native.picture[i] != web.picture[i]) {
                std::fprintf(stderr, "first different byte %zu: %d and %d\n", i, native.picture[i], web.picture[i]);
                break;
            }
        }
        std::abort();
    }
    return 0;
}
