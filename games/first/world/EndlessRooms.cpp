// Rooms without an edge. When the view comes within 80 pixels of a room edge, everything is pushed
// 80 pixels away from that edge together with the view, and whatever the push carries past the far
// edge comes back in one room size further on: on screen nothing moves. The instance version moves
// every instance; the layer versions move one background layer, so that it keeps its place too.
// Each call reads the view afresh, so a later call in the same step sees what an earlier one did.
#include <cmath>

#include "Files/Compiled/CompiledKit.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kMarginX = 80, kMarginY = 80;
constexpr int32_t kAll = -3;

struct ViewEdges {
    double left, right, top, bottom;
};

double ViewGet(CInstance* self, CInstance* other, double what) {
    Local code = Real(what), view = GetBuiltin(self, BV_view_current), value;
    ScriptValue* args[] = {&code, &view};
    zsl_Script___view_get(self, other, &value, 2, args);
    return Num(value);
}

void ViewSet(CInstance* self, CInstance* other, double what, double value) {
    Local code = Real(what), view = GetBuiltin(self, BV_view_current), setTo = Real(value), ignored;
    ScriptValue* args[] = {&code, &view, &setTo};
    zsl_Script___view_set(self, other, &ignored, 3, args);
}

// W = __view_get(2, v); H = __view_get(3, v); X0 = __view_get(0, v); X1 = __view_get(0, v) + W; ...
ViewEdges ReadView(CInstance* self, CInstance* other) {
    const double width = ViewGet(self, other, 2), height = ViewGet(self, other, 3);
    const double left = ViewGet(self, other, 0), right = ViewGet(self, other, 0) + width;
    const double top = ViewGet(self, other, 1), bottom = ViewGet(self, other, 1) + height;
    return {left, right, top, bottom};
}

bool Within(double distance, double margin) { return Less(Real(std::fabs(distance)), Real(margin)); }

// Which way a call pushes along one axis: -1 away from the far edge, +1 away from the near one.
int PushAlong(double size, double nearEdge, double farEdge, double margin) {
    if (Within(size - farEdge, margin)) return -1;
    if (Within(nearEdge, margin)) return 1;
    return 0;
}

void MoveView(CInstance* self, CInstance* other, double what, double by) {
    ViewSet(self, other, what, ViewGet(self, other, what) + by);
}

// Every instance moves with the push and re-enters on the far side when it leaves the room.
void PushInstances(CInstance* self, CInstance* other, BuiltinVariable axis, int push, double margin, double size) {
    CInstance* me = self;
    CInstance* them = other;
    WithIterator_Run(me, them, kAll, [&] {
        Set(me, axis, Get(me, axis) + push * margin);
        if (push < 0 && Less(GetBuiltin(me, axis), Real(0))) Set(me, axis, Get(me, axis) + size);
        if (push > 0 && Less(Real(size), GetBuiltin(me, axis))) Set(me, axis, Get(me, axis) - size);
    });
}

void WrapRoom(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    const ViewEdges view = ReadView(self, other);
    const double width = Get(self, BV_room_width), height = Get(self, BV_room_height);
    frame.SetLine(2);
    if (const int push = PushAlong(width, view.left, view.right, kMarginX)) {
        PushInstances(self, other, BV_x, push, kMarginX, width);
        MoveView(self, other, 0, push * kMarginX);
    }
    frame.SetLine(3);
    if (const int push = PushAlong(height, view.top, view.bottom, kMarginY)) {
        PushInstances(self, other, BV_y, push, kMarginY, height);
        MoveView(self, other, 1, push * kMarginY);
    }
}

double LayerGet(CInstance* self, CInstance* other, Builtin getter, const char* layer) {
    Local name = Text(layer), value;
    Call(self, other, getter, &value, {&name});
    return Num(value);
}

void LayerSet(CInstance* self, CInstance* other, Builtin setter, const char* layer, double value) {
    Local name = Text(layer), setTo = Real(value), ignored;
    Call(self, other, setter, &ignored, {&name, &setTo});
}

// The layer moves as the instances would; the view moves whenever the test passes, layer or not.
void PushLayer(CInstance* self, CInstance* other, const char* layer, Builtin getter, Builtin setter, int push,
               double margin, double size) {
    LayerSet(self, other, setter, layer, LayerGet(self, other, getter, layer) + push * margin);
    if (push < 0 && Less(Real(LayerGet(self, other, getter, layer)), Real(0))) {
        LayerSet(self, other, setter, layer, LayerGet(self, other, getter, layer) + size);
    }
    if (push > 0 && Less(Real(size), Real(LayerGet(self, other, getter, layer)))) {
        LayerSet(self, other, setter, layer, LayerGet(self, other, getter, layer) - size);
    }
}

void WrapLayer(CInstance* self, CInstance* other, DebugFrameGuard& frame, const char* layer) {
    frame.SetLine(1);
    const ViewEdges view = ReadView(self, other);
    const double width = Get(self, BV_room_width), height = Get(self, BV_room_height);
    frame.SetLine(2);
    if (const int push = PushAlong(width, view.left, view.right, kMarginX)) {
        PushLayer(self, other, layer, FN_layer_get_x, FN_layer_x, push, kMarginX, width);
        MoveView(self, other, 0, push * kMarginX);
    }
    frame.SetLine(3);
    if (const int push = PushAlong(height, view.top, view.bottom, kMarginY)) {
        PushLayer(self, other, layer, FN_layer_get_y, FN_layer_y, push, kMarginY, height);
        MoveView(self, other, 1, push * kMarginY);
    }
}

}  // namespace

ScriptValue* zsl_Script_skarvel_wrap_room(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_skarvel_wrap_room");
    WrapRoom(self, other, frame);
    *result = Real(0);
    return result;
}

#define LAYER_WRAP_SCRIPT(script, layer)                                                               \
    ScriptValue* zsl_Script_##script(CInstance* self, CInstance* other, ScriptValue* result, int argc, \
                                     ScriptValue** args) {                                             \
        DebugFrameGuard frame("zsl_Script_" #script);                                                  \
        WrapLayer(self, other, frame, layer);                                                          \
        *result = Real(0);                                                                             \
        return result;                                                                                 \
    }

LAYER_WRAP_SCRIPT(skarvel_roomBackBase, "Backgrounds_1")
LAYER_WRAP_SCRIPT(skarvel_roomBackCastleField, "Backgrounds_1")
LAYER_WRAP_SCRIPT(skarvel_roomBack2CastleField, "Backgrounds_2")
LAYER_WRAP_SCRIPT(skarvel_roomBack3CastleField, "Backgrounds_3")
LAYER_WRAP_SCRIPT(skarvel_roomBack4CastleField, "Backgrounds_4")
LAYER_WRAP_SCRIPT(skarvel_groundCastleField, "castleFieldGround")

// skarvel_wrap_room();
void zsl_Object_InfiniteRoom_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_InfiniteRoom_Step_0");
    frame.SetLine(1);
    Local ignored;
    zsl_Script_skarvel_wrap_room(self, other, &ignored, 0, nullptr);
}

// The five layer scripts of the castle field, one after another.
void zsl_Object_InfiniteRoomFieldBackground_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_InfiniteRoomFieldBackground_Step_0");
    using Script = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);
    const Script scripts[] = {zsl_Script_skarvel_roomBackCastleField, zsl_Script_skarvel_roomBack2CastleField,
                              zsl_Script_skarvel_roomBack3CastleField, zsl_Script_skarvel_roomBack4CastleField,
                              zsl_Script_skarvel_groundCastleField};
    int line = 1;
    for (Script script : scripts) {
        frame.SetLine(line++);
        Local ignored;
        script(self, other, &ignored, 0, nullptr);
    }
}

// Empty events: the wrapping controller's create, and both events of the dark world's controller,
// which shifts nothing.
void zsl_Object_InfiniteRoom_Create_0(CInstance*, CInstance*) {}
void zsl_Object_InfiniteRoom_darkWorld_Create_0(CInstance*, CInstance*) {}
void zsl_Object_InfiniteRoom_darkWorld_Step_0(CInstance*, CInstance*) {}
