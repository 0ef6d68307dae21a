/*
 * Turns script calls into calls on the vertex format builder, which holds the format under
 * construction; nothing is kept here. A script begins a format, adds elements in the order they
 * are to lie in memory, and ends it to get the id. The fixed adders pass a script name along with
 * type and usage, so that the builder can name the call in its errors.
 */
#include "Files/Graphics/VertexFormat_Functions.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics_API/Device/VertexFormat.h"

namespace {

void F_VertexFormatBegin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    // Set before the argument check, so success and failure both return -1; the id comes only from
    // vertex_format_end.
    Result_SetReal(result, -1.0);
    if (argc != 0) {
        Error_Report("vertex_format_begin(): Illegal argument count", false);
        return;
    }
    VertexFormat_Begin();
}

void F_VertexFormatDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    VertexFormat_Delete(static_cast<int32_t>(VLGetUint32(args, 0)));
}

void F_VertexFormatEnd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    int32_t id = 0;
    // When ending fails, the result is not touched and keeps whatever the caller had in it.
    if (VertexFormat_End(&id)) Result_SetReal(result, id);
}

void F_VertexFormatAddPosition(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    VertexFormat_Add("vertex_format_add_position", VertexType_Float2, VertexUsage_Position);
}

void F_VertexFormatAddPosition3D(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    VertexFormat_Add("vertex_format_add_position_3d", VertexType_Float3, VertexUsage_Position);
}

void F_VertexFormatAddColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    VertexFormat_Add("vertex_format_add_colour", VertexType_Colour, VertexUsage_Colour);
}

void F_VertexFormatAddNormal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    VertexFormat_Add("vertex_format_add_normal", VertexType_Float3, VertexUsage_Normal);
}

void F_VertexFormatAddTexcoord(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    // Both spellings in the table lead here, so an error names the textcoord spelling whichever
    // one the script used.
    VertexFormat_Add("vertex_format_add_textcoord", VertexType_Float2, VertexUsage_TexCoord);
}

void F_VertexFormatAddCustom(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    VertexFormat_AddCustom(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

}  // namespace

// Each row gives the script name, the body and the argument count. Two spellings of one built-in
// share a body.
constexpr BuiltinRow kVertexFormatBuiltins[] = {
    {"vertex_format_begin", F_VertexFormatBegin, 0},
    {"vertex_format_delete", F_VertexFormatDelete, 1},
    {"vertex_format_end", F_VertexFormatEnd, 0},
    {"vertex_format_add_position", F_VertexFormatAddPosition, 0},
    {"vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0},
    {"vertex_format_add_colour", F_VertexFormatAddColour, 0},
    {"vertex_format_add_color", F_VertexFormatAddColour, 0},
    {"vertex_format_add_normal", F_VertexFormatAddNormal, 0},
    {"vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0},
    {"vertex_format_add_texcoord", F_VertexFormatAddTexcoord, 0},
    {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
};
const BuiltinTable VertexFormat_Builtins = kVertexFormatBuiltins;
