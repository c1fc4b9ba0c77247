// Show frames as 4:2:0 video pictures, written once with Highway and run at the best instruction-set level the CPU
// has.
//
// A row of the frame (enlarged first into scratch when the factor is above 1)
// gives the luma of every picture row it covers: computed for the first,
// copied to the others. A chroma row comes from the two rows it covers, a
// sample from each pair of pixels side by side; a chroma row that covers the
// same two frame rows as the one before is a copy of it.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fx/yuv420.cpp"
#include "fx/yuv420.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstring>

#include "core/pixel_ops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace fx {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using core::HWY_NAMESPACE::Sweep;

constexpr int32_t kLumaOffset = (16 << 16) + (1 << 15);
constexpr int32_t kChromaOffset = (128 << 18) + (1 << 17);

// Y of n pixels.
void LumaRow(const Pixel* in, size_t n, const ColourWeights& w, uint8_t* out) {
    const auto* pixels = reinterpret_cast<const int32_t*>(in);
    auto step = [&](auto d, size_t i) HWY_ATTR {
        const hn::Rebind<uint8_t, decltype(d)> d8;
        const auto p = hn::LoadU(d, pixels + i);
        const auto byte = hn::Set(d, 255);
        const auto b = hn::And(p, byte);
        const auto g = hn::And(hn::ShiftRight<8>(p), byte);
        const auto r = hn::And(hn::ShiftRight<16>(p), byte);
        auto sum = hn::Add(hn::Mul(r, hn::Set(d, w.yR)), hn::Set(d, kLumaOffset));
        sum = hn::Add(sum, hn::Add(hn::Mul(g, hn::Set(d, w.yG)), hn::Mul(b, hn::Set(d, w.yB))));
        hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<16>(sum)), d8, out + i);
    };
    size_t i = Sweep(hn::ScalableTag<int32_t>(), 0, n, step);
    Sweep(hn::CappedTag<int32_t, 1>(), i, n, step);
}

// Cb and Cr of the n / 2 samples over rows a and b, each from two pixels side by side of both.
void ChromaRow(const Pixel* a, const Pixel* b, size_t n, const ColourWeights& w, uint8_t* cb, uint8_t* cr) {
    const auto* rowA = reinterpret_cast<const int32_t*>(a);
    const auto* rowB = reinterpret_cast<const int32_t*>(b);
    auto step = [&](auto d, size_t i) HWY_ATTR {
        const hn::Rebind<uint8_t, decltype(d)> d8;
        hn::VFromD<decltype(d)> a0, a1, b0, b1;
        hn::LoadInterleaved2(d, rowA + 2 * i, a0, a1);
        hn::LoadInterleaved2(d, rowB + 2 * i, b0, b1);
        // Red and blue summed in the two halves of each lane (4 x 255 fits in 16 bits), green apart.
        const auto redBlue = hn::Set(d, 0x00FF00FF);
        const auto byte = hn::Set(d, 255);
        const auto rb = hn::Add(hn::Add(hn::And(a0, redBlue), hn::And(a1, redBlue)),
                                hn::Add(hn::And(b0, redBlue), hn::And(b1, redBlue)));
        const auto g = hn::Add(hn::Add(hn::And(hn::ShiftRight<8>(a0), byte), hn::And(hn::ShiftRight<8>(a1), byte)),
                               hn::Add(hn::And(hn::ShiftRight<8>(b0), byte), hn::And(hn::ShiftRight<8>(b1), byte)));
        const auto r = hn::ShiftRight<16>(rb);
        const auto bl = hn::And(rb, hn::Set(d, 0xFFFF));
        const auto offset = hn::Set(d, kChromaOffset);
        auto u = hn::Add(hn::Mul(r, hn::Set(d, w.cbR)), offset);
        u = hn::Add(u, hn::Add(hn::Mul(g, hn::Set(d, w.cbG)), hn::Mul(bl, hn::Set(d, w.cbB))));
        auto v = hn::Add(hn::Mul(r, hn::Set(d, w.crR)), offset);
        v = hn::Add(v, hn::Add(hn::Mul(g, hn::Set(d, w.crG)), hn::Mul(bl, hn::Set(d, w.crB))));
        hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<18>(u)), d8, cb + i);
        hn::StoreU(hn::DemoteTo(d8, hn::ShiftRight<18>(v)), d8, cr + i);
    };
    const size_t samples = n / 2;
    size_t i = Sweep(hn::ScalableTag<int32_t>(), 0, samples, step);
    Sweep(hn::CappedTag<int32_t, 1>(), i, samples, step);
}

// Each of n pixels k times over: out[x k + j] = in[x]. A vector of the
// source gives k vectors of the output, each a lane shuffle of it.
void EnlargeRow(const Pixel* in, size_t n, int32_t k, Pixel* out) {
    constexpr int32_t kMaxFactor = 8;
    size_t x = 0;
    if (k <= kMaxFactor) {
        const hn::ScalableTag<uint32_t> d;
        const size_t lanes = hn::Lanes(d);
        HWY_ALIGN int32_t indices[kMaxFactor][HWY_MAX_BYTES / sizeof(uint32_t)];
        for (int32_t j = 0; j < k; ++j) {
            for (size_t lane = 0; lane < lanes; ++lane) indices[j][lane] = int32_t((j * lanes + lane) / size_t(k));
        }
        for (; x + lanes <= n; x += lanes) {
            const auto v = hn::LoadU(d, in + x);
            for (int32_t j = 0; j < k; ++j) {
                hn::StoreU(hn::TableLookupLanes(v, hn::SetTableIndices(d, indices[j])), d, out + x * k + j * lanes);
            }
        }
    }
    for (; x < n; ++x) {
        for (int32_t j = 0; j < k; ++j) out[x * k + j] = in[x];
    }
}

// Black around the enlarged frame in one plane: whole rows above and below,
// and the columns left and right of it.
void FillAround(uint8_t* plane, int32_t width, int32_t height, int32_t left, int32_t top, int32_t innerWidth,
                int32_t innerHeight, uint8_t black) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = plane + size_t(y) * width;
        if (y < top || y >= top + innerHeight) {
            std::memset(row, black, size_t(width));
        } else {
            std::memset(row, black, size_t(left));
            std::memset(row + left + innerWidth, black, size_t(width - left - innerWidth));
        }
    }
}

void FrameToYuv420Kernel(const Pixel* frame, int32_t width, int32_t height, const Placement& placement,
                         const ColourWeights& w, const Yuv420Picture& picture, Pixel* scratch) {
    const int32_t k = placement.factor;
    const int32_t innerWidth = width * k, innerHeight = height * k;
    const int32_t chromaWidth = picture.width / 2;
    FillAround(picture.y, picture.width, picture.height, placement.left, placement.top, innerWidth, innerHeight, 16);
    FillAround(picture.cb, chromaWidth, picture.height / 2, placement.left / 2, placement.top / 2, innerWidth / 2,
               innerHeight / 2, 128);
    FillAround(picture.cr, chromaWidth, picture.height / 2, placement.left / 2, placement.top / 2, innerWidth / 2,
               innerHeight / 2, 128);

    // The enlarged frame row sy, kept in one of two scratch rows by its parity.
    auto enlargedRow = [&](int32_t sy) -> const Pixel* {
        const Pixel* source = frame + size_t(sy) * width;
        if (k == 1) return source;
        Pixel* out = scratch + size_t(sy & 1) * innerWidth;
        EnlargeRow(source, size_t(width), k, out);
        return out;
    };
    auto lumaRow = [&](int32_t y) { return picture.y + size_t(placement.top + y) * picture.width + placement.left; };
    auto chromaOffset = [&](int32_t cy) {
        return size_t(placement.top / 2 + cy) * chromaWidth + size_t(placement.left / 2);
    };

    const Pixel* rows[2] = {nullptr, nullptr};
    int32_t cy = 0;
    int32_t previousA = -1, previousB = -1;
    for (int32_t sy = 0; sy < height; ++sy) {
        const Pixel* row = enlargedRow(sy);
        rows[sy & 1] = row;
        LumaRow(row, size_t(innerWidth), w, lumaRow(sy * k));
        for (int32_t j = 1; j < k; ++j) std::memcpy(lumaRow(sy * k + j), lumaRow(sy * k), size_t(innerWidth));
        // The chroma rows whose lower frame row is this one; their upper one is this or the one before.
        for (; cy < innerHeight / 2 && (2 * cy + 1) / k == sy; ++cy) {
            const int32_t a = 2 * cy / k;
            uint8_t* cb = picture.cb + chromaOffset(cy);
            uint8_t* cr = picture.cr + chromaOffset(cy);
            if (a == previousA && sy == previousB) {
                std::memcpy(cb, cb - chromaWidth, size_t(innerWidth / 2));
                std::memcpy(cr, cr - chromaWidth, size_t(innerWidth / 2));
            } else {
                ChromaRow(rows[a & 1], row, size_t(innerWidth), w, cb, cr);
            }
            previousA = a;
            previousB = sy;
        }
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace fx
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fx {

HWY_EXPORT(FrameToYuv420Kernel);

void FrameToYuv420(const Pixel* frame, int32_t width, int32_t height, const Placement& placement,
                   const ColourWeights& weights, const Yuv420Picture& picture, Pixel* scratch) {
    HWY_DYNAMIC_DISPATCH(FrameToYuv420Kernel)(frame, width, height, placement, weights, picture, scratch);
}

}  // namespace fx
#endif  // HWY_ONCE
