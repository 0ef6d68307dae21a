/*
 * Connects the d3d_model_ script functions to the C3DModel objects, which scripts know by an
 * index. Handlers look the model up on each call, and the ones that do so here skip their work
 * when there is none. The vertex and shape functions do not draw; they append a command to the
 * model, and d3d_model_draw later draws what has been gathered. Models also go to and from files
 * and buffers, where loading first searches the save area and then the bundle.
 */
#include "Files/Graphics/Function_Model3D.h"

#include <initializer_list>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/File/IBuffer.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/Model3D.h"

namespace {

using Args = ScriptValue*;

float F(Args args, int i) { return VLGetFloat(args, i); }

// The buffer forms of save and load: the model's text lines at the buffer's position, the buffer
// rewound; the whole buffer read as a model's text. A missing model or buffer fails.
bool SaveToBuffer(int index, int bufferIndex) {
    const C3DModel* model = Model3D_Get(index);
    IBuffer* buffer = Buffer_Get(bufferIndex);
    // Both lookups are checked before the first write, so a missing model leaves the buffer
    // untouched.
    if (!model || !buffer) return false;
    for (const std::string& line : model->SaveBufferLines()) buffer->WriteString(line.c_str());
    // Rewinding comes last; otherwise a script reading the buffer next would start behind the text
    // just written.
    buffer->Seek(eBuffer_SeekStart, 0);
    return true;
}

bool LoadFromBuffer(int index, int bufferIndex) {
    C3DModel* model = Model3D_Get(index);
    if (!model) return false;
    // The model is emptied before the buffer is looked up, so a missing buffer returns false and
    // still leaves the model without commands.
    model->Clear();
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) return false;
    std::string bytes;
    buffer->ExtractRange(bytes, 0, -1);
    // The text is passed with its size, so its end does not depend on a terminating zero. The
    // string must live until LoadText returns.
    return model->LoadText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Appends a command of the kind to the model of argument 0; the slots come from the arguments
// after it, integer slots read as integers (closed as a flag).
void AddCommand(Args args, int32_t kind, int slotCount) {
    C3DModel* model = Model3D_Get(VLGetInt32(args, 0));
    // Without a model the remaining arguments are not read at all.
    if (!model) return;
    Model3DCommand c;
    c.kind = kind;
    // Slot n is filled from argument n + 1, because argument 0 is the model index. A vertex with 3
    // slots thus reads arguments 1 to 3.
    for (int slot = 0; slot < slotCount; ++slot) {
        // The kind decides which member of a slot is written, f or i. Code that reads the command
        // has to apply the same rule, or it would take a number from the wrong member.
        if (!Model3D_IsIntegerSlot(kind, slot)) {
            c.slots[slot].f = F(args, slot + 1);
        } else if ((kind == Model3D_Cylinder || kind == Model3D_Cone) && slot == 8) {
            // Slot 8, argument 9 of the script call, is stored as exactly 0 or 1 whatever number
            // the script passed.
            c.slots[slot].i = VLGetBool(args, slot + 1) ? 1 : 0;
        } else {
            c.slots[slot].i = VLGetInt32(args, slot + 1);
        }
    }
    model->AddCommand(c);
}

void F_ModelCreate(ScriptValue& result, CInstance*, CInstance*, int, Args) { Result_SetReal(result, Model3D_Create()); }
void F_ModelDestroy(ScriptValue&, CInstance*, CInstance*, int, Args a) { Model3D_Destroy(VLGetInt32(a, 0)); }

void F_ModelClear(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    if (C3DModel* model = Model3D_Get(VLGetInt32(a, 0))) model->Clear();
}

// The result tells whether the file was found, not whether it held a model.
void F_ModelLoad(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    const int index = VLGetInt32(a, 0);
    const char* name = VLGetString(a, 1);
    std::string path;
    // The save area is searched first, so a file saved there hides a bundled file of the same
    // name.
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_ResolveSavePath(path, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_ResolveBundlePath(path, name);
    } else {
        // When neither place has the file, the model keeps its contents and the script gets 0.
        ReleaseConsole->Output("d3d_model_load - unable to find file %s\n", name);
        Result_SetReal(result, 0);
        return;
    }
    Model3D_LoadPath(index, path);
    Result_SetReal(result, 1);
}

void F_ModelSave(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    Model3D_SaveFile(VLGetInt32(a, 0), VLGetString(a, 1));
}

void F_ModelLoadBuffer(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ReleaseConsole->Output("Calling d3d_model_load_buffer\n");
    // The success flag is dropped and no result is set, here and in the save form below.
    LoadFromBuffer(VLGetInt32(a, 0), VLGetInt32(a, 1));
}

void F_ModelSaveBuffer(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    SaveToBuffer(VLGetInt32(a, 0), VLGetInt32(a, 1));
}

void F_ModelDraw(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    if (C3DModel* model = Model3D_Get(VLGetInt32(a, 0))) {
        // Argument 4 is fetched as a pointer value and widened to 64 bits, so a texture handle is
        // not cut short.
        model->Draw(F(a, 1), F(a, 2), F(a, 3), static_cast<int64_t>(VLGetPtr(a, 4)));
    }
}

void F_ModelPrimitiveBegin(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    C3DModel* model = Model3D_Get(VLGetInt32(a, 0));
    if (!model) return;
    Model3DCommand c;
    c.kind = Model3D_PrimitiveBegin;
    // Filled in by hand because the primitive kind is read as an integer yet stored in the float
    // member. AddCommand keeps a slot integer or float throughout, so it cannot do this.
    c.slots[0].f = static_cast<float>(VLGetInt32(a, 1));
    model->AddCommand(c);
}

// With no slots the loop in AddCommand does not run, and only the kind is recorded.
void F_ModelPrimitiveEnd(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_PrimitiveEnd, 0); }
void F_ModelVertex(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_Vertex, 3); }
void F_ModelVertexColour(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_VertexColour, 5); }
void F_ModelVertexTexture(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    AddCommand(a, Model3D_VertexTexture, 5);
}
void F_ModelVertexTextureColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    AddCommand(a, Model3D_VertexTextureColour, 7);
}
void F_ModelVertexNormal(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_VertexNormal, 6); }
void F_ModelVertexNormalColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    AddCommand(a, Model3D_VertexNormalColour, 8);
}
void F_ModelVertexNormalTexture(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    AddCommand(a, Model3D_VertexNormalTexture, 8);
}
// The slot counts of the vertex forms add up: 3 for the position, 3 for a normal, 2 for texture
// coordinates and 2 for colour and alpha. This form has them all, 3 + 3 + 2 + 2 = 10.
void F_ModelVertexNormalTextureColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    AddCommand(a, Model3D_VertexNormalTextureColour, 10);
}
void F_ModelBlock(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_Block, 8); }
// The last two of the ten slots are the closed flag in slot 8 and, in slot 9, the value of
// argument 10.
void F_ModelCylinder(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_Cylinder, 10); }
void F_ModelCone(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_Cone, 10); }
// This shape also has a slot 8 but no closed flag, which is why AddCommand tests the kind as well
// as the slot number.
void F_ModelEllipsoid(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_Ellipsoid, 9); }
void F_ModelWall(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_Wall, 8); }
void F_ModelFloor(ScriptValue&, CInstance*, CInstance*, int, Args a) { AddCommand(a, Model3D_Floor, 8); }

}  // namespace

// Each count for a command function is its slot count plus one for the model index: 10 slots make
// 11 for d3d_model_cone. Change both together, or AddCommand would read past the arguments given.
// The color and colour spellings share one handler.
constexpr BuiltinRow kModel3DBuiltins[] = {
    {"d3d_model_create", F_ModelCreate, 0},
    {"d3d_model_destroy", F_ModelDestroy, 1},
    {"d3d_model_clear", F_ModelClear, 1},
    {"d3d_model_load", F_ModelLoad, 2},
    {"d3d_model_save", F_ModelSave, 2},
    {"d3d_model_load_buffer", F_ModelLoadBuffer, 2},
    {"d3d_model_save_buffer", F_ModelSaveBuffer, 2},
    {"d3d_model_draw", F_ModelDraw, 5},
    {"d3d_model_primitive_begin", F_ModelPrimitiveBegin, 2},
    {"d3d_model_primitive_end", F_ModelPrimitiveEnd, 1},
    {"d3d_model_vertex", F_ModelVertex, 4},
    {"d3d_model_vertex_color", F_ModelVertexColour, 6},
    {"d3d_model_vertex_colour", F_ModelVertexColour, 6},
    {"d3d_model_vertex_texture", F_ModelVertexTexture, 6},
    {"d3d_model_vertex_texture_color", F_ModelVertexTextureColour, 8},
    {"d3d_model_vertex_texture_colour", F_ModelVertexTextureColour, 8},
    {"d3d_model_vertex_normal", F_ModelVertexNormal, 7},
    {"d3d_model_vertex_normal_color", F_ModelVertexNormalColour, 9},
    {"d3d_model_vertex_normal_colour", F_ModelVertexNormalColour, 9},
    {"d3d_model_vertex_normal_texture", F_ModelVertexNormalTexture, 9},
    {"d3d_model_vertex_normal_texture_color", F_ModelVertexNormalTextureColour, 11},
    {"d3d_model_vertex_normal_texture_colour", F_ModelVertexNormalTextureColour, 11},
    {"d3d_model_block", F_ModelBlock, 9},
    {"d3d_model_cylinder", F_ModelCylinder, 11},
    {"d3d_model_cone", F_ModelCone, 11},
    {"d3d_model_ellipsoid", F_ModelEllipsoid, 10},
    {"d3d_model_wall", F_ModelWall, 9},
    {"d3d_model_floor", F_ModelFloor, 9},
};
const BuiltinTable Model3D_Builtins = kModel3DBuiltins;
