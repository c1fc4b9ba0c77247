// Perspective projection of the Scene, back-face culling, the draw list and its depth sort.
#include "engine3d/projection.h"

#include <cstdlib>
#include <utility>

#include "core/screen.h"
#include "engine3d/extended.h"

namespace engine3d {

Fixed16 ProjectCoordinate(Fixed16 q, Fixed16 z, Fixed16 scale, Fixed16 centre) {
    // In extended precision q x scale is exact (at most 62 bits) and the quotient
    // is rounded to a 64-bit significand before it is rounded to a whole number.
    // That first rounding never moves a quotient of integers onto or across a
    // half: |q x scale / z| < 2^62 / |z| keeps its ulp below 1 / |z|, the least
    // distance from a half that is not one. So the result is the exact quotient
    // rounded once, ties to even, computed here in integers.
    int32_t whole = INT32_MIN;  // what an out-of-range store gives, z = 0 included
    if (z != 0) {
        const int64_t product = int64_t(q) * scale;
        int64_t quotient = product / z;
        const uint64_t twiceRemainder = 2 * uint64_t(std::abs(product % z));
        const uint64_t divisor = uint64_t(std::abs(int64_t(z)));
        if (twiceRemainder > divisor || (twiceRemainder == divisor && (quotient & 1) != 0)) {
            quotient += (product < 0) == (z < 0) ? 1 : -1;
        }
        whole = StoreInt32(quotient);
    }
    return static_cast<Fixed16>(static_cast<uint32_t>(whole) + static_cast<uint32_t>(centre));
}

void ProjectScene(Fixed16 scale) {
    const Fixed16 centreX = core::ScreenConfig.centreX;
    const Fixed16 centreY = core::ScreenConfig.centreY;
    for (int32_t i = 0; i < Scene.vertexCount; ++i) {
        Vec3& v = Scene.vertices[i];
        v.x = ProjectCoordinate(v.x, v.z, scale, centreX);
        v.y = ProjectCoordinate(v.y, v.z, scale, centreY);
    }
}

bool FacesViewer(const Vec3& a, const Vec3& b, const Vec3& c) {
    auto pixels = [](int32_t to, int32_t from) { return int32_t(uint32_t(to) - uint32_t(from)) >> 16; };
    uint32_t dxB = uint32_t(pixels(b.x, a.x)), dyB = uint32_t(pixels(b.y, a.y));
    uint32_t dxC = uint32_t(pixels(c.x, a.x)), dyC = uint32_t(pixels(c.y, a.y));
    // Dropped when dxC dyB - dxB dyC (32-bit) is zero or positive.
    return int32_t(dxC * dyB - dxB * dyC) < 0;
}

int32_t DepthKey(const Vec3& a, const Vec3& b, const Vec3& c) {
    uint32_t sum = uint32_t(a.z) + uint32_t(c.z) + uint32_t(b.z);
    return int32_t((sum & ~1u) << 1);
}

void ProjectAndCollect(Fixed16 scale) {
    ProjectScene(scale);
    int32_t filled = 0;
    for (int32_t f = 0; f < Scene.faceCount; ++f) {
        const Face& face = Scene.faces[f];
        const Vec3& a = Scene.vertices[face.a];
        const Vec3& b = Scene.vertices[face.b];
        const Vec3& c = Scene.vertices[face.c];
        if (Scene.cullBackFaces && !FacesViewer(a, b, c)) continue;
        ++filled;
        Scene.drawList[filled] = {DepthKey(a, b, c), f};
    }
    Scene.drawCount = filled;
}

void ProjectSceneWide() { ProjectScene(kWideScale); }
void ProjectSceneNarrow() { ProjectScene(kNarrowScale); }
void ProjectAndCollectWide() { ProjectAndCollect(kWideScale); }
void ProjectAndCollectNarrow() { ProjectAndCollect(kNarrowScale); }

namespace {
// The screen record holds the projection slots as plain data; the variants
// are handed to it here, before main, so every SetScreenGeometry finds them.
const bool projectionsInstalled = [] {
    core::InstallProjections({ProjectSceneNarrow, ProjectAndCollectNarrow}, {ProjectSceneWide, ProjectAndCollectWide});
    return true;
}();
}  // namespace

namespace {
// The show's quicksort over [lo, hi], descending. The two sides after a
// partition are disjoint, so sorting the smaller one first by recursion and
// the larger in the loop gives the same order as any other sequence while
// keeping the recursion depth logarithmic.
void SortRange(DrawEntry* list, int32_t lo, int32_t hi) {
    while (lo < hi) {
        int32_t pivot = list[(lo + hi) / 2].key;
        int32_t i = lo, j = hi;
        do {
            while (list[i].key > pivot) ++i;
            while (pivot > list[j].key) --j;
            if (i <= j) {
                std::swap(list[i], list[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) SortRange(list, lo, j);
            lo = i;
        } else {
            if (i < hi) SortRange(list, i, hi);
            hi = j;
        }
    }
}
}  // namespace

void SortDrawList() { SortRange(Scene.drawList, 1, Scene.drawCount); }

}  // namespace engine3d
