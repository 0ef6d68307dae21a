/*
 * Answers whether an instance is hit by a point, rectangle, ellipse, line or another instance, by
 * running tests that get costlier and stopping at the first that settles the matter. The box and
 * the INSTANCE_PRECISE bit are cached in the instance: whoever moves, scales or turns it must set
 * INSTANCE_BBOX_DIRTY, and the next test then recomputes both before reading them. The four shape
 * tests enter through CommonSteps, while a pair of instances has its own sequence and a separate
 * branch for skeletons. Two global settings decide how positions become whole pixels, so the same
 * instance can get a different box when they change.
 */
#include "Files/Collision/Instance_BBox.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Files/Collision/CollisionTree.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstancePointBox.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Math.h"

namespace {

constexpr float kPi = 3.1415927f;

// Nearest integer, ties to even (the default rounding mode).
int32_t Nearest(float value) { return Math_CoordinateRound(value); }

// Coordinate rounding of boxes and of the sprite-against-sprite test.
int32_t R(float value) {
    // Truncation applies only with the collision tree on and position rounding off: 10.7 becomes
    // 10 there and 11 in the other modes.
    if (g_CollisionTreeEnabled && !g_CollisionRoundPositions) return Math_CoordinateTrunc(value);
    return Nearest(value);
}

// Marked instances take part in no collision, though their box may still be refreshed first.
bool Destroyed(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_MARKED) != 0; }

// Reads the cached edges as they are, so the box must have been refreshed before. All four edges
// are inclusive pixels.
SpriteRect BoxOf(const CInstance* instance) {
    return {instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom};
}

// Drops the fraction, so an image index of 2.9 still tests frame 2. Skeleton calls get the
// unconverted index instead.
int Frame(const CInstance* instance) { return static_cast<int>(instance->imageIndex); }

// Passes true for the tree update, so even a mere question about a collision can move the
// instance's entry in the collision tree.
void RefreshIfDirty(CInstance* instance) {
    if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, true);
}

// The instance's skeleton (made on demand for a skeleton sprite), or null.
CSkeletonInstance* SkeletonOf(CInstance* instance) {
    return static_cast<CSkeletonInstance*>(instance->GetSkeletonInstance());
}

// The instance is the current skeleton owner while its skeleton is posed for a test.
class OwnerScope {
public:
    // The previous owner is remembered rather than assumed null, so nested scopes unwind to the
    // right instance.
    explicit OwnerScope(CInstance* instance) : saved_(Sprite_DrawInstance) { Sprite_DrawInstance = instance; }
    ~OwnerScope() { Sprite_DrawInstance = saved_; }
    // A copy would restore the saved owner a second time, possibly after another scope had set a
    // new one.
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

private:
    CInstance* saved_;
};

// The steps every shape test starts with: a fresh box (a skeleton's from its posed bounds), the
// extent check, and a mask sprite with frames.
CSprite* CommonSteps(CInstance* instance, float minX, float minY, float maxX, float maxY) {
    // Must come first: the extent check below reads the box, and PreciseWanted later reads the bit
    // that the refresh sets.
    RefreshIfDirty(instance);
    // The right and bottom edges are inclusive pixels, so the area ends one unit further on. With
    // a box of 20 to 27, x = 27.9 is still inside and x = 28 is outside.
    if (minX >= float(instance->bboxRight + 1) || maxX < float(instance->bboxLeft) ||
        minY >= float(instance->bboxBottom + 1) || maxY < float(instance->bboxTop)) {
        return nullptr;
    }
    // Null is the one answer for a missed box, a marked instance and an unusable mask, so callers
    // need a single check.
    if (Destroyed(instance)) return nullptr;
    CSprite* sprite = Instance_MaskSprite(instance);
    return sprite && sprite->frameCount > 0 ? sprite : nullptr;
}

// The bit was copied from the mask sprite, or forced on by a posed skeleton, when the box was last
// computed. It is valid only after CommonSteps has refreshed the box.
bool PreciseWanted(const CInstance* instance, bool precise) {
    return precise && (instance->instanceFlags & INSTANCE_PRECISE) != 0;
}

// Gives the interval the box covers on the axis. The extremes of a convex shape lie at its
// corners, so the four corners are enough, in whatever direction they run.
void Project(const OrientedBox& box, const Axis& axis, double& low, double& high) {
    low = high = box.x[0] * axis.x + box.y[0] * axis.y;
    for (int i = 1; i < 4; ++i) {
        double p = box.x[i] * axis.x + box.y[i] * axis.y;
        low = std::min(low, p);
        high = std::max(high, p);
    }
}

// The corners go round the rectangle, as OrientedBox_GetAxes needs. Unsorted input such as x1 > x2
// only reverses the direction, which the projections do not notice.
OrientedBox RectangleBox(double x1, double y1, double x2, double y2) { return {{x1, x2, x2, x1}, {y1, y1, y2, y2}}; }

}  // namespace

// The result can be null, for example for an instance without a sprite, so every caller checks it
// before use.
CSprite* Instance_MaskSprite(const CInstance* instance) {
    return Sprite_Data(instance->maskIndex >= 0 ? instance->maskIndex : instance->spriteIndex);
}

// Works from the instance's current fields whether or not the dirty bit is set, and clears the
// bit. A skeleton that can be posed supplies its own box; otherwise the mask sprite does, and
// without one the box shrinks to the position.
void Instance_ComputeBoundingBox(CInstance* instance, bool updateTree) {
    // Taken before any edge is overwritten, because the tree is told the former box along with the
    // instance.
    const IntRect oldBox{instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom};
    if (CSkeletonInstance* skeleton = SkeletonOf(instance)) {
        int32_t box[4];
        bool posed;
        {
            // The inner braces end the ownership as soon as the pose is done, before the tree is
            // updated.
            OwnerScope owner(instance);
            posed = skeleton->GetBoundingBox(box, instance->imageIndex, instance->x, instance->y, instance->imageXScale,
                                             instance->imageYScale, instance->imageAngle);
        }
        if (posed) {
            instance->bboxLeft = box[0];
            instance->bboxTop = box[1];
            instance->bboxRight = box[2];
            instance->bboxBottom = box[3];
            instance->instanceFlags &= ~INSTANCE_BBOX_DIRTY;
            // A posed skeleton counts as precise whatever its sprite says, so the rectangle,
            // ellipse and line tests go on to its shape when asked for precision.
            instance->instanceFlags |= INSTANCE_PRECISE;
            if (updateTree) CollisionTree_UpdateInstance(instance, oldBox);
            return;
        }
    }
    const CSprite* sprite = Instance_MaskSprite(instance);
    instance->instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    if (!sprite) {
        Instance_SetPointBox(instance);
        return;
    }
    const float xs = instance->imageXScale, ys = instance->imageYScale;
    const float ox = float(sprite->xOrigin), oy = float(sprite->yOrigin);
    const SpriteRect& b = sprite->bbox;
    // Without rotation the far edge is derived from the already rounded near edge, so a whole
    // scaled width stays the same wherever the instance stands.
    if (instance->imageAngle == 0.0f) {
        const float w = float(b.right - b.left + 1), h = float(b.bottom - b.top + 1);
        // For a 16 pixel mask with origin 8 at x = 100, left is 92 and right is 16 + 92 = 108,
        // stored as 107. At scale -1, left is 108 and right is 92; the swap restores the order and
        // the stored box is again 92 to 107.
        int32_t left = R((float(b.left) - ox) * xs + instance->x);
        int32_t right = R(w * xs + float(left));
        if (right < left) std::swap(left, right);
        int32_t top = R((float(b.top) - oy) * ys + instance->y);
        int32_t bottom = R(h * ys + float(top));
        if (bottom < top) std::swap(top, bottom);
        instance->bboxLeft = left;
        instance->bboxTop = top;
        // Until here right and bottom are one past the last pixel. A scale of 0 therefore stores
        // right = left - 1, an empty box.
        instance->bboxRight = right - 1;
        instance->bboxBottom = bottom - 1;
    } else {
        // Offsets of the mask's edges from the origin, after scaling. The + 1 moves the far edge
        // to the outer side of its last pixel. A negative scale may swap the two values, which the
        // min and max below absorb.
        const float x0 = (float(std::min(b.left, b.right)) - ox) * xs;
        const float x1 = (float(std::max(b.left, b.right)) - ox + 1.0f) * xs;
        const float y0 = (float(std::min(b.top, b.bottom)) - oy) * ys;
        const float y1 = (float(std::max(b.top, b.bottom)) - oy + 1.0f) * ys;
        const float a = instance->imageAngle * kPi / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        // A corner (x, y) turns to (c * x + s * y, c * y - s * x), with y pointing down. The two
        // terms vary independently, so the extreme of the sum is the sum of the extremes. For
        // offsets of -8 to 8 at 90 degrees and y = 50, top is 50 - 8 = 42 and bottom is 58 - 1 =
        // 57.
        instance->bboxLeft = R(instance->x + std::min(c * x0, c * x1) + std::min(s * y0, s * y1));
        instance->bboxRight = R(instance->x + std::max(c * x0, c * x1) + std::max(s * y0, s * y1)) - 1;
        // The x term is subtracted here, so the smallest y takes its maximum and the largest y its
        // minimum.
        instance->bboxTop = R(instance->y + std::min(c * y0, c * y1) - std::max(s * x0, s * x1));
        instance->bboxBottom = R(instance->y + std::max(c * y0, c * y1) - std::min(s * x0, s * x1)) - 1;
    }
    // Cached beside the box so that PreciseWanted need not look up the sprite. It has to be
    // cleared as well as set, since the mask may have changed since the last computation.
    if (sprite->precise) {
        instance->instanceFlags |= INSTANCE_PRECISE;
    } else {
        instance->instanceFlags &= ~INSTANCE_PRECISE;
    }
    if (updateTree) CollisionTree_UpdateInstance(instance, oldBox);
}

// A point is passed to CommonSteps as an extent of zero size. Whether to go on to the pixels is
// read from the mask sprite itself here, not from the instance's bit.
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise) {
    CSprite* sprite = CommonSteps(instance, x, y, x, y);
    if (!sprite) return false;
    if (sprite->rotatedRectangle && !OrientedBox_ContainsPoint(Instance_GetOrientedBox(instance), x, y)) return false;
    if (!precise || !sprite->precise) return true;
    if (CSkeletonInstance* skeleton = SkeletonOf(instance)) {
        return skeleton->CollisionPoint(instance->imageIndex, instance->x, instance->y, instance->imageXScale,
                                        instance->imageYScale, instance->imageAngle, x, y);
    }
    // The mask is tested on whole pixels, so both the position and the point are rounded to
    // nearest. The skeleton call above takes the fractions.
    return sprite->CollisionPoint(Frame(instance), BoxOf(instance), Nearest(instance->x), Nearest(instance->y),
                                  instance->imageXScale, instance->imageYScale, instance->imageAngle, Nearest(x),
                                  Nearest(y));
}

// The corners may come in any order. The sorted values serve the box and mask tests; the oriented
// and skeleton tests take them as given.
bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    CSprite* sprite = CommonSteps(instance, minX, minY, maxX, maxY);
    if (!sprite) return false;
    if (sprite->rotatedRectangle &&
        !OrientedBox_Intersects(Instance_GetOrientedBox(instance), RectangleBox(x1, y1, x2, y2))) {
        return false;
    }
    if (!PreciseWanted(instance, precise)) return true;
    if (CSkeletonInstance* skeleton = SkeletonOf(instance)) {
        return skeleton->CollisionRectangle(instance->imageIndex, instance->x, instance->y, instance->imageXScale,
                                            instance->imageYScale, instance->imageAngle, x1, y1, x2, y2);
    }
    return sprite->CollisionRectangle(Frame(instance), BoxOf(instance), Nearest(instance->x), Nearest(instance->y),
                                      instance->imageXScale, instance->imageYScale, instance->imageAngle,
                                      {Nearest(minX), Nearest(minY), Nearest(maxX), Nearest(maxY)});
}

// Goes from the extents to the box corners, then the oriented box, then the mask. Extents that
// round to the same pixel in either direction become a rectangle test, which also keeps a zero
// radius out of the division in OrientedBox_IntersectsEllipse.
bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    if (Nearest(x1) == Nearest(x2) || Nearest(y1) == Nearest(y2)) {
        return Instance_CollisionRectangle(instance, x1, y1, x2, y2, precise);
    }
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    CSprite* sprite = CommonSteps(instance, minX, minY, maxX, maxY);
    if (!sprite) return false;
    // The corner test and the mask use these rounded extents, while the centre and radii keep
    // their fractions.
    const IntRect e{Nearest(minX), Nearest(minY), Nearest(maxX), Nearest(maxY)};
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    // If the centre lies within the box's span in one direction, overlapping extents already mean
    // contact, so only a centre that is outside in both needs the corner check.
    const bool outsideAcross = cx < float(instance->bboxLeft) || cx > float(instance->bboxRight);
    const bool outsideDown = cy < float(instance->bboxTop) || cy > float(instance->bboxBottom);
    if (outsideAcross && outsideDown) {
        // The ellipse reaches the box diagonally only if it holds one of the box's corners.
        const int32_t xs[2] = {instance->bboxLeft, instance->bboxRight};
        const int32_t ys[2] = {instance->bboxTop, instance->bboxBottom};
        bool corner = false;
        for (int32_t px : xs) {
            for (int32_t py : ys) corner = corner || Rect_PointInEllipse(e, px, py);
        }
        if (!corner) return false;
    }
    if (sprite->rotatedRectangle &&
        !OrientedBox_IntersectsEllipse(Instance_GetOrientedBox(instance), cx, cy, std::fabs(x1 - x2) / 2.0,
                                       std::fabs(y2 - y1) / 2.0)) {
        return false;
    }
    if (!PreciseWanted(instance, precise)) return true;
    if (CSkeletonInstance* skeleton = SkeletonOf(instance)) {
        // Unlike the other skeleton calls in this code, this one gets the rounded position and
        // rounded extents.
        return skeleton->CollisionEllipse(
            instance->imageIndex, float(Nearest(instance->x)), float(Nearest(instance->y)), instance->imageXScale,
            instance->imageYScale, instance->imageAngle, float(e.left), float(e.top), float(e.right), float(e.bottom));
    }
    return sprite->CollisionEllipse(Frame(instance), BoxOf(instance), Nearest(instance->x), Nearest(instance->y),
                                    instance->imageXScale, instance->imageYScale, instance->imageAngle,
                                    {e.left, e.top, e.right, e.bottom});
}

// Cuts the line to the columns of the box before looking at its height, so a long slanted line is
// judged only by the part that passes the box.
bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    CSprite* sprite = CommonSteps(instance, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    if (!sprite) return false;
    // The cutting below takes x1 as the left end. Both coordinates are swapped together to keep
    // the same line.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // After the swap the divisor is at least 1, so a vertical line does not divide by zero.
    const float slope = (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f);
    const float left = float(instance->bboxLeft), right = float(instance->bboxRight + 1);
    // For a line from (0, 0) to (40, 40) and a box with columns 0 to 7 and rows 20 to 27, the
    // slope is 1 and the right end moves to (8, 8). Both ends are then above row 20, so the line
    // misses, although its full extents overlap the box.
    if (x1 < left) {
        y1 += slope * (left - x1);
        x1 = left;
    }
    if (x2 > right) {
        y2 += slope * (right - x2);
        x2 = right;
    }
    const float top = float(instance->bboxTop), bottom = float(instance->bboxBottom + 1);
    if ((y1 < top && y2 < top) || (y1 >= bottom && y2 >= bottom)) return false;
    // From here on the tests get the shortened segment, not the line the caller passed.
    if (sprite->rotatedRectangle && !OrientedBox_IntersectsLine(Instance_GetOrientedBox(instance), x1, y1, x2, y2)) {
        return false;
    }
    if (!PreciseWanted(instance, precise)) return true;
    if (CSkeletonInstance* skeleton = SkeletonOf(instance)) {
        return skeleton->CollisionLine(instance->imageIndex, instance->x, instance->y, instance->imageXScale,
                                       instance->imageYScale, instance->imageAngle, x1, y1, x2, y2);
    }
    return sprite->CollisionLine(Frame(instance), BoxOf(instance), Nearest(instance->x), Nearest(instance->y),
                                 instance->imageXScale, instance->imageYScale, instance->imageAngle, Nearest(x1),
                                 Nearest(y1), Nearest(x2), Nearest(y2));
}

namespace {

// A skeleton instance (no mask of its own) against another instance: boxes first, then the
// skeletons' polygons, or the polygons against the other's mask.
bool CollisionSkeleton(CInstance* instance, CInstance* other, bool precise) {
    // Not null, because Instance_CollisionInstance calls this only after finding the skeleton of
    // its first argument.
    CSkeletonInstance* mine = SkeletonOf(instance);
    // A mask index on the other instance replaces its skeleton, so it is then tested as a sprite.
    CSkeletonInstance* theirs = other->maskIndex < 0 ? SkeletonOf(other) : nullptr;
    RefreshIfDirty(instance);
    RefreshIfDirty(other);
    if (!(other->bboxLeft < instance->bboxRight + 1 && other->bboxRight >= instance->bboxLeft &&
          other->bboxTop < instance->bboxBottom + 1 && other->bboxBottom >= instance->bboxTop)) {
        return false;
    }
    CSprite* ownSprite = Sprite_Data(instance->spriteIndex);
    CSprite* theirMask = Instance_MaskSprite(other);
    if (!theirMask || theirMask->frameCount <= 0) return false;
    // Precision on either side is enough to go on to the shapes. The own sprite may be null, which
    // counts as not precise.
    if (!precise || !((ownSprite && ownSprite->precise) || theirMask->precise)) return true;
    if (theirs) {
        return mine->CollisionSkeleton(instance->imageIndex, instance->x, instance->y, instance->imageXScale,
                                       instance->imageYScale, instance->imageAngle, theirs, other->imageIndex, other->x,
                                       other->y, other->imageXScale, other->imageYScale, other->imageAngle);
    }
    const int32_t box[4] = {other->bboxLeft, other->bboxTop, other->bboxRight, other->bboxBottom};
    return mine->CollisionSprite(instance->imageIndex, instance->x, instance->y, instance->imageXScale,
                                 instance->imageYScale, instance->imageAngle, theirMask, box, other->imageIndex,
                                 other->x, other->y, other->imageXScale, other->imageYScale, other->imageAngle);
}

}  // namespace

// Gives the same kind of answer for a pair: an instance never meets itself, a null or a marked
// one. Skeletons without a mask index leave for their own branch before the boxes are compared.
bool Instance_CollisionInstance(CInstance* instance, CInstance* other, bool precise) {
    if (!other || other == instance || Destroyed(instance) || Destroyed(other)) return false;
    if (instance->maskIndex < 0 && SkeletonOf(instance)) return CollisionSkeleton(instance, other, precise);
    // The arguments are swapped because CollisionSkeleton expects the skeleton first. If both have
    // one, the line above has already dealt with the pair.
    if (other->maskIndex < 0 && SkeletonOf(other)) return CollisionSkeleton(other, instance, precise);
    RefreshIfDirty(other);
    RefreshIfDirty(instance);
    // Inclusive boxes overlap when they share at least one pixel: 0 to 15 against 16 to 31 is a
    // miss, 0 to 15 against 15 to 30 a hit.
    if (!(other->bboxLeft < instance->bboxRight + 1 && other->bboxRight >= instance->bboxLeft &&
          other->bboxTop < instance->bboxBottom + 1 && other->bboxBottom >= instance->bboxTop)) {
        return false;
    }
    CSprite* mine = Instance_MaskSprite(instance);
    CSprite* theirs = Instance_MaskSprite(other);
    if (!mine || !theirs || mine->frameCount <= 0 || theirs->frameCount <= 0) return false;
    const bool eitherPrecise = mine->precise || theirs->precise;
    // Precise pairs take the oriented test even without rotated-rectangle masks, as a cheap
    // refusal before the pixels are compared.
    if ((mine->rotatedRectangle || theirs->rotatedRectangle || (precise && eitherPrecise)) &&
        !OrientedBox_Intersects(Instance_GetOrientedBox(instance), Instance_GetOrientedBox(other))) {
        return false;
    }
    if (!precise || !eitherPrecise) return true;
    // Positions go through R, the conversion the boxes were made with, so mask and box stay
    // aligned when truncation is in force.
    return mine->CollisionSprite(Frame(instance), BoxOf(instance), R(instance->x), R(instance->y),
                                 instance->imageXScale, instance->imageYScale, instance->imageAngle, theirs,
                                 Frame(other), BoxOf(other), R(other->x), R(other->y), other->imageXScale,
                                 other->imageYScale, other->imageAngle);
}

// --- oriented boxes ------------------------------------------------------------------------------

OrientedBox Instance_GetOrientedBox(const CInstance* instance) {
    OrientedBox box{};
    const CSprite* sprite = Instance_MaskSprite(instance);
    // All four corners fall on the position. The collision tests above have already refused an
    // instance without a mask sprite.
    if (!sprite) {
        for (int i = 0; i < 4; ++i) box.x[i] = instance->x, box.y[i] = instance->y;
        return box;
    }
    const SpriteRect& b = sprite->bbox;
    const double xs = instance->imageXScale, ys = instance->imageYScale;
    const double ox = sprite->xOrigin, oy = sprite->yOrigin;
    const double x0 = (std::min(b.left, b.right) - ox) * xs, x1 = (std::max(b.left, b.right) - ox + 1) * xs;
    const double y0 = (std::min(b.top, b.bottom) - oy) * ys, y1 = (std::max(b.top, b.bottom) - oy + 1) * ys;
    // The negated angle makes the usual rotation formula turn the same way as the one in
    // Instance_ComputeBoundingBox.
    const double theta = -double(instance->imageAngle) * double(kPi) / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    // The half pixel puts whole coordinates at pixel centres. A 16 pixel mask at 0 spans -0.5 to
    // 15.5, so the strict comparisons accept pixels 0 and 15 and refuse 16.
    const double bx = instance->x - 0.5, by = instance->y - 0.5;
    box.x[0] = c * x0 + bx - s * y0, box.y[0] = c * y0 + by + s * x0;
    box.x[1] = c * x1 + bx - s * y0, box.y[1] = c * y0 + by + s * x1;
    box.x[2] = c * x1 + bx - s * y1, box.y[2] = c * y1 + by + s * x1;
    box.x[3] = c * x0 + bx - s * y1, box.y[3] = c * y1 + by + s * x0;
    return box;
}

// Opposite edges are parallel, so the normals of the first two cover all four. They have unit
// length, which the ellipse test needs to compare a radius with projections. An edge of length
// zero gives NaN, on which comparisons are false.
void OrientedBox_GetAxes(const OrientedBox& box, Axis axes[2]) {
    for (int edge = 0; edge < 2; ++edge) {
        const double dx = box.x[edge + 1] - box.x[edge], dy = box.y[edge + 1] - box.y[edge];
        const double length = std::sqrt(dx * dx + dy * dy);
        axes[edge] = {-dy / length, dx / length};
    }
}

// Two convex boxes are apart exactly when a normal of one of their edges separates them, so four
// axes decide. A NaN axis from a zero-length edge separates nothing.
bool OrientedBox_Intersects(const OrientedBox& a, const OrientedBox& b) {
    Axis axes[4];
    OrientedBox_GetAxes(a, axes);
    OrientedBox_GetAxes(b, axes + 2);
    for (const Axis& axis : axes) {
        double aLow, aHigh, bLow, bHigh;
        Project(a, axis, aLow, aHigh);
        Project(b, axis, bLow, bHigh);
        if (aHigh <= bLow || aLow >= bHigh) return false;
    }
    return true;
}

// Takes a nonzero rx, which the caller ensures by sending flat ellipses to the rectangle test.
bool OrientedBox_IntersectsEllipse(const OrientedBox& box, double cx, double cy, double rx, double ry) {
    // Squeezing x by ry / rx turns the ellipse into a circle of radius ry.
    const double squeeze = std::fabs(ry / rx), radius = std::fabs(ry);
    // The box must be squeezed along with the centre, and the axes taken afterwards, because
    // squeezing a turned box changes its angles. For columns 0 to 10, centre x 15 and radii 6 and
    // 2, the box ends at 3.33 and the circle starts at 5 - 2 = 3, so they meet.
    OrientedBox scaled = box;
    for (double& x : scaled.x) x *= squeeze;
    cx *= squeeze;
    Axis axes[2];
    OrientedBox_GetAxes(scaled, axes);
    for (const Axis& axis : axes) {
        double low, high;
        Project(scaled, axis, low, high);
        const double centre = cx * axis.x + cy * axis.y;
        if (centre - radius >= high || centre + radius <= low) return false;
    }
    return true;
}

// The box's own axes come first and bound the segment's length; the last axis tells on which side
// of the line the box lies.
bool OrientedBox_IntersectsLine(const OrientedBox& box, double x1, double y1, double x2, double y2) {
    Axis axes[2];
    OrientedBox_GetAxes(box, axes);
    for (const Axis& axis : axes) {
        double low, high;
        Project(box, axis, low, high);
        const double p1 = x1 * axis.x + y1 * axis.y, p2 = x2 * axis.x + y2 * axis.y;
        if (high <= std::min(p1, p2) || std::max(p1, p2) <= low) return false;
    }
    const double dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
    // Both ends of the line have the same projection on its normal, so one value stands for the
    // whole line. For a line of zero length this is NaN, the final comparisons are false, and the
    // box axes alone have decided.
    const Axis normal{-dy / length, dx / length};
    double low, high;
    Project(box, normal, low, high);
    const double line = x1 * normal.x + y1 * normal.y;
    return !(high <= line || line <= low);
}

bool OrientedBox_ContainsPoint(const OrientedBox& box, double x, double y) {
    Axis axes[2];
    OrientedBox_GetAxes(box, axes);
    for (const Axis& axis : axes) {
        double low, high;
        Project(box, axis, low, high);
        const double p = x * axis.x + y * axis.y;
        // Written as a negated inclusion, so a NaN projection counts as outside.
        if (!(p > low && p < high)) return false;
    }
    return true;
}
