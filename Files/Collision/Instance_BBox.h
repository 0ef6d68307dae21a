#pragma once
// Bounding boxes of instances and the collision tests that every collision question ends in:
// first the axis-aligned box (recomputed lazily from the mask sprite, origin, scale and angle),
// then the oriented box for rotated-rectangle masks or precise tests, and last the per-pixel test
// of the mask sprite.

#include <cstdint>

#include "Files/Object/CollisionSettings.h"
#include "Files/Object/Instance.h"

class CSprite;

// The sprite named by the mask index, or the instance's sprite when the mask index is negative.
CSprite* Instance_MaskSprite(const CInstance* instance);

void Instance_ComputeBoundingBox(CInstance* instance, bool updateTree);
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);
bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// The ellipse inscribed in the rectangle.
bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollisionInstance(CInstance* instance, CInstance* other, bool precise);

// Four corners in cyclic order.
struct OrientedBox {
    double x[4];
    double y[4];
};
struct Axis {
    double x, y;
};

OrientedBox Instance_GetOrientedBox(const CInstance* instance);
void OrientedBox_GetAxes(const OrientedBox& box, Axis axes[2]);
// Separating-axis tests; shapes that only touch are apart.
bool OrientedBox_Intersects(const OrientedBox& a, const OrientedBox& b);
bool OrientedBox_IntersectsEllipse(const OrientedBox& box, double cx, double cy, double rx, double ry);
bool OrientedBox_IntersectsLine(const OrientedBox& box, double x1, double y1, double x2, double y2);
bool OrientedBox_ContainsPoint(const OrientedBox& box, double x, double y);
