#pragma once
// Immediate 3D drawing: a primitive opened with a type and a texture collects vertices of the
// 36-byte layout in a fixed buffer and, when it ends, goes to the vertex batch, or to the model
// recorder while a 3D model records. A long primitive is handed over in parts; a strip or fan
// carries over the vertices it needs to go on. The solids (block, cone, cylinder, ellipsoid, floor,
// wall) are built from such primitives in the draw colour.
//
// Vertex colours: a vertex in the draw colour stores the draw colour word with its lowest bit
// cleared, a vertex with a colour of its own stores that colour with the lowest bit set, so that a
// recorded model can later repaint exactly the draw-colour vertices.
//
// Textures are one number: -1 for none, a texture id, or a texture-page handle. A number that is
// none of these (a freed id, a made-up value) draws untextured.

#include <cstdint>

struct TexturePageEntry;
struct TextureD3D;

struct Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex3D) == 36, "the 36-byte vertex layout");

constexpr int kImmediate3DVertices = 1000;

struct Immediate3D {
    int count = 0;
    Vertex3D vertices[kImmediate3DVertices] = {};
    int type = 0;
    int capacity = 0;  // vertices per part for the type
    int textureId = -1;
    const TexturePageEntry* pageEntry = nullptr;
    float pageWidth = 0.0f, pageHeight = 0.0f;
};
extern Immediate3D g_Immediate3D;

// Takes a finished primitive instead of the batch while set (the recording model).
using PrimitiveRecorderFn = void (*)(void* recorder, int type, int count, const Vertex3D* vertices);
struct PrimitiveRecorder {
    PrimitiveRecorderFn add = nullptr;
    void* recorder = nullptr;
};
extern PrimitiveRecorder g_PrimitiveRecorder;

// What a texture number names now: the texture id to draw with (-1 for none) and, for a live
// page handle, its entry (null otherwise).
struct Texture3D {
    int textureId = -1;
    const TexturePageEntry* pageEntry = nullptr;
};
Texture3D GR_D3D_ResolveTexture(int64_t texture);

void GR_D3D_PrimitiveBegin(int type, int64_t texture);
void GR_D3D_PrimitiveEnd();
void GR_D3D_Vertex(float x, float y, float z);
void GR_D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void GR_D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void GR_D3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void GR_D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                      uint32_t colour, float alpha);

// steps are clamped to 3 … 128; closed holds only for exactly 1.
void GR_D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                      float vrepeat);
void GR_D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat, int closed, int steps);
void GR_D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                         float vrepeat, int closed, int steps);
void GR_D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                          float vrepeat, int steps);
void GR_D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                      float vrepeat);
void GR_D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat);
