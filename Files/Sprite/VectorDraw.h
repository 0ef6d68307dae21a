#pragma once
// The vector sprite renderer's entry points beyond CSprite's own draw workers: single shapes for
// draw_shape, and the pieces tests look at.

#include <cstdint>

#include "Files/Sprite/VectorData.h"

class CSprite;

// The multipliers a drawing takes from its colour and alpha: the fill's carries the alpha in the
// top byte, the fringe's has alpha 0 so that the fringe fades out.
struct VectorShapeStyle {
    uint32_t fillMultiplier = 0xFFFFFFFFu;
    uint32_t fringeMultiplier = 0x00FFFFFFu;
};
VectorShapeStyle VectorShapeStyle_ForDraw(const CSprite& sprite, uint32_t colour, float alpha);

// The colour terms of one drawn shape: multipliers, then per byte c × multiply ÷ 256 + add.
struct VectorObjectColour {
    uint32_t fillMultiplier = 0xFFFFFFFFu;
    uint32_t fringeMultiplier = 0x00FFFFFFu;
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {};
    int32_t fringeAdd[4] = {};
};

// Writes the shape's meshes into the batch; the number of triangles written (fringes not counted).
int VectorDraw_Shape(const CSprite& sprite, const VectorItem& item, const float* transform, float fringeScale,
                     bool fringe, const float* textureBase, const VectorObjectColour& colour);
// The anti-alias level over half the longer on-screen length of the transform's unit vectors.
float VectorDraw_FringeScale(const float* transform);

// draw_shape's worker: shape id -1 saves the stencil states, -2 retires pending clip shapes and
// restores them; any other id draws that shape of the sprite (a clip shape with clip depth >= 1).
void Draw_VectorShapeItem(CSprite* sprite, int32_t shapeId, int depth, int clipDepth, float x, float y, float xscale,
                          float yscale, float angle, uint32_t colour, uint32_t secondColour, float alpha);
// Forgets pending clip shapes and saved states.
void VectorDraw_ResetShapes();
