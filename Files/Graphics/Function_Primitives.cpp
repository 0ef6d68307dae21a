/*
 * Unpacks script arguments and forwards them to the Draw_ functions, one handler per form. A
 * script begins a primitive, sends its vertices and then ends it; the handlers keep nothing
 * between calls, so whatever has to last from begin to end is held behind the Draw_ functions.
 */
#include "Files/Graphics/Function_Primitives.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/Primitives.h"

namespace {

// The cast keeps all 32 bits, so a script value of -1 becomes 0xFFFFFFFF.
uint32_t ColourArgument(const ScriptValue* args, int i) { return static_cast<uint32_t>(VLGetInt32(args, i)); }

}  // namespace

void F_DrawPrimitiveBegin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // -1 stands for no texture.
    Draw_PrimitiveBegin(VLGetInt32(args, 0), -1);
}

// The texture is a number or a pointer value: -1, a texture id or a texture-page handle.
void F_DrawPrimitiveBeginTexture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t kind = VLGetInt32(args, 0);
    // Widened to 64 bits so that a handle fits as well as a small id or -1.
    Draw_PrimitiveBegin(kind, static_cast<int64_t>(VLGetPtr(args, 1)));
}

void F_DrawVertex(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Vertex(VLGetFloat(args, 0), VLGetFloat(args, 1));
}

void F_DrawVertexColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_VertexColour(VLGetFloat(args, 0), VLGetFloat(args, 1), ColourArgument(args, 2), VLGetFloat(args, 3));
}

void F_DrawVertexTexture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_VertexTexture(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3));
}

// Position and texture coordinates come first, then the colour as an integer, then alpha.
void F_DrawVertexTextureColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_VertexTextureColour(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
                             ColourArgument(args, 4), VLGetFloat(args, 5));
}

void F_DrawPrimitiveEnd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Draw_PrimitiveEnd(); }

// Both spellings of colour lead to the same handler, so they cannot drift apart.
constexpr BuiltinRow kPrimitivesBuiltins[] = {
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
    {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
    {"draw_vertex", F_DrawVertex, 2},
    {"draw_vertex_color", F_DrawVertexColour, 4},
    {"draw_vertex_colour", F_DrawVertexColour, 4},
    {"draw_vertex_texture", F_DrawVertexTexture, 4},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6},
};
const BuiltinTable Primitives_Builtins = kPrimitivesBuiltins;
