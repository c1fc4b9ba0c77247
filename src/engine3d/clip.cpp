// Near-plane clipping of the Scene's faces, with interpolated normals and mapping.
#include "engine3d/clip.h"

#include "engine3d/extended.h"

namespace engine3d {

namespace {

// trunc(t x (q1 - q0) / span + q0) in extended precision: the product is exact
// (below 2^64), the quotient and then the sum are rounded to a 64-bit significand.
inline int32_t Interpolate(int64_t t, int64_t span, int32_t q0, int32_t q1) {
    const Int128 product = Int128(t) * (int64_t(q1) - q0);
    const bool negative = (product < 0) != (span < 0);
    const Uint128 magnitude = product < 0 ? Uint128(-product) : Uint128(product);
    const Extended quotient = RoundQuotient(negative, magnitude, uint64_t(span < 0 ? -span : span));
    return TruncateToInt32(AddRounded(quotient, q0));
}

// Slot k (0, 1, 2 for a, b, c) of a face.
inline int32_t& Slot(Face& f, int k) { return k == 0 ? f.a : (k == 1 ? f.b : f.c); }
inline Fixed16& SlotU(FaceMapping& m, int k) { return k == 0 ? m.uA : (k == 1 ? m.uB : m.uC); }
inline Fixed16& SlotV(FaceMapping& m, int k) { return k == 0 ? m.vA : (k == 1 ? m.vB : m.vC); }

ClipCorner CornerOf(int32_t face, int k) {
    Face& f = Scene.faces[face];
    FaceMapping& m = Scene.faceMapping[face];
    int32_t index = Slot(f, k);
    return {Scene.vertices[index], Scene.normals[index], SlotU(m, k), SlotV(m, k)};
}

// Appends the crossing point of edge behind -> front as a new vertex.
int32_t AppendVertex(const ClipCorner& behind, const ClipCorner& front, ClipCorner& made) {
    made = IntersectNear(behind, front);
    int32_t index = Scene.vertexCount++;
    Scene.vertices[index] = made.position;
    Scene.normals[index] = made.normal;
    return index;
}

// Face i's slot k becomes the new vertex with its interpolated pair.
void Replace(int32_t face, int k, int32_t vertex, const ClipCorner& made) {
    Slot(Scene.faces[face], k) = vertex;
    SlotU(Scene.faceMapping[face], k) = made.u;
    SlotV(Scene.faceMapping[face], k) = made.v;
}

// Two corners behind: `first` is cut on the edge towards `front`, then `second`.
void Shorten(int32_t i, int first, int second, int front) {
    CheckSceneRoom(Scene.vertexCount, 2, kSceneVertexCapacity);
    ClipCorner toward = CornerOf(i, front);
    ClipCorner made;
    ClipCorner behindFirst = CornerOf(i, first), behindSecond = CornerOf(i, second);
    Replace(i, first, AppendVertex(behindFirst, toward, made), made);
    Replace(i, second, AppendVertex(behindSecond, toward, made), made);
}

// One corner behind: P and Q cut the two edges from it; face i takes P in the
// behind slot and a new face holds P, Q and one front corner, both faces
// keeping the winding of the original.
void Split(int32_t i, int behind) {
    CheckSceneRoom(Scene.vertexCount, 2, kSceneVertexCapacity);
    CheckSceneRoom(Scene.faceCount, 1, kSceneFaceCapacity);
    // Slot rules of the three cases: a: P on a->b, Q on a->c, new (P, c, Q);
    // b: P on b->a, Q on b->c, new (P, Q, c); c: P on c->a, Q on c->b, new (P, b, Q).
    static constexpr int kTowardP[3] = {1, 0, 0};
    static constexpr int kTowardQ[3] = {2, 2, 1};
    const int pSlot = kTowardP[behind], qSlot = kTowardQ[behind];
    // Both cuts start from the behind corner as it was before the face changed.
    ClipCorner corner = CornerOf(i, behind);
    ClipCorner towardP = CornerOf(i, pSlot), towardQ = CornerOf(i, qSlot);
    ClipCorner p, q;
    int32_t pIndex = AppendVertex(corner, towardP, p);
    int32_t qIndex = AppendVertex(corner, towardQ, q);
    // The new face's corners, slot by slot: index and mapping pair.
    const int keptSlot = behind == 2 ? 1 : 2;
    ClipCorner kept = CornerOf(i, keptSlot);
    int32_t keptIndex = Slot(Scene.faces[i], keptSlot);
    struct NewCorner {
        int32_t index;
        const ClipCorner* corner;
    };
    // (P, Q, c) when b is behind, otherwise (P, kept, Q).
    const NewCorner corners[3] = {{pIndex, &p},
                                  behind == 1 ? NewCorner{qIndex, &q} : NewCorner{keptIndex, &kept},
                                  behind == 1 ? NewCorner{keptIndex, &kept} : NewCorner{qIndex, &q}};
    Replace(i, behind, pIndex, p);
    int32_t added = Scene.faceCount++;
    Face& f = Scene.faces[added];
    FaceMapping& m = Scene.faceMapping[added];
    for (int k = 0; k < 3; ++k) {
        Slot(f, k) = corners[k].index;
        SlotU(m, k) = corners[k].corner->u;
        SlotV(m, k) = corners[k].corner->v;
    }
    Scene.faceTypes[added] = Scene.faceTypes[i];
}

}  // namespace

ClipCorner IntersectNear(const ClipCorner& a, const ClipCorner& b) {
    const int64_t t = int64_t(Scene.nearZ) - a.position.z;
    const int64_t span = int64_t(b.position.z) - a.position.z;
    ClipCorner r;
    r.position = {Interpolate(t, span, a.position.x, b.position.x), Interpolate(t, span, a.position.y, b.position.y),
                  Scene.nearZ};
    r.normal = {Interpolate(t, span, a.normal.x, b.normal.x), Interpolate(t, span, a.normal.y, b.normal.y),
                Interpolate(t, span, a.normal.z, b.normal.z)};
    r.u = Interpolate(t, span, a.u, b.u);
    r.v = Interpolate(t, span, a.v, b.v);
    return r;
}

void ClipNearPlane(Fixed16 near) {
    Scene.nearZ = near;
    // The count is read at every step: faces appended by splits are visited too.
    for (int32_t i = 0; i < Scene.faceCount;) {
        const Face& f = Scene.faces[i];
        const bool behindA = Scene.vertices[f.a].z < near;
        const bool behindB = Scene.vertices[f.b].z < near;
        const bool behindC = Scene.vertices[f.c].z < near;
        const int behindCount = int(behindA) + int(behindB) + int(behindC);
        if (behindCount == 3) {
            // The last face takes this slot, which is examined again.
            const int32_t last = Scene.faceCount - 1;
            Scene.faces[i] = Scene.faces[last];
            Scene.faceMapping[i] = Scene.faceMapping[last];
            Scene.faceTypes[i] = Scene.faceTypes[last];
            Scene.faceCount = last;
            continue;
        }
        if (behindCount == 2) {
            if (!behindC)
                Shorten(i, 0, 1, 2);  // a on a->c, then b on b->c
            else if (!behindB)
                Shorten(i, 0, 2, 1);  // a on a->b, then c on c->b
            else
                Shorten(i, 2, 1, 0);  // c on c->a, then b on b->a
        } else if (behindCount == 1) {
            Split(i, behindA ? 0 : (behindB ? 1 : 2));
        }
        ++i;
    }
}

}  // namespace engine3d
