/*
 * Declares the table that binds the draw_primitive_ and draw_vertex_ names to their handlers, and
 * the handlers themselves, so that other code can call them directly.
 */
#pragma once
// The script-primitive built-ins: begin (with or without a texture), the four vertex forms, end.

#include "Files/Code/Code_Function.h"

// draw_primitive_begin … draw_vertex_texture_colour.
extern const BuiltinTable Primitives_Builtins;

// All the handlers share this signature because the table stores them as one function type. None
// of them writes to result.
void F_DrawPrimitiveBegin(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawPrimitiveBeginTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawVertex(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawVertexColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawVertexTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawVertexTextureColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawPrimitiveEnd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
