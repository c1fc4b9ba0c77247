// Fades, cross-fades, inversion and glow: the telling values, and the fast kernels at each SIMD level against the plain
// rules.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "core/screen.h"
#include "fx/fade.h"
#include "support/simd_levels.h"

namespace {

constexpr size_t kFramePixels = 640 * 480;

// Every kernel as (level, picture A, picture B, destination); B only for the cross-fade.
using KernelFn = void (*)(int32_t, const Pixel*, const Pixel*, Pixel*);

struct Kernel {
    const char* name;
    int32_t groupBytes;
    KernelFn fast;
    KernelFn reference;
};

const Kernel kScale = {
    "ScaleBrightness", 8, [](int32_t l, const Pixel* a, const Pixel*, Pixel* o) { fx::ScaleBrightness(l, a, o); },
    [](int32_t l, const Pixel* a, const Pixel*, Pixel* o) { fx::ScaleBrightnessReference(l, a, o); }};
const Kernel kWhite = {"FadeToWhite", 8,
                       [](int32_t l, const Pixel* a, const Pixel*, Pixel* o) { fx::FadeToWhite(l, a, o); },
                       [](int32_t l, const Pixel* a, const Pixel*, Pixel* o) { fx::FadeToWhiteReference(l, a, o); }};
const Kernel kLighten = {
    "LightenCrossFade", 8,
    [](int32_t l, const Pixel* a, const Pixel* b, Pixel* o) { fx::LightenCrossFade(l, a, b, o); },
    [](int32_t l, const Pixel* a, const Pixel* b, Pixel* o) { fx::LightenCrossFadeReference(l, a, b, o); }};
const Kernel kInvert = {"InvertCopy", 64, [](int32_t, const Pixel* a, const Pixel*, Pixel* o) { fx::InvertCopy(a, o); },
                        [](int32_t, const Pixel* a, const Pixel*, Pixel* o) { fx::InvertCopyReference(a, o); }};
const Kernel kGlow = {"AddGlowPlane", 16,
                      [](int32_t l, const Pixel* a, const Pixel*, Pixel* o) { fx::AddGlowPlane(l, a, o); },
                      [](int32_t l, const Pixel* a, const Pixel*, Pixel* o) { fx::AddGlowPlaneReference(l, a, o); }};

const Kernel* const kKernels[] = {&kScale, &kWhite, &kLighten, &kInvert, &kGlow};

// ScreenConfig size is what the kernels read; each test puts it back. Each
// test runs once per SIMD level this machine has.
class FadeTest : public testsupport::AtSimdLevel {
protected:
    void SetUp() override {
        AtSimdLevel::SetUp();
        savedSize_ = core::ScreenConfig.size;
    }
    void TearDown() override {
        core::ScreenConfig.size = savedSize_;
        AtSimdLevel::TearDown();
    }

private:
    int32_t savedSize_ = 0;
};

// Room after each buffer for a start one pixel in and the bytes checked past the end.
constexpr size_t kSlack = 8;
constexpr Pixel kSentinel = 0xA5C3E1F7u;

// Two frames: the picture, then its GlowPlane (int32 per pixel).
struct Frames {
    std::vector<Pixel> a = std::vector<Pixel>(2 * kFramePixels + kSlack);
    std::vector<Pixel> b = std::vector<Pixel>(kFramePixels + kSlack);
    std::vector<Pixel> out = std::vector<Pixel>(kFramePixels + kSlack);
    Pixel* plane() { return a.data() + kFramePixels; }
};

Pixel Repeat(uint8_t byte) { return Pixel(byte) * 0x01010101u; }

// Each case: every byte of A (spare byte included) is a, of B is b, every
// GlowPlane value q; every byte of the result must be expected.
struct TellingCase {
    const Kernel* kernel;
    int32_t level;
    uint8_t a;
    uint8_t b;
    int32_t q;
    uint8_t expected;
};

const TellingCase kTellingCases[] = {
    {&kScale, 16384, 255, 0, 0, 127},
    {&kScale, 16384, 3, 0, 0, 1},
    {&kScale, 16384, 1, 0, 0, 0},
    {&kScale, 32767, 255, 0, 0, 254},
    {&kScale, 32767, 1, 0, 0, 0},
    {&kScale, 32767, 128, 0, 0, 127},
    {&kScale, 0, 255, 0, 0, 0},
    {&kScale, 8192, 255, 0, 0, 63},
    {&kScale, 8192, 4, 0, 0, 1},
    {&kScale, 8192, 3, 0, 0, 0},
    // Only the low 16 bits count, as a signed number: bit 15 set acts as 0.
    {&kScale, 0x8000, 255, 0, 0, 0},
    {&kScale, 0xFFFF, 255, 0, 0, 0},
    {&kScale, -1, 255, 0, 0, 0},
    {&kScale, 0x10000, 255, 0, 0, 0},
    {&kScale, 0x14000, 255, 0, 0, 127},
    {&kWhite, 16384, 0, 0, 0, 127},
    {&kWhite, 16384, 128, 0, 0, 191},
    {&kWhite, 16384, 254, 0, 0, 254},
    {&kWhite, 16384, 255, 0, 0, 255},
    {&kWhite, 32767, 0, 0, 0, 254},
    {&kWhite, 32767, 200, 0, 0, 254},
    {&kWhite, 32767, 255, 0, 0, 255},
    {&kWhite, 0, 77, 0, 0, 77},
    {&kWhite, 0x8000, 77, 0, 0, 77},
    {&kWhite, INT32_MIN, 77, 0, 0, 77},
    {&kLighten, 32767, 0, 255, 0, 254},
    {&kLighten, 32767, 20, 10, 0, 20},
    {&kLighten, 32767, 100, 101, 0, 100},
    {&kLighten, 32767, 90, 90, 0, 90},
    {&kLighten, 16384, 0, 255, 0, 127},
    {&kLighten, 0, 0, 255, 0, 0},
    {&kLighten, 0xC000, 40, 255, 0, 40},
    {&kInvert, 0, 0, 0, 0, 255},
    {&kInvert, 0, 86, 0, 0, 169},
    {&kInvert, 0, 255, 0, 0, 0},
    {&kGlow, 4900, 10, 0, 5000, 110},
    {&kGlow, 4900, 200, 0, 5000, 255},
    {&kGlow, 4900, 10, 0, 4900, 10},
    {&kGlow, 4900, 10, 0, 4000, 10},
    {&kGlow, 4900, 10, 0, 4901, 11},
    {&kGlow, 4900, 0, 0, 5155, 255},
    {&kGlow, 4900, 0, 0, 5154, 254},
    {&kGlow, 0, 1, 0, 65535, 255},
    {&kGlow, 65535, 1, 0, 65535, 1},
};

TEST_P(FadeTest, TellingValuesOutOfPlaceAndInPlace) {
    constexpr int32_t kBytes = 128;
    core::ScreenConfig.size = kBytes;
    Frames f;
    for (const TellingCase& c : kTellingCases) {
        for (KernelFn fn : {c.kernel->fast, c.kernel->reference}) {
            // Destination separate, destination = A, and (cross-fade) destination = B.
            for (int where = 0; where < 3; ++where) {
                if (where == 2 && c.kernel != &kLighten) continue;
                std::fill(f.a.begin(), f.a.begin() + kBytes / 4, Repeat(c.a));
                std::fill(f.b.begin(), f.b.begin() + kBytes / 4, Repeat(c.b));
                std::fill(f.plane(), f.plane() + kBytes / 4, Pixel(c.q));
                Pixel* out = where == 0 ? f.out.data() : where == 1 ? f.a.data() : f.b.data();
                fn(c.level, f.a.data(), f.b.data(), out);
                for (int32_t i = 0; i < kBytes / 4; ++i) {
                    ASSERT_EQ(out[i], Repeat(c.expected))
                        << c.kernel->name << " level " << c.level << " a " << int(c.a) << " b " << int(c.b) << " q "
                        << c.q << (fn == c.kernel->fast ? " (fast)" : " (reference)") << " target " << where
                        << " pixel " << i;
                }
            }
        }
    }
}

TEST_P(FadeTest, InvertCopyComplementsTheWholeWord) {
    core::ScreenConfig.size = 64;
    Frames f;
    f.a[0] = 0x00123456;  // bytes B, G, R, spare = 86, 52, 18, 0
    fx::InvertCopy(f.a.data(), f.out.data());
    EXPECT_EQ(f.out[0], 0xFFEDCBA9u);
    EXPECT_EQ(f.out[1], 0xFFFFFFFFu);
}

std::vector<int32_t> FadeLevels() {
    return {0,      1,      2,       8192,    16383,   16384, 32766,     32767,     0x8000,
            0x8001, 0xFFFF, 0x10000, 0x17FFF, 0x1FFFF, -1,    INT32_MIN, INT32_MAX, 0x7FFF0000};
}

std::vector<int32_t> GlowLevels() {
    return {0, 1, 255, 4900, 32767, 32768, 65280, 65535, 65536, -1, INT32_MIN, INT32_MAX};
}

// Sizes in bytes: below one group, odd leftovers of every group size, the full frame.
const int32_t kSizes[] = {4, 8, 12, 13, 16, 24, 40, 56, 64, 70, 72, 120, 136, 1000, 1228792, 1228796, 1228800};

TEST_P(FadeTest, FastMatchesReferenceOnRandomBuffers) {
    std::mt19937 random(20240611);
    Frames fast, reference;
    for (size_t i = 0; i < fast.b.size(); ++i) {
        fast.a[i] = reference.a[i] = random();
        fast.b[i] = reference.b[i] = random();
    }
    // Buffers on 16-byte boundaries, and one pixel in (not aligned); the
    // full-frame sizes run aligned only, as the show's buffers are.
    for (size_t offset : {size_t(0), size_t(1)}) {
        for (const Kernel* kernel : kKernels) {
            bool glow = kernel == &kGlow;
            for (int32_t level : glow ? GlowLevels() : FadeLevels()) {
                if (glow) {
                    // Mostly near the level, where the clamp is decided; some anywhere.
                    for (size_t i = 0; i < kFramePixels + kSlack; ++i) {
                        uint32_t r = random();
                        Pixel q = r % 8 == 0 ? random() : Pixel(uint32_t(level) + r % 601 - 300);
                        fast.plane()[i] = reference.plane()[i] = q;
                    }
                }
                for (int32_t size : kSizes) {
                    if (offset != 0 && size > 2000) continue;
                    core::ScreenConfig.size = size;
                    std::fill(fast.out.begin(), fast.out.end(), kSentinel);
                    std::fill(reference.out.begin(), reference.out.end(), kSentinel);
                    kernel->fast(level, fast.a.data() + offset, fast.b.data() + offset, fast.out.data() + offset);
                    kernel->reference(level, reference.a.data() + offset, reference.b.data() + offset,
                                      reference.out.data() + offset);
                    ASSERT_EQ(std::memcmp(fast.out.data(), reference.out.data(), fast.out.size() * 4), 0)
                        << kernel->name << " level " << level << " size " << size << " offset " << offset;
                    // Bytes after the last whole group keep what they held.
                    const auto* bytes = reinterpret_cast<const uint8_t*>(fast.out.data() + offset);
                    const auto* sentinel = reinterpret_cast<const uint8_t*>(&kSentinel);
                    int32_t done = size / kernel->groupBytes * kernel->groupBytes;
                    for (int32_t i = done; i < size + 8; ++i) {
                        ASSERT_EQ(bytes[i], sentinel[i % 4]) << kernel->name << " size " << size << " byte " << i;
                    }
                }
            }
        }
    }
}

TEST_P(FadeTest, InPlaceMatchesReferenceOutOfPlace) {
    std::mt19937 random(7);
    core::ScreenConfig.size = 1024;
    for (const Kernel* kernel : kKernels) {
        for (int32_t level : {0, 12345, 32767, 0x9000}) {
            Frames f;
            for (size_t i = 0; i < 300; ++i) {
                f.a[i] = random();
                f.b[i] = random();
                f.plane()[i] = Pixel(uint32_t(level) + random() % 601 - 300);
            }
            kernel->reference(level, f.a.data(), f.b.data(), f.out.data());
            std::vector<Pixel> expected(f.out.begin(), f.out.begin() + 256);
            kernel->fast(level, f.a.data(), f.b.data(), f.a.data());
            EXPECT_EQ(std::vector<Pixel>(f.a.begin(), f.a.begin() + 256), expected) << kernel->name;
            if (kernel == &kLighten) {
                Frames g = f;
                kernel->reference(level, f.a.data(), f.b.data(), f.out.data());
                std::vector<Pixel> expectedB(f.out.begin(), f.out.begin() + 256);
                kernel->fast(level, g.a.data(), g.b.data(), g.b.data());
                EXPECT_EQ(std::vector<Pixel>(g.b.begin(), g.b.begin() + 256), expectedB) << "into B";
            }
        }
    }
}

MORVA_AT_EACH_SIMD_LEVEL(FadeTest);

}  // namespace
