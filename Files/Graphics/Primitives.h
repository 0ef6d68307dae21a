#pragma once
// Script primitives: a primitive is opened with a kind and an optional texture, filled vertex by
// vertex into a fixed list, and handed to the batch in one piece when it ends. Texture coordinates
// given for a texture-page entry are mapped into that entry's rectangle on its page.

#include <cstdint>

struct TexturePageEntry;

constexpr int kPrimitiveMaxVertices = 1001;

struct PrimitiveVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(PrimitiveVertex) == 24, "the textured vertex layout");

struct PrimitiveList {
    PrimitiveVertex vertices[kPrimitiveMaxVertices];
    int count = 0;
    int kind = 0;
    int textureId = -1;
    const TexturePageEntry* pageEntry = nullptr;
    float pageWidth = 0.0f, pageHeight = 0.0f;
};
extern PrimitiveList g_PrimitiveList;

// texture: -1, a texture id, or a texture-page handle. An illegal value is reported as the fatal
// error "Illegal texture supplied." and the primitive is drawn untextured.
void Draw_PrimitiveBegin(int kind, int64_t texture);
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// Hands the list to the batch; the list stays, so a second end draws it again. Lists hand over
// whole primitives only: a stray vertex would pair up with the next draw merged into the batch.
void Draw_PrimitiveEnd();
