// Height stamps and the displacement warp, written once with Highway and run
// at the best level the CPU has; stamps are clipped to the field.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fx/warp.cpp"
#include "fx/warp.h"

#include <hwy/cache_control.h>
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "core/pixel_ops-inl.h"
#include "core/screen.h"

#ifndef MORVA_FX_WARP_WAYS
#define MORVA_FX_WARP_WAYS
namespace fx {
namespace {
// The table of ways of reading the warp's texels; the "-ahead" ways also
// fetch the texels of pixels further on early.
enum Way : int32_t {
    kGather,
    kPairs,
    kRuns,
    kStretches,
    kGatherAhead,
    kPairsAhead,
    kRunsAhead,
    kStretchesAhead,
    kWayCount
};
constexpr const char* kWayNames[kWayCount] = {"gather",       "pairs",       "runs",       "stretches",
                                              "gather-ahead", "pairs-ahead", "runs-ahead", "stretches-ahead"};
}  // namespace
}  // namespace fx
#endif

HWY_BEFORE_NAMESPACE();
namespace fx {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace core::HWY_NAMESPACE;  // the per-byte pixel helpers

void StampHeightKernel(int32_t x, int32_t y, const int32_t* stamp, int32_t* field) {
    const core::ScreenConfigRecord& screen = core::ScreenConfig;
    // The part of the block that lies inside the field.
    int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t(x) + kStampSize, screen.width);
    int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t(y) + kStampSize, screen.height);
    if (left >= right || top >= bottom) return;
    const size_t width = size_t(right - left);

    const int32_t* from = stamp + (top - y) * kStampSize + (left - x);
    uint8_t* rowStart = reinterpret_cast<uint8_t*>(field) + ptrdiff_t(top) * screen.pitch + ptrdiff_t(left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        int32_t* to = reinterpret_cast<int32_t*>(rowStart);
        // Wrapping 32-bit additions.
        auto step = [&](auto d, size_t i)
                        HWY_ATTR { hn::StoreU(hn::Add(hn::LoadU(d, to + i), hn::LoadU(d, from + i)), d, to + i); };
        size_t i = Sweep(hn::ScalableTag<int32_t>(), 0, width, step);
        Sweep(hn::CappedTag<int32_t, 1>(), i, width, step);
        from += kStampSize;
        rowStart += screen.pitch;
    }
}

// Texel index of each pixel: bits 8..17 of dx are the column, bits 8..16 of
// dy the row, so the index is (dx >> 8) & 1023 ORed with (dy << 2) & (511 << 10).
// No bit of dx or dy above bit 17 reaches the index, so unsigned differences
// and shifts give the same indices as signed ones.
template <class D>
HWY_INLINE hn::VFromD<D> TexelIndices(D d, const uint32_t* here) {
    const auto base = hn::LoadU(d, here);
    const auto dx = hn::Sub(hn::LoadU(d, here + 1), base);
    const auto dy = hn::Sub(hn::LoadU(d, here + kWarpWidth), base);
    const auto column = hn::And(hn::ShiftRight<8>(dx), hn::Set(d, kWarpTextureWidth - 1));
    const auto row = hn::And(hn::ShiftLeft<2>(dy), hn::Set(d, (kWarpTextureHeight - 1) * kWarpTextureWidth));
    return hn::Or(column, row);
}

constexpr size_t kLookupCount = size_t(kWarpWidth) * (kWarpHeight - 1);
// Pixels per step, whatever the vector width: eight-lane vectors take a
// group in one, four-lane ones in two.
constexpr size_t kGroup = 8;
static_assert(kLookupCount % kGroup == 0, "whole groups cover the rows");
// How far ahead the prefetching ways compute the texel they fetch early.
constexpr size_t kAhead = 256;
using GroupTag = hn::CappedTag<uint32_t, kGroup>;

// The texels of pixels i .. i + 7 by the eight-lane gather (Highway's
// emulation, single reads, on levels without one).
HWY_INLINE void GatherGroup(const uint32_t* heights, const Pixel* texture, Pixel* target, size_t i) {
    const GroupTag d;
    for (size_t j = 0; j < kGroup; j += hn::Lanes(d)) {
        const auto index = hn::BitCast(hn::RebindToSigned<GroupTag>(), TexelIndices(d, heights + i + j));
        hn::StoreU(hn::GatherIndex(d, texture, index), d, target + i + j);
    }
}

// Texels read one by one from indices in memory, stored two per 64-bit word.
HWY_INLINE void ReadPairs(const uint32_t* index, const Pixel* texture, Pixel* target, size_t count) {
    static_assert(std::endian::native == std::endian::little, "two texels are stored as one little-endian word");
    for (size_t k = 0; k < count; k += 2) {
        const uint64_t pair = uint64_t(texture[index[k]]) | uint64_t(texture[index[k + 1]]) << 32;
        std::memcpy(target + k, &pair, sizeof pair);
    }
}

HWY_INLINE void PairsGroup(const uint32_t* heights, const Pixel* texture, Pixel* target, size_t i) {
    const GroupTag d;
    alignas(32) uint32_t index[kGroup];
    for (size_t j = 0; j < kGroup; j += hn::Lanes(d)) hn::Store(TexelIndices(d, heights + i + j), d, index + j);
    ReadPairs(index, texture, target + i, kGroup);
}

// Whether the group's eight indices follow one another from the first; the
// indices are stored at `index`.
HWY_INLINE bool StoreIndicesOfRun(const uint32_t* heights, uint32_t* index, uint32_t& first) {
    const GroupTag d;
    const size_t lanes = hn::Lanes(d);
    const auto head = TexelIndices(d, heights);
    hn::Store(head, d, index);
    first = hn::GetLane(head);
    auto consecutive = hn::Eq(head, hn::Iota(d, first));
    for (size_t j = lanes; j < kGroup; j += lanes) {
        const auto next = TexelIndices(d, heights + j);
        hn::Store(next, d, index + j);
        consecutive = hn::And(consecutive, hn::Eq(next, hn::Iota(d, first + uint32_t(j))));
    }
    return hn::AllTrue(d, consecutive);
}

// Where the eight indices follow one another, the texels are one run of
// memory, copied by whole vectors; otherwise they are read in pairs.
HWY_INLINE void RunsGroup(const uint32_t* heights, const Pixel* texture, Pixel* target, size_t i) {
    const GroupTag d;
    alignas(32) uint32_t index[kGroup];
    uint32_t first;
    if (StoreIndicesOfRun(heights + i, index, first)) {
        for (size_t j = 0; j < kGroup; j += hn::Lanes(d))
            hn::StoreU(hn::LoadU(d, texture + first + j), d, target + i + j);
    } else {
        ReadPairs(index, texture, target + i, kGroup);
    }
}

// The stretches way reads runs as the runs way does, but without a branch
// for each group: where run and scattered groups alternate, that branch is
// mispredicted often, which costs more than the reads on some processors.
// Along a stretch of groups every group is copied as if it were a run, and a
// bit marks the ones that were not; then only those are read again, in pairs.
constexpr size_t kStretchGroups = 40;  // half a row
static_assert(kLookupCount % (kStretchGroups * kGroup) == 0, "whole stretches cover the rows");
static_assert(kStretchGroups <= 64, "a bit for each group of a stretch");
constexpr uint32_t kTexels = uint32_t(kWarpTextureWidth) * kWarpTextureHeight;

template <bool kPrefetch>
HWY_INLINE void StretchOfGroups(const uint32_t* heights, const Pixel* texture, Pixel* target, size_t start) {
    const GroupTag d;
    alignas(32) uint32_t index[kStretchGroups * kGroup];
    uint64_t scattered = 0;
    for (size_t g = 0; g < kStretchGroups; ++g) {
        const size_t i = start + g * kGroup;
        if constexpr (kPrefetch) {
            const size_t ahead = HWY_MIN(i + kAhead, kLookupCount - kGroup);
            hwy::Prefetch(texture + hn::GetLane(TexelIndices(d, heights + ahead)));
        }
        uint32_t first;
        const bool run = StoreIndicesOfRun(heights + i, index + g * kGroup, first);
        // A run always lies inside the texture; a group that is not one may
        // start too near its end for eight texels, and is read again anyway.
        const Pixel* texels = texture + HWY_MIN(first, kTexels - uint32_t(kGroup));
        for (size_t j = 0; j < kGroup; j += hn::Lanes(d)) hn::StoreU(hn::LoadU(d, texels + j), d, target + i + j);
        scattered |= uint64_t(!run) << g;
    }
    for (; scattered != 0; scattered &= scattered - 1) {
        const size_t g = size_t(std::countr_zero(scattered));
        ReadPairs(index + g * kGroup, texture, target + start + g * kGroup, kGroup);
    }
}

template <bool kPrefetch>
HWY_NOINLINE void LookupEveryStretch(const uint32_t* heights, const Pixel* texture, Pixel* target) {
    for (size_t i = 0; i < kLookupCount; i += kStretchGroups * kGroup)
        StretchOfGroups<kPrefetch>(heights, texture, target, i);
}

// Every way walks the pixels in groups of eight. The prefetching ones first
// compute the texel of the pixel kAhead further on and ask for its cache line,
// so it is near when its turn comes: the texture is larger than the middle
// caches, and scattered single reads run little ahead of their misses.
template <void (*kGroupRead)(const uint32_t*, const Pixel*, Pixel*, size_t), bool kPrefetch>
HWY_NOINLINE void LookupEveryGroup(const uint32_t* heights, const Pixel* texture, Pixel* target) {
    const GroupTag d;
    for (size_t i = 0; i < kLookupCount; i += kGroup) {
        if constexpr (kPrefetch) {
            const size_t ahead = HWY_MIN(i + kAhead, kLookupCount - kGroup);
            hwy::Prefetch(texture + hn::GetLane(TexelIndices(d, heights + ahead)));
        }
        kGroupRead(heights, texture, target, i);
    }
}

// The ways of reading the texels, all exact, in the order of the table of
// ways. Which is fastest depends on the processor, not only its instruction
// set: on a Xeon the eight-lane hardware gather (sixteen lanes were slower;
// fetching ahead gains a little at AVX-512), single reads in pairs where
// there is no gather, while whole-vector loads for runs lose to their
// mispredicted checks; on a Zen 4 the gathers are the slowest and whole-vector
// loads for runs were far faster. As the ripples begin, run and scattered
// groups change places about 13000 times in the 38320 groups of a frame, so
// the runs way pays a mispredicted branch at most of them; the stretches way
// has no such branch and gains about a tenth over runs on the Xeon, but on
// fields of many ripples, where runs come in long stretches, it loses about
// as much. Fetching ahead is for processors whose scattered single reads
// leave the texture's cache misses unhidden. So all are kept and the fastest
// is timed at start-up (fx::ChooseWarpWay); the pixels are the same whichever
// runs.
void DisplacementLookupKernel(const int32_t* field, const Pixel* texture, Pixel* target, int32_t way) {
    const uint32_t* heights = reinterpret_cast<const uint32_t*>(field);
    switch (way) {
        case kGather:
            return LookupEveryGroup<GatherGroup, false>(heights, texture, target);
        case kPairs:
            return LookupEveryGroup<PairsGroup, false>(heights, texture, target);
        case kRuns:
            return LookupEveryGroup<RunsGroup, false>(heights, texture, target);
        case kStretches:
            return LookupEveryStretch<false>(heights, texture, target);
        case kGatherAhead:
            return LookupEveryGroup<GatherGroup, true>(heights, texture, target);
        case kPairsAhead:
            return LookupEveryGroup<PairsGroup, true>(heights, texture, target);
        case kRunsAhead:
            return LookupEveryGroup<RunsGroup, true>(heights, texture, target);
        default:
            return LookupEveryStretch<true>(heights, texture, target);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace fx
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <time.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

namespace fx {

HWY_EXPORT(StampHeightKernel);
HWY_EXPORT(DisplacementLookupKernel);

namespace {

// Until a choice is made, the way that is never slow by much anywhere.
std::atomic<int32_t> ActiveWay{kPairs};

}  // namespace

void StampHeight(int32_t x, int32_t y, const int32_t* stamp, int32_t* field) {
    HWY_DYNAMIC_DISPATCH(StampHeightKernel)(x, y, stamp, field);
}

void DisplacementLookup(const int32_t* field, const Pixel* texture, Pixel* target) {
    if (core::DrawingSkipped) return;
    HWY_DYNAMIC_DISPATCH(DisplacementLookupKernel)(field, texture, target, ActiveWay.load(std::memory_order_relaxed));
}

std::vector<std::string> WarpWays() { return std::vector<std::string>(std::begin(kWayNames), std::end(kWayNames)); }

std::string ActiveWarpWay() { return kWayNames[ActiveWay.load(std::memory_order_relaxed)]; }

void UseWarpWay(size_t way) { ActiveWay.store(int32_t(std::min<size_t>(way, kWayCount - 1))); }

bool UseWarpWayNamed(const std::string& name, std::string& problem) {
    for (int32_t way = 0; way < kWayCount; ++way) {
        if (name == kWayNames[way]) {
            ActiveWay.store(way);
            return true;
        }
    }
    std::string known;
    for (const char* way : kWayNames) known += (known.empty() ? "" : ", ") + std::string(way);
    problem = "MORVA_WARP=" + name + " is not a way of reading the warp's texels; the ways are " + known;
    return false;
}

namespace {

// BuildRippledWarpField with one strength for the rows above the middle and another below.
void BuildRippledRows(int32_t* field, int32_t upperStrength, int32_t lowerStrength) {
    // The unwarped field: every pixel takes the texel one down and to the right.
    for (int32_t y = 0; y < kWarpHeight; ++y)
        for (int32_t x = 0; x < kWarpWidth; ++x) field[y * kWarpWidth + x] = 128 * x * (x + 1) + 128 * y * (y + 1);
    // A radial wave 256 across, by squared distance from its centre (one sine
    // per distance, not per element).
    constexpr int32_t kHalf = kStampSize / 2;
    std::vector<int32_t> wave(kHalf * kHalf, 0);
    for (int32_t square = 1; square < kHalf * kHalf; ++square) {
        const double d = kHalf - std::sqrt(double(square));
        wave[square] = int32_t(32 * d * std::sin(d * std::numbers::pi / 64));
    }
    // At six places, clipped to the field.
    const int32_t places[][2] = {{192, 112}, {40, 200}, {350, 10}, {300, 224}, {0, 0}, {384, 150}};
    for (const auto& place : places) {
        for (int32_t k = 0; k < kStampSize && place[1] + k < kWarpHeight; ++k) {
            const int32_t y = place[1] + k, strength = y < kWarpHeight / 2 ? upperStrength : lowerStrength;
            int32_t* row = field + y * kWarpWidth + place[0];
            for (int32_t l = 0; l < kStampSize && place[0] + l < kWarpWidth; ++l) {
                const int32_t square = (kHalf - k) * (kHalf - k) + (kHalf - l) * (kHalf - l);
                if (square < kHalf * kHalf) row[l] = int32_t(uint32_t(row[l]) + uint32_t(strength * wave[square]));
            }
        }
    }
}

}  // namespace

void BuildRippledWarpField(int32_t* field, int32_t strength) { BuildRippledRows(field, strength, strength); }

std::string ChooseWarpWay() {
#if defined(__EMSCRIPTEN__)
    // The web build has one level, and browsers coarsen their clocks: it reads in pairs.
    ActiveWay.store(kPairs);
#else
    // Each way is timed this often, in turn: the shortest of its runs counts,
    // so a moment of load on the machine does not decide (and whichever way
    // it decides, the pixels are the same).
    constexpr int kTimingRounds = 3;
    // The upper half as the opening's ripples begin (three in four groups of
    // texels are runs), the lower half once they have piled up (one in four),
    // so that the choice holds for the whole opening.
    std::vector<int32_t> field(size_t(kWarpWidth) * kWarpHeight);
    BuildRippledRows(field.data(), kRipplesBegin, kRipplesPiledUp);
    std::vector<Pixel> texture(size_t(kWarpTextureWidth) * kWarpTextureHeight), target(field.size());
    // Written, so that the texture is real memory and not shared zero pages.
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = Pixel(i * 2654435761u);
    // The thread's own processor time, so that time given to other programs
    // on a busy machine does not count against a way.
    auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    std::array<int64_t, kWayCount> shortest;
    shortest.fill(std::numeric_limits<int64_t>::max());
    for (int round = 0; round < kTimingRounds; ++round) {
        for (int32_t way = 0; way < kWayCount; ++way) {
            const int64_t start = now();
            HWY_DYNAMIC_DISPATCH(DisplacementLookupKernel)(field.data(), texture.data(), target.data(), way);
            shortest[way] = std::min(shortest[way], now() - start);
        }
    }
    ActiveWay.store(int32_t(std::min_element(shortest.begin(), shortest.end()) - shortest.begin()));
#endif
    return ActiveWarpWay();
}

bool ChooseWarpWayFromEnvironment(std::string& problem) {
    const char* name = std::getenv("MORVA_WARP");
    if (name == nullptr || *name == 0) {
        ChooseWarpWay();
        return true;
    }
    return UseWarpWayNamed(name, problem);
}

}  // namespace fx
#endif  // HWY_ONCE
