// The "Shaders.." built-ins of game shaders: selecting a shader, finding uniforms and samplers,
// setting uniform values, and the three texture-stage built-ins of the same group.
#include "Files/Graphics/Function_Shader.h"

#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/ShaderM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"

namespace {

// Shared by the three query built-ins that answer a bad handle with a fallback result and a
// non-fatal report. F_ShaderGetName uses its own fatal message instead.
constexpr const char* kIllegalHandle = "Illegal shader handle";

// The index is handed to Shader_Set unchecked, so the handling of a bad one rests there. Like the
// other setters here, it leaves the script result unwritten.
void F_ShaderSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { Shader_Set(VLGetInt32(args, 0)); }

// Turns a shader index back into its name. An unknown index is a fatal error here, while the other
// lookups only report it; the return keeps the null shader from being read below should
// Error_Fatal come back.
void F_ShaderGetName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t index = VLGetInt32(args, 0);
    const Shader* s = Shader_Get(index);
    if (!s) {
        Error_Fatal("Illegal shader index %d", index);
        return;
    }
    Result_SetString(result, s->name.c_str());
}

void F_ShaderReset(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Shader_Reset(); }

void F_ShaderCurrent(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Shader_CurrentIndex());
}

// Looks the uniform up by name within one shader and gives the script a handle for the
// shader_set_uniform calls. With a bad shader the result is -1, set before the report is made.
void F_ShaderGetUniform(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const Shader* s = Shader_Get(VLGetInt32(args, 0));
    if (!s) {
        Result_SetReal(result, -1);
        Error_Report(kIllegalHandle, false);
        return;
    }
    Result_SetReal(result, GR_D3D_GetUniformHandle(s, VLGetString(args, 1)));
}

// Same pattern as F_ShaderGetUniform, but the name is looked up among the samplers, and the number
// returned is a sampler index and not a uniform handle.
void F_ShaderGetSamplerIndex(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const Shader* s = Shader_Get(VLGetInt32(args, 0));
    if (!s) {
        Result_SetReal(result, -1);
        Error_Report(kIllegalHandle, false);
        return;
    }
    Result_SetReal(result, GR_D3D_GetSamplerIndex(s, VLGetString(args, 1)));
}

// The handle and up to four values (missing ones 0).
struct UniformValues {
    int32_t handle;
    // Number of values after the handle, taken from argc and not from what was stored in v.
    int count;
    double v[4];
};
// Splits a variable argument list into the handle at args[0] and the values after it. For a call
// with a handle, 0.5 and 2, argc is 3, so count is 2 and v becomes {0.5, 2, 0, 0}.
UniformValues ReadUniformValues(int argc, ScriptValue* args) {
    UniformValues u{VLGetInt32(args, 0), argc - 1, {0, 0, 0, 0}};
    // Argument i lands in v[i - 1] because the handle takes slot 0; the bound of 4 keeps the
    // writes inside v.
    for (int i = 1; i < argc && i <= 4; ++i) u.v[i - 1] = VLGetReal(args, i);
    return u;
}

void F_ShaderSetUniformF(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Shader_PrepareUniformWrite();
    UniformValues u = ReadUniformValues(argc, args);
    // The count goes along with all four values, since a 0 given by the script looks the same as a
    // filler 0.
    GR_D3D_SetUniformF(u.handle, u.count, u.v[0], u.v[1], u.v[2], u.v[3]);
}

void F_ShaderSetUniformI(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Shader_PrepareUniformWrite();
    UniformValues u = ReadUniformValues(argc, args);
    GR_D3D_SetUniformI(u.handle, u.count, u.v[0], u.v[1], u.v[2], u.v[3]);
}

// The first row of an array argument; null (after the Part's message) when the argument is not an
// array, or the row is empty (minimum elements).
const ArrayRow* ArrayArgument(ScriptValue* args, int i, int minimum) {
    // The type is tested before arr is read, and a value marked as an array but with no array
    // behind it is refused in the same way.
    if (!args[i].IsArray() || !args[i].arr) {
        Error_Report("Illegal argument type", false);
        return nullptr;
    }
    const RefArray* array = args[i].arr;
    static const ArrayRow kEmpty = {0, 0, nullptr};
    // Only row 0 is used; further rows of a 2D array are ignored. An array without rows is pointed
    // at the static empty row, so the length test below handles it without a separate branch.
    const ArrayRow* row = array->rowCount > 0 && array->rows ? &array->rows[0] : &kEmpty;
    // The second test still refuses an empty row if a caller passes a minimum of 0. With a minimum
    // of 16, a row of 15 is refused and one of 20 is accepted.
    if (row->length < minimum || row->length == 0) {
        Error_Report("Illegal array count", false);
        return nullptr;
    }
    return row;
}

// Copies the first n elements into a float buffer owned by the caller. n must not exceed
// row.length, because the items are read without a further check; the padding stays 0 and is not
// part of any count passed on.
std::vector<float> FloatsOf(const ArrayRow& row, int n) {
    std::vector<float> values(static_cast<size_t>(n) + 4, 0.0f);  // four floats of padding
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = static_cast<float>(VLGetReal(row.items, i));
    return values;
}

void F_ShaderSetUniformFArray(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Shader_PrepareUniformWrite();
    const int32_t handle = VLGetInt32(args, 0);
    const ArrayRow* row = ArrayArgument(args, 1, 1);
    // ArrayArgument has already reported the reason, so the call just ends and the uniform keeps
    // its value.
    if (!row) return;
    std::vector<float> values = FloatsOf(*row, row->length);
    GR_D3D_SetUniformFArray(handle, row->length, values.data());
}

void F_ShaderSetUniformIArray(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Shader_PrepareUniformWrite();
    const int32_t handle = VLGetInt32(args, 0);
    const ArrayRow* row = ArrayArgument(args, 1, 1);
    if (!row) return;
    std::vector<int32_t> values(static_cast<size_t>(row->length) + 4, 0);
    // Elements are fetched as reals and then converted one by one, so the buffer handed over holds
    // true 32-bit integers.
    for (int i = 0; i < row->length; ++i) values[static_cast<size_t>(i)] = Real_TruncToInt32(VLGetReal(row->items, i));
    GR_D3D_SetUniformIArray(handle, row->length, values.data());
}

// Takes only a handle from the script: the one matrix written is the world transform as it stands
// at the moment of the call, so later transform changes need another call.
void F_ShaderSetUniformMatrix(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Shader_PrepareUniformWrite();
    GR_D3D_SetUniformMatrix(VLGetInt32(args, 0), 1, g_D3DTransforms[Transform_World]);
}

void F_ShaderSetUniformMatrixArray(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Shader_PrepareUniformWrite();
    const int32_t handle = VLGetInt32(args, 0);
    const ArrayRow* row = ArrayArgument(args, 1, 16);
    if (!row) return;
    // Integer division drops an incomplete last matrix. A row of 40 elements gives 2 matrices and
    // 32 floats, and the last 8 elements are ignored; the minimum of 16 above guarantees at least
    // one matrix.
    const int matrices = row->length / 16;
    std::vector<float> values = FloatsOf(*row, matrices * 16);
    GR_D3D_SetUniformMatrix(handle, matrices, values.data());
}

// A bad handle gives 0, the same result as a shader with an error, but it also makes a report,
// which a failed compile does not.
void F_ShaderIsCompiled(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const Shader* s = Shader_Get(VLGetInt32(args, 0));
    if (!s) {
        Result_SetReal(result, 0);
        Error_Report(kIllegalHandle, false);
        return;
    }
    Result_SetBool(result, !s->hasError);
}

// A constant answer: the device is not asked.
void F_ShadersAreSupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, 1);
}

// The device texture a texture argument names: a loaded texture id, or a live page entry's
// texture; null for -1, for other numbers and for a texture that is not loaded.
TextureD3D* TextureOfArgument(ScriptValue* args, int i) {
    TextureArgument a = Texture_DecodeArgument(args, i);
    switch (a.kind) {
        case TextureArgKind::TextureId: return GR_Texture_Get(a.textureId);
        // The entry itself may be null even for the page kind, so it is tested before its texture
        // is looked up.
        case TextureArgKind::PageEntry: return a.entry ? GR_Texture_Get(a.entry->texture) : nullptr;
        default: return nullptr;
    }
}

void F_TextureSetStage(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Vertices already queued belong to the old texture, so they are flushed before the stage
    // changes.
    VertexBuilder_Flush();
    const int32_t stage = VLGetInt32(args, 0);
    // The argument is decoded here as well because TextureOfArgument returns null both for -1 and
    // for an unloaded page; only the kind tells them apart.
    TextureArgument a = Texture_DecodeArgument(args, 1);
    TextureD3D* texture = TextureOfArgument(args, 1);
    // A page entry whose texture is not loaded leaves the stage as it is.
    if (a.kind == TextureArgKind::PageEntry && !texture) return;
    // A null texture reaches this call for -1 and for a plain texture id that is not loaded,
    // unlike the page case above.
    GR_D3D_SetTexture(stage, texture);
}

// Size of one texel in texture coordinates: a texture 256 wide gives 1 / 256 = 0.00390625. Without
// a texture, or with a width of 0, the result is 1.0, which also avoids the division by zero.
void F_TextureGetTexelWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const TextureD3D* t = TextureOfArgument(args, 0);
    Result_SetReal(result, t && t->width > 0 ? 1.0 / t->width : 1.0);
}

void F_TextureGetTexelHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const TextureD3D* t = TextureOfArgument(args, 0);
    Result_SetReal(result, t && t->height > 0 ? 1.0 / t->height : 1.0);
}

}  // namespace

// Each row ties a script name to its handler and an argument count. The two rows with -1 are the
// ones whose handlers work from argc, through ReadUniformValues.
constexpr BuiltinRow kShaderBuiltins[] = {
    {"shader_set", F_ShaderSet, 1},
    {"shader_get_name", F_ShaderGetName, 1},
    {"shader_reset", F_ShaderReset, 1},
    {"shader_current", F_ShaderCurrent, 0},
    {"shader_get_uniform", F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
    {"shader_is_compiled", F_ShaderIsCompiled, 1},
    {"shaders_are_supported", F_ShadersAreSupported, 0},
    {"texture_set_stage", F_TextureSetStage, 2},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
};
// The handlers sit in the unnamed namespace, so other source files reach them only through this
// table.
const BuiltinTable Shader_Builtins = kShaderBuiltins;
