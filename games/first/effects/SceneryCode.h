#pragma once
// What the scenery, parallax and sky objects share: the view rectangle of view 0's camera and the
// named-layer calls, in the shapes their events use.

#include "Files/Variable/Variable_BuiltIn.h"
#include "games/first/characters/CharacterCode.h"

namespace firstgame {

// view_camera[0].
inline ScriptValue ViewZeroCamera(CInstance* self) {
    ScriptValue camera;
    Variable_GetValue(self, g_builtinVariableEntries[BV_view_camera].slot, 0, &camera);
    return camera;
}

// camera_get_view_x / _y / _width / _height of a camera.
inline double CameraGet(CInstance* self, CInstance* other, Builtin getter, const ScriptValue& camera) {
    Local id = camera, value;
    Call(self, other, getter, &value, {&id});
    return value.IsUndefined() ? 0 : Num(value);
}

struct ViewRect {
    double left, top, right, bottom;
};

// The rectangle of view_camera[0]: left, top, left + width, top + height.
inline ViewRect ViewZeroRect(CInstance* self, CInstance* other) {
    Local camera = ViewZeroCamera(self);
    const double left = CameraGet(self, other, FN_camera_get_view_x, camera);
    const double top = CameraGet(self, other, FN_camera_get_view_y, camera);
    return {left, top, left + CameraGet(self, other, FN_camera_get_view_width, camera),
            top + CameraGet(self, other, FN_camera_get_view_height, camera)};
}

// point_in_rectangle(x, y, ...) of the instance's own position: edges count as inside.
inline bool PositionInView(CInstance* self, CInstance* other) {
    const ViewRect view = ViewZeroRect(self, other);
    return CallReal(self, other, FN_point_in_rectangle,
                    {Get(self, BV_x), Get(self, BV_y), view.left, view.top, view.right, view.bottom}) > 0.5;
}

inline void LayerX(CInstance* self, CInstance* other, const char* layer, double value) {
    Local name = Text(layer), setTo = Real(value), ignored;
    Call(self, other, FN_layer_x, &ignored, {&name, &setTo});
}
inline void LayerY(CInstance* self, CInstance* other, const char* layer, double value) {
    Local name = Text(layer), setTo = Real(value), ignored;
    Call(self, other, FN_layer_y, &ignored, {&name, &setTo});
}
inline double LayerGetY(CInstance* self, CInstance* other, const char* layer) {
    Local name = Text(layer), value;
    Call(self, other, FN_layer_get_y, &value, {&name});
    return Num(value);
}
// layer_background_get_id(layer).
inline double LayerBackground(CInstance* self, CInstance* other, const char* layer) {
    Local name = Text(layer), value;
    Call(self, other, FN_layer_background_get_id, &value, {&name});
    return Num(value);
}

}  // namespace firstgame
