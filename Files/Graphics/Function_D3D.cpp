/*
 * Connects the d3d_ script names to the graphics front end. Apart from d3d_transform_vertex, a
 * built-in here fetches its arguments by position, makes one front-end call and at most stores a
 * simple result; the modes, transforms and primitives themselves are kept behind those calls. The
 * functions ignore the argument count they are given, so each relies on its table row for how many
 * values it needs. The rows are split over two tables because a fog built-in is registered between
 * them, and D3D_GroupRegistered resets the drawing state when the group goes in for the newer
 * model.
 */
#include "Files/Graphics/Function_D3D.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/MatrixStack.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Primitives3D.h"

namespace {

using Args = ScriptValue*;

// Script numbers reach the front end in single precision, so whole numbers above 16777216 may be
// rounded.
float F(Args args, int i) { return VLGetFloat(args, i); }
// Keeps the bit pattern, so a negative number turns into a large unsigned colour instead of being
// clamped.
uint32_t Colour(Args args, int i) { return static_cast<uint32_t>(VLGetInt32(args, i)); }
// Textures are fetched as pointers and widened to 64 bits, so a handle isn't cut down to 32 bits
// on the way.
int64_t Texture(Args args, int i) { return static_cast<int64_t>(VLGetPtr(args, i)); }

// Starting and ending 3D mode always give the script 1. The setters below don't touch the result,
// so it stays as the caller prepared it.
void F_D3DStart(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    GR_Set3DMode(true);
    Result_SetReal(result, 1);
}

void F_D3DEnd(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    GR_Set3DMode(false);
    Result_SetReal(result, 1);
}

void F_D3DSetPerspective(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    GR_SetPerspective(VLGetBool(args, 0));
}
void F_D3DSetHidden(ScriptValue&, CInstance*, CInstance*, int, Args args) { GR_SetZTest(VLGetBool(args, 0)); }
void F_D3DSetDepth(ScriptValue&, CInstance*, CInstance*, int, Args args) { GR_SetDepth(F(args, 0)); }
void F_D3DSetShading(ScriptValue&, CInstance*, CInstance*, int, Args args) { GR_SetShading(VLGetBool(args, 0)); }
void F_D3DSetCulling(ScriptValue&, CInstance*, CInstance*, int, Args args) { GR_SetCulling(VLGetBool(args, 0)); }
void F_D3DSetZWriteEnable(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    GR_SetZWriteEnable(VLGetBool(args, 0));
}

// The untextured form shares the front-end call of the textured one, with -1 standing for no
// texture.
void F_D3DPrimitiveBegin(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    GR_D3D_PrimitiveBegin(VLGetInt32(args, 0), -1);
}
void F_D3DPrimitiveBeginTexture(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    GR_D3D_PrimitiveBegin(VLGetInt32(args, 0), Texture(args, 1));
}
// Closes the primitive opened by either begin call; the vertex calls belong between the two.
void F_D3DPrimitiveEnd(ScriptValue&, CInstance*, CInstance*, int, Args) { GR_D3D_PrimitiveEnd(); }

// The vertex variants share one argument order: position, normal, texture coordinates, then colour
// and alpha. A group that a variant lacks is left out and the later ones move up, so the position
// of the colour differs: 3 here with colour alone, 5 after texture coordinates, 6 after a normal.
void F_D3DVertex(ScriptValue&, CInstance*, CInstance*, int, Args a) { GR_D3D_Vertex(F(a, 0), F(a, 1), F(a, 2)); }
void F_D3DVertexColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_VertexColour(F(a, 0), F(a, 1), F(a, 2), Colour(a, 3), F(a, 4));
}
void F_D3DVertexTexture(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_VertexTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
void F_D3DVertexTextureColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_VertexTextureColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), Colour(a, 5), F(a, 6));
}
void F_D3DVertexNormal(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_VertexNormal(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5));
}
void F_D3DVertexNormalColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_VertexNormalColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Colour(a, 6), F(a, 7));
}
// Takes eight arguments like the normal-and-colour variant, but positions 6 and 7 are texture
// coordinates here and colour and alpha there, so a mix-up wouldn't show in the count.
void F_D3DVertexNormalTexture(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_VertexNormalTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7));
}
// The full form: 3 for position, 3 for the normal, 2 for texture, then colour and alpha, 10 in
// all.
void F_D3DVertexNormalTextureColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_VertexNormalTextureColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7),
                                     Colour(a, 8), F(a, 9));
}

// The shapes share their first nine arguments: two corners as x, y, z, the texture at position 6,
// and the horizontal and vertical texture repeats.
void F_D3DDrawBlock(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_DrawBlock(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Texture(a, 6), F(a, 7), F(a, 8));
}
// Positions 9 and 10 are whole numbers: whether the ends are closed, and the number of steps
// around the shape. The cone uses the same layout.
void F_D3DDrawCylinder(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_DrawCylinder(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Texture(a, 6), F(a, 7), F(a, 8),
                        VLGetInt32(a, 9), VLGetInt32(a, 10));
}
void F_D3DDrawCone(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_DrawCone(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Texture(a, 6), F(a, 7), F(a, 8),
                    VLGetInt32(a, 9), VLGetInt32(a, 10));
}
// An ellipsoid has no ends to close, so the step count sits at position 9 and not at 10.
void F_D3DDrawEllipsoid(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_DrawEllipsoid(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Texture(a, 6), F(a, 7), F(a, 8),
                         VLGetInt32(a, 9));
}
void F_D3DDrawWall(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_DrawWall(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Texture(a, 6), F(a, 7), F(a, 8));
}
void F_D3DDrawFloor(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_D3D_DrawFloor(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Texture(a, 6), F(a, 7), F(a, 8));
}

// Nine values in three groups: the eye point, the point looked at and the up direction.
void F_D3DSetProjection(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_SetProjectionLookAt(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8));
}
// Adds four values to the nine of the plain look-at form, for field of view, aspect ratio, and the
// near and far planes, which makes 13.
void F_D3DSetProjectionExt(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_SetProjectionExt(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9),
                        F(a, 10), F(a, 11), F(a, 12));
}
// Takes x, y, width, height and angle. The perspective form below has the same five, so a script
// can switch between them without changing its arguments.
void F_D3DSetProjectionOrtho(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_SetProjectionOrtho(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
void F_D3DSetProjectionPerspective(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_SetProjectionPerspective(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

void F_D3DTransformSetIdentity(ScriptValue&, CInstance*, CInstance*, int, Args) { GR_Transform_SetIdentity(); }
// The set forms replace the current transform, so whatever was built up before them is lost unless
// it was pushed first.
void F_D3DTransformSetTranslation(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_SetTranslation(F(a, 0), F(a, 1), F(a, 2));
}
void F_D3DTransformSetScaling(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_SetScaling(F(a, 0), F(a, 1), F(a, 2));
}
void F_D3DTransformSetRotationX(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_SetRotationX(F(a, 0));
}
void F_D3DTransformSetRotationY(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_SetRotationY(F(a, 0));
}
void F_D3DTransformSetRotationZ(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_SetRotationZ(F(a, 0));
}
// The axis comes first as x, y, z and the angle last, at position 3.
void F_D3DTransformSetRotationAxis(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_SetRotationAxis(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}
// The add forms combine with the current transform. Matrix products depend on order, so a script
// that swaps a translation and a rotation gets a different placement.
void F_D3DTransformAddTranslation(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_AddTranslation(F(a, 0), F(a, 1), F(a, 2));
}
void F_D3DTransformAddScaling(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_AddScaling(F(a, 0), F(a, 1), F(a, 2));
}
void F_D3DTransformAddRotationX(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_AddRotationX(F(a, 0));
}
void F_D3DTransformAddRotationY(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_AddRotationY(F(a, 0));
}
void F_D3DTransformAddRotationZ(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_AddRotationZ(F(a, 0));
}
void F_D3DTransformAddRotationAxis(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    GR_Transform_AddRotationAxis(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_D3DTransformStackClear(ScriptValue&, CInstance*, CInstance*, int, Args) { GR_TransformStack_Clear(); }
void F_D3DTransformStackEmpty(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetBool(result, GR_TransformStack_IsEmpty());
}
// Push, pop, top and discard pass the front end's answer on as a bool, so a script can test it;
// clearing the stack sets no result.
void F_D3DTransformStackPush(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetBool(result, GR_TransformStack_Push());
}
void F_D3DTransformStackPop(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetBool(result, GR_TransformStack_Pop());
}
// Top uses the uppermost transform and leaves it on the stack, whereas discard removes it without
// using it.
void F_D3DTransformStackTop(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetBool(result, GR_TransformStack_Top());
}
void F_D3DTransformStackDiscard(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetBool(result, GR_TransformStack_Discard());
}

void F_D3DTransformVertex(ScriptValue& result, CInstance*, CInstance*, int, Args a) {
    float x = F(a, 0), y = F(a, 1), z = F(a, 2);
    // The three locals are passed by address and overwritten in place, so they hold the
    // transformed point afterwards.
    GR_TransformVertex(&x, &y, &z);
    // Gives up whatever the result held before it becomes an array of three reals: x, y, z. The
    // arguments were already read into locals, so nothing is needed from them after this.
    ScriptValue_Free(&result);
    ScriptValue_MakeRealArray(&result, {x, y, z});
}

}  // namespace

// For the newer model, drawing starts from white, full opacity and an empty matrix stack; for the
// older one the current state is left as it is.
void D3D_GroupRegistered(bool newerModel) {
    if (!newerModel) return;
    Draw_SetColour(0xFFFFFF);
    Draw_SetAlpha(1.0);
    MatrixStack_Clear();
}

// Stops at d3d_set_shading because d3d_set_fog comes next in registration order. Records are
// indexed in that order, so a row added here shifts the index of each built-in registered later.
constexpr BuiltinRow kD3DBuiltins[] = {
    {"d3d_start", F_D3DStart, 0},
    {"d3d_end", F_D3DEnd, 0},
    {"d3d_set_perspective", F_D3DSetPerspective, 1},
    {"d3d_set_hidden", F_D3DSetHidden, 1},
    {"d3d_set_depth", F_D3DSetDepth, 1},
    {"d3d_set_shading", F_D3DSetShading, 1},
};
const BuiltinTable D3D_Builtins = kD3DBuiltins;

// After d3d_set_fog (a lights-and-fog built-in).
constexpr BuiltinRow kD3DFromCullingBuiltins[] = {
    {"d3d_set_culling", F_D3DSetCulling, 1},
    {"d3d_set_zwriteenable", F_D3DSetZWriteEnable, 1},
    {"d3d_primitive_begin", F_D3DPrimitiveBegin, 1},
    {"d3d_primitive_begin_texture", F_D3DPrimitiveBeginTexture, 2},
    {"d3d_primitive_end", F_D3DPrimitiveEnd, 0},
    {"d3d_vertex", F_D3DVertex, 3},
    {"d3d_vertex_color", F_D3DVertexColour, 5},
    {"d3d_vertex_colour", F_D3DVertexColour, 5},
    {"d3d_vertex_texture", F_D3DVertexTexture, 5},
    {"d3d_vertex_texture_color", F_D3DVertexTextureColour, 7},
    {"d3d_vertex_texture_colour", F_D3DVertexTextureColour, 7},
    {"d3d_vertex_normal", F_D3DVertexNormal, 6},
    {"d3d_vertex_normal_color", F_D3DVertexNormalColour, 8},
    {"d3d_vertex_normal_colour", F_D3DVertexNormalColour, 8},
    {"d3d_vertex_normal_texture", F_D3DVertexNormalTexture, 8},
    {"d3d_vertex_normal_texture_color", F_D3DVertexNormalTextureColour, 10},
    {"d3d_vertex_normal_texture_colour", F_D3DVertexNormalTextureColour, 10},
    {"d3d_draw_block", F_D3DDrawBlock, 9},
    {"d3d_draw_cylinder", F_D3DDrawCylinder, 11},
    {"d3d_draw_cone", F_D3DDrawCone, 11},
    {"d3d_draw_ellipsoid", F_D3DDrawEllipsoid, 10},
    {"d3d_draw_wall", F_D3DDrawWall, 9},
    {"d3d_draw_floor", F_D3DDrawFloor, 9},
    {"d3d_set_projection", F_D3DSetProjection, 9},
    {"d3d_set_projection_ext", F_D3DSetProjectionExt, 13},
    {"d3d_set_projection_ortho", F_D3DSetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", F_D3DSetProjectionPerspective, 5},
    {"d3d_transform_set_identity", F_D3DTransformSetIdentity, 0},
    {"d3d_transform_set_translation", F_D3DTransformSetTranslation, 3},
    {"d3d_transform_set_scaling", F_D3DTransformSetScaling, 3},
    {"d3d_transform_set_rotation_x", F_D3DTransformSetRotationX, 1},
    {"d3d_transform_set_rotation_y", F_D3DTransformSetRotationY, 1},
    {"d3d_transform_set_rotation_z", F_D3DTransformSetRotationZ, 1},
    {"d3d_transform_set_rotation_axis", F_D3DTransformSetRotationAxis, 4},
    {"d3d_transform_add_translation", F_D3DTransformAddTranslation, 3},
    {"d3d_transform_add_scaling", F_D3DTransformAddScaling, 3},
    {"d3d_transform_add_rotation_x", F_D3DTransformAddRotationX, 1},
    {"d3d_transform_add_rotation_y", F_D3DTransformAddRotationY, 1},
    {"d3d_transform_add_rotation_z", F_D3DTransformAddRotationZ, 1},
    {"d3d_transform_add_rotation_axis", F_D3DTransformAddRotationAxis, 4},
    {"d3d_transform_stack_clear", F_D3DTransformStackClear, 0},
    {"d3d_transform_stack_empty", F_D3DTransformStackEmpty, 0},
    {"d3d_transform_stack_push", F_D3DTransformStackPush, 0},
    {"d3d_transform_stack_pop", F_D3DTransformStackPop, 0},
    {"d3d_transform_stack_top", F_D3DTransformStackTop, 0},
    {"d3d_transform_stack_discard", F_D3DTransformStackDiscard, 0},
    {"d3d_transform_vertex", F_D3DTransformVertex, 3},
};
// To be registered after the fog built-in, which completes the sequence begun by the first table.
// Rows for the two spellings of colour must keep the same function and the same count.
const BuiltinTable D3D_FromCullingBuiltins = kD3DFromCullingBuiltins;
