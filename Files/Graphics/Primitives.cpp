/*
 * Collects 2D vertices in one shared list and copies them to the vertex batch when the primitive
 * ends. Draw_PrimitiveBegin empties the list and settles the texture, the vertex calls append to
 * it, and Draw_PrimitiveEnd copies out the whole primitives. All of them work on g_PrimitiveList,
 * so a new begin discards whatever was gathered before it.
 */
#include "Files/Graphics/Primitives.h"

#include <cstdint>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/ColourHelpers.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

PrimitiveList g_PrimitiveList;

namespace {

// The range test has to come before the cast: a wider number would be cut to 32 bits and could
// match an unrelated id, as 0x100000005 would become 5.
bool IsTextureId(int64_t texture) {
    return texture >= 0 && texture <= INT32_MAX && GR_Texture_Exists(static_cast<int>(texture));
}

// Vertices past the list's end are dropped without a message.
void Append(float u, float v, uint32_t colour, float x, float y) {
    PrimitiveList& p = g_PrimitiveList;
    if (p.count > kPrimitiveMaxVertices - 1) return;
    // Depth is read as each vertex is added, so a change of depth in mid-primitive affects just
    // the later vertices.
    p.vertices[p.count++] = {u, v, colour, x, y, g_Projection.depth};
}

uint32_t ColourWithAlpha(uint32_t colour, float alpha) {
    return Colour_WithAlpha(colour, static_cast<uint32_t>(Colour_AlphaToByte(alpha)));
}

// u and v from 0 to 1 cover the page entry's rectangle on its page.
void MapToPage(float* u, float* v) {
    const PrimitiveList& p = g_PrimitiveList;
    // Without a page size the coordinates stay as given instead of being divided by zero.
    // Otherwise an entry with x 64 and tw 32 on a 256-wide page turns u 0.5 into (16 + 64) / 256 =
    // 0.3125.
    if (!p.pageEntry || p.pageWidth == 0.0f || p.pageHeight == 0.0f) return;
    *u = (static_cast<float>(p.pageEntry->tw) * *u + static_cast<float>(p.pageEntry->x)) / p.pageWidth;
    *v = (static_cast<float>(p.pageEntry->th) * *v + static_cast<float>(p.pageEntry->y)) / p.pageHeight;
}

// Short strips and fans give zero or less and an unknown kind gives -1; the caller draws nothing
// for either.
int PrimitiveCount(int kind, int count) {
    switch (kind) {
        case PrimitiveType_PointList: return count;
        case PrimitiveType_LineList: return count / 2;
        case PrimitiveType_LineStrip: return count - 1;
        case PrimitiveType_TriangleList: return count / 3;
        case PrimitiveType_TriangleStrip:
        case PrimitiveType_TriangleFan: return count - 2;
        default: return -1;
    }
}

}  // namespace

void Draw_PrimitiveBegin(int kind, int64_t texture) {
    PrimitiveList& p = g_PrimitiveList;
    p.count = 0;
    p.kind = kind;
    p.textureId = -1;
    p.pageEntry = nullptr;
    if (IsTextureId(texture)) {
        p.textureId = static_cast<int>(texture);
        return;
    }
    if (texture == -1) return;
    // A number that is neither a texture nor a live page handle is never used as an entry.
    const TexturePageEntry* entry = TexturePage_FromHandle(texture);
    if (!entry) {
        Error_Report("Illegal texture supplied.", true);
        return;
    }
    p.pageEntry = entry;
    p.textureId = entry->texture;
    const TextureD3D* page = GR_Texture_Get(entry->texture);
    p.pageWidth = page ? static_cast<float>(page->width) : 0.0f;
    p.pageHeight = page ? static_cast<float>(page->height) : 0.0f;
}

void Draw_Vertex(float x, float y) { Append(0.0f, 0.0f, g_DrawState.colour, x, y); }

void Draw_VertexColour(float x, float y, uint32_t colour, float alpha) {
    Append(0.0f, 0.0f, ColourWithAlpha(colour, alpha), x, y);
}

void Draw_VertexTexture(float x, float y, float u, float v) {
    MapToPage(&u, &v);
    Append(u, v, g_DrawState.colour, x, y);
}

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
    MapToPage(&u, &v);
    Append(u, v, ColourWithAlpha(colour, alpha), x, y);
}

void Draw_PrimitiveEnd() {
    const PrimitiveList& p = g_PrimitiveList;
    const int primitives = PrimitiveCount(p.kind, p.count);
    if (primitives < 1) return;
    int count = p.count;
    // The incomplete tail of a list is cut: 8 triangle-list vertices make 2 triangles, so 6 are
    // copied.
    if (p.kind == PrimitiveType_LineList) count = primitives * 2;
    if (p.kind == PrimitiveType_TriangleList) count = primitives * 3;
    TextureD3D* texture = GR_Texture_Exists(p.textureId) ? GR_Texture_Get(p.textureId) : nullptr;
    // The 24 must stay equal to sizeof(PrimitiveVertex), as the copy below fills the reserved
    // space in one go.
    void* at = VertexBuilder_AllocVerts(p.kind, texture, 24, count);
    std::memcpy(at, p.vertices, sizeof(PrimitiveVertex) * static_cast<size_t>(count));
}
