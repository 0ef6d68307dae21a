#pragma once
// The fixed 2D shapes: points, lines, wide lines, rectangles, rounded rectangles, triangles,
// ellipses and circles, arrows, buttons and health bars, written as vertices into the running
// batch with the white texture at the current drawing depth. The coordinate rules (the +1
// primitive offset, the 0.01 nudges of far edges), vertex orders and colour rules are the engine's
// visible 2D look and are kept exactly.
//
// The plain forms draw in the draw colour (which holds the draw alpha); the colour forms combine
// each given colour with the draw alpha.

#include <cstdint>

// One line strip along a path in the draw colour: where it lies (absolute), else moved so that its
// start is at (x, y); about one vertex per 4 pixels of length. False when no such path exists.
bool Draw_Path(int path, float x, float y, bool absolute);
void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
// A line of zero length draws nothing.
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline);
// The radii are the diameters of the corner ellipses, limited to the rectangle's size.
void Draw_RoundRect(float x1, float y1, float x2, float y2, float xradius, float yradius, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xradius, float yradius, uint32_t centre,
                          uint32_t edge, bool outline);
void Draw_RoundRectGradient(float x1, float y1, float x2, float y2, float xradius, float yradius, uint32_t centre,
                            uint32_t edge, bool outline);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_EllipseGradient(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_Circle(float x, float y, float r, bool outline);
void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
// direction: 0 from the left, 1 from the right, 2 from the top, 3 from the bottom.
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder);
