// The camera_ and view_ built-ins. Every camera_ built-in starts from the result -1, checks its
// argument count exactly (showing "<name>() - wrong number of arguments" and returning), and does
// nothing for an unknown camera id.
#include "Files/Graphics/Function_Camera.h"

#include <cstdio>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/CameraViews.h"

namespace {

// Returns whether the caller may go on. On a mismatch the message is already shown, so callers
// just return.
bool CountIs(const char* name, int argc, int expected) {
    if (argc == expected) return true;
    char text[128];
    std::snprintf(text, sizeof text, "%s() - wrong number of arguments", name);
    Error_Show(text, false);
    return false;
}

// The camera named by argument 0 after the count check, or null (the result stays -1).
CCamera* CameraArgument(const char* name, ScriptValue& result, int argc, ScriptValue* args, int expected) {
    // Storing -1 first means that every early exit, here or in the caller, leaves that result in
    // place. Built-ins that only set something never overwrite it, so scripts see -1 after a
    // success too.
    Result_SetReal(result, -1.0);
    if (!CountIs(name, argc, expected)) return nullptr;
    // Argument 0 is read only once the count is known to match, because the array might otherwise
    // be empty.
    return g_CameraManager.GetCamera(VLGetInt32(args, 0));
}

// The view matrix as stored; the projection as the device receives it (second column negated).
void ReturnMatrix(ScriptValue& result, const float m[16], bool flipY) {
    // With flipY, entries 1, 5, 9 and 13 change sign, those being the ones where i % 4 is 1. The
    // camera's own matrix is not altered.
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = (flipY && i % 4 == 1) ? -double(m[i]) : double(m[i]);
    // The result still holds the -1 from CameraArgument and is cleared before the array takes its
    // place.
    ScriptValue_Clear(&result);
    ScriptValue_MakeRealArray(&result, 16, values);
}

// Reads the 16 entries of argument 1; reports and returns false for a missing or wrong-sized array.
bool MatrixArgument(const char* name, ScriptValue* args, float out[16]) {
    char text[160];
    const ScriptValue& arg = args[1];
    // Each test guards the next: the value must be an array before arr is followed, and arr must
    // be non-null before its rows are looked at.
    if (!arg.IsArray() || !arg.arr || arg.arr->rowCount < 1 || !arg.arr->rows) {
        std::snprintf(text, sizeof text, "%s() - array invalid (has it been created properly?)", name);
        Error_Report(text, false);
        return false;
    }
    const ArrayRow& row = arg.arr->rows[0];
    // Only the first row is considered, and its length must be exactly 16. Nothing has been
    // written to out if this fails.
    if (row.length != 16 || !row.items) {
        std::snprintf(text, sizeof text, "%s() - must be 16 entries in array", name);
        Error_Report(text, false);
        return false;
    }
    // The row's items are read like an argument list, so each entry goes through the same
    // conversion as an ordinary argument.
    for (int i = 0; i < 16; ++i) out[i] = VLGetFloat(row.items, i);
    return true;
}

void F_CameraCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    Result_SetReal(result, -1.0);
    if (argc != 0) {
        Error_Show("camera_create() - doesn't take any arguments", false);
        return;
    }
    Result_SetReal(result, g_CameraManager.CreateCamera()->GetID());
}

void F_CameraCreateView(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1.0);
    // Only a minimum is checked here, unlike in the exact-count built-ins, because arguments 4 to
    // 9 are optional. Any after those are not read.
    if (argc < 4) {
        Error_Show("camera_create_view() - must have at least 4 arguments", false);
        return;
    }
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->viewX = VLGetFloat(args, 0);
    camera->viewY = VLGetFloat(args, 1);
    camera->viewWidth = VLGetFloat(args, 2);
    camera->viewHeight = VLGetFloat(args, 3);
    // Optional arguments are positional, so giving one means giving all before it. With six
    // arguments, for example, the angle and target come from the script while the speeds stay at
    // -1 and the borders at 0.
    camera->angle = argc > 4 ? VLGetFloat(args, 4) : 0.0f;
    camera->target = argc > 5 ? VLGetInt32(args, 5) : -1;
    camera->speedX = argc > 6 ? VLGetFloat(args, 6) : -1.0f;
    camera->speedY = argc > 7 ? VLGetFloat(args, 7) : -1.0f;
    camera->borderX = argc > 8 ? VLGetFloat(args, 8) : 0.0f;
    camera->borderY = argc > 9 ? VLGetFloat(args, 9) : 0.0f;
    // Rebuilding comes after the fields are filled so that the matrices are made from the new
    // values. The setters below only mark the camera dirty and leave this for later.
    camera->Rebuild();
    Result_SetReal(result, camera->GetID());
}

void F_CameraDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The lookup happens first, so DestroyCamera is called only with the id of a camera that was
    // found.
    if (CCamera* camera = CameraArgument("camera_destroy", result, argc, args, 1))
        g_CameraManager.DestroyCamera(camera->GetID());
}

void F_CameraApply(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CCamera* camera = CameraArgument("camera_apply", result, argc, args, 1)) camera->Apply();
}

// The argument count is not checked, and -1 is returned when no camera is active.
void F_CameraGetActive(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    CCamera* active = g_CameraManager.GetActiveCamera();
    Result_SetReal(result, active ? active->GetID() : -1);
}

void F_CameraGetDefault(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    Result_SetReal(result, -1.0);
    if (!CountIs("camera_get_default", argc, 0)) return;
    // The stored id may no longer name a camera, for instance after camera_destroy, so it is
    // looked up again; if that fails the result stays -1.
    if (g_CameraManager.GetCamera(g_DefaultCameraId)) Result_SetReal(result, g_DefaultCameraId);
}

void F_CameraSetDefault(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1.0);
    // Too few arguments are ignored without a message, and extra ones are accepted.
    if (argc < 1) return;
    int id = VLGetInt32(args, 0);
    // An unknown id leaves the previous default in force.
    if (g_CameraManager.GetCamera(id)) g_DefaultCameraId = id;
}

// One body serves four built-ins. Which selects both the name used in the error message and the
// case below, so the order of kNames must match the case numbers.
template <int Which>
void F_CameraSetPair(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    static constexpr const char* kNames[] = {"camera_set_view_pos", "camera_set_view_size", "camera_set_view_speed",
                                             "camera_set_view_border"};
    CCamera* camera = CameraArgument(kNames[Which], result, argc, args, 3);
    if (!camera) return;
    float a = VLGetFloat(args, 1), b = VLGetFloat(args, 2);
    // Position and size mark the camera dirty so that the matrix getters rebuild before reading.
    // Speed and border are only stored, with no rebuild requested.
    switch (Which) {
        case 0:
            camera->viewX = a;
            camera->viewY = b;
            camera->dirty = 1;
            break;
        case 1:
            camera->viewWidth = a;
            camera->viewHeight = b;
            camera->dirty = 1;
            break;
        case 2:
            camera->speedX = a;
            camera->speedY = b;
            break;
        case 3:
            camera->borderX = a;
            camera->borderY = b;
            break;
    }
}

void F_CameraSetViewAngle(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CCamera* camera = CameraArgument("camera_set_view_angle", result, argc, args, 2)) {
        camera->angle = VLGetFloat(args, 1);
        // The angle changes the matrices as well, so they are marked for rebuilding instead of
        // being recomputed on every set.
        camera->dirty = 1;
    }
}

// Integer fields: the followed target and the three scripts.
enum IntField { kTarget, kBeginScript, kEndScript, kUpdateScript };

// Returning a pointer lets the setter and the getter share one mapping from field number to
// member. The default case covers kUpdateScript, and would also catch a new enumerator that was
// given no case of its own.
int32_t* IntFieldOf(CCamera* camera, int field) {
    switch (field) {
        case kTarget: return &camera->target;
        case kBeginScript: return &camera->beginScript;
        case kEndScript: return &camera->endScript;
        default: return &camera->updateScript;
    }
}

// Field indexes kNames and also selects the member, so the names must follow the enumerators'
// order: kEndScript is 2, which gives "camera_set_end_script" and endScript.
template <int Field>
void F_CameraSetInt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    static constexpr const char* kNames[] = {"camera_set_view_target", "camera_set_begin_script",
                                             "camera_set_end_script", "camera_set_update_script"};
    if (CCamera* camera = CameraArgument(kNames[Field], result, argc, args, 2))
        *IntFieldOf(camera, Field) = VLGetInt32(args, 1);
}

// The counterpart of F_CameraSetInt, with its own name table in the same order. The integer is
// returned to the script as a real.
template <int Field>
void F_CameraGetInt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    static constexpr const char* kNames[] = {"camera_get_view_target", "camera_get_begin_script",
                                             "camera_get_end_script", "camera_get_update_script"};
    if (CCamera* camera = CameraArgument(kNames[Field], result, argc, args, 1))
        Result_SetReal(result, *IntFieldOf(camera, Field));
}

// The stored view numbers, in the order of their getters' names.
constexpr const char* kFloatGetterNames[] = {
    "camera_get_view_x",        "camera_get_view_y",        "camera_get_view_width",
    "camera_get_view_height",   "camera_get_view_speed_x",  "camera_get_view_speed_y",
    "camera_get_view_border_x", "camera_get_view_border_y", "camera_get_view_angle"};

// Field indexes both kFloatGetterNames and the local array, so the two lists must keep the same
// order: 4 is the horizontal speed in each and 8 the angle.
template <int Field>
void F_CameraGetFloat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CCamera* camera = CameraArgument(kFloatGetterNames[Field], result, argc, args, 1);
    if (!camera) return;
    // These are the stored numbers, not values taken from the matrices, so no rebuild is needed
    // even when the camera is dirty.
    const float fields[] = {camera->viewX,  camera->viewY,   camera->viewWidth, camera->viewHeight, camera->speedX,
                            camera->speedY, camera->borderX, camera->borderY,   camera->angle};
    Result_SetReal(result, fields[Field]);
}

void F_CameraGetViewMat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CCamera* camera = CameraArgument("camera_get_view_mat", result, argc, args, 1);
    if (!camera) return;
    // A setter such as camera_set_view_pos may have left the matrix out of date, so it is rebuilt
    // before being returned.
    if (camera->IsDirty()) camera->Rebuild();
    ReturnMatrix(result, camera->view, false);
}

void F_CameraGetProjMat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CCamera* camera = CameraArgument("camera_get_proj_mat", result, argc, args, 1);
    if (!camera) return;
    if (camera->IsDirty()) camera->Rebuild();
    ReturnMatrix(result, camera->projection, true);
}

void F_CameraSetViewMat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CCamera* camera = CameraArgument("camera_set_view_mat", result, argc, args, 2);
    float m[16];
    // The order matters: a non-null camera means that exactly two arguments were passed, so
    // MatrixArgument can read args[1]. When either check fails, m may be uninitialised and must
    // not be used.
    if (!camera || !MatrixArgument("camera_set_view_mat", args, m)) return;
    // Pending field changes are worked into the matrices before the caller's matrix goes in, so it
    // is set on an up-to-date camera.
    if (camera->IsDirty()) camera->Rebuild();
    camera->SetViewMat(m);
}

void F_CameraSetProjMat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CCamera* camera = CameraArgument("camera_set_proj_mat", result, argc, args, 2);
    float m[16];
    if (!camera || !MatrixArgument("camera_set_proj_mat", args, m)) return;
    // As with the view matrix, a dirty camera is brought up to date before its projection is
    // replaced.
    if (camera->IsDirty()) camera->Rebuild();
    camera->SetProjMat(m);
}

// view_get_<field>(view) and view_set_<field>(view, value) over the current room's views.
template <ViewField Field>
void F_ViewGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Returns without a message and without touching the result, unlike the camera built-ins,
    // which store -1 first.
    if (argc < 1) return;
    Result_SetReal(result, ViewVariable_Get(Field, VLGetInt32(args, 0)));
}

// Field is a template argument, so each view property gets a function of its own with the
// signature the table needs.
template <ViewField Field>
void F_ViewSet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    // The value is read as a real for every field, including ids and visibility; any conversion is
    // left to ViewVariable_Set.
    ViewVariable_Set(Field, VLGetInt32(args, 0), VLGetReal(args, 1));
}

}  // namespace

// The template argument in a row has to agree with the name beside it, and the compiler cannot
// check this. If "camera_get_view_border_x" were given 7 instead of 6, it would return the
// vertical border and report errors under the wrong name.
constexpr BuiltinRow kCameraBuiltins[] = {
    {"camera_create", F_CameraCreate, 0},
    {"camera_create_view", F_CameraCreateView, 4},
    {"camera_destroy", F_CameraDestroy, 1},
    {"camera_apply", F_CameraApply, 1},
    {"camera_get_active", F_CameraGetActive, 0},
    {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1},
    {"camera_set_view_mat", F_CameraSetViewMat, 2},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2},
    {"camera_set_update_script", F_CameraSetInt<kUpdateScript>, 2},
    {"camera_set_begin_script", F_CameraSetInt<kBeginScript>, 2},
    {"camera_set_end_script", F_CameraSetInt<kEndScript>, 2},
    {"camera_set_view_pos", F_CameraSetPair<0>, 3},
    {"camera_set_view_size", F_CameraSetPair<1>, 3},
    {"camera_set_view_speed", F_CameraSetPair<2>, 3},
    {"camera_set_view_border", F_CameraSetPair<3>, 3},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_target", F_CameraSetInt<kTarget>, 2},
    {"camera_get_view_mat", F_CameraGetViewMat, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1},
    {"camera_get_update_script", F_CameraGetInt<kUpdateScript>, 1},
    {"camera_get_begin_script", F_CameraGetInt<kBeginScript>, 1},
    {"camera_get_end_script", F_CameraGetInt<kEndScript>, 1},
    {"camera_get_view_x", F_CameraGetFloat<0>, 1},
    {"camera_get_view_y", F_CameraGetFloat<1>, 1},
    {"camera_get_view_width", F_CameraGetFloat<2>, 1},
    {"camera_get_view_height", F_CameraGetFloat<3>, 1},
    {"camera_get_view_speed_x", F_CameraGetFloat<4>, 1},
    {"camera_get_view_speed_y", F_CameraGetFloat<5>, 1},
    {"camera_get_view_border_x", F_CameraGetFloat<6>, 1},
    {"camera_get_view_border_y", F_CameraGetFloat<7>, 1},
    {"camera_get_view_angle", F_CameraGetFloat<8>, 1},
    {"camera_get_view_target", F_CameraGetInt<kTarget>, 1},
    {"view_get_camera", F_ViewGet<ViewField::Camera>, 1},
    {"view_get_visible", F_ViewGet<ViewField::Visible>, 1},
    {"view_get_xport", F_ViewGet<ViewField::PortX>, 1},
    {"view_get_yport", F_ViewGet<ViewField::PortY>, 1},
    {"view_get_wport", F_ViewGet<ViewField::PortWidth>, 1},
    {"view_get_hport", F_ViewGet<ViewField::PortHeight>, 1},
    {"view_get_surface_id", F_ViewGet<ViewField::SurfaceId>, 1},
    {"view_set_camera", F_ViewSet<ViewField::Camera>, 2},
    {"view_set_visible", F_ViewSet<ViewField::Visible>, 2},
    {"view_set_xport", F_ViewSet<ViewField::PortX>, 2},
    {"view_set_yport", F_ViewSet<ViewField::PortY>, 2},
    {"view_set_wport", F_ViewSet<ViewField::PortWidth>, 2},
    {"view_set_hport", F_ViewSet<ViewField::PortHeight>, 2},
    {"view_set_surface_id", F_ViewSet<ViewField::SurfaceId>, 2},
};
const BuiltinTable Camera_Builtins = kCameraBuiltins;
