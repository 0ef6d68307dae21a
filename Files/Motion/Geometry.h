#pragma once
// Pure geometric tests in single precision (square roots in double, narrowed back): points in
// circles, rectangles and triangles, and how a rectangle lies against a circle, another rectangle
// or a triangle. They touch no runner state.

// The triangle test: points on the two edges that meet at (x1, y1) are inside, points on the edge
// from (x2, y2) to (x3, y3) are outside; a degenerate triangle contains nothing.
bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
bool Geometry_PointInCircle(float px, float py, float cx, float cy, float r);
// The rectangle is used as given: x1 > x2 or y1 > y2 contains nothing.
bool Geometry_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2);

// Relations: 0 apart, 1 the rectangle lies inside, 2 they overlap in part.
int Geometry_RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float r);
// Both rectangles are put in order first; touching edges count as shared.
int Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                  float dy2);
// The rectangle is used as given; touching counts as apart when no corner lies inside.
int Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                 float x3, float y3);
