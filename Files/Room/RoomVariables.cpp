// The room's built-in variables: the current room and the room order, instance_count and
// instance_id, the room's settings, its legacy backgrounds and its views (indexed 0..7). Without a
// current room the reads give 0 (views: the camera side's stand-in answers) and writes do nothing.

#include "Files/Room/RoomVariables.h"

#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/CameraViews.h"
#include "Files/Room/RoomInstances.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/Base/FrameState.h"
#include "Files/File/LoadedGame.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// Each indexed background and view accessor passes its script index through here before it reaches
// a record, with 7 as the last slot. instance_id is the indexed variable that doesn't: it hands
// its raw index to Instance_IdAt.
int Slot(int32_t arrayIndex) { return Variable_ClampElement(arrayIndex, 7); }

bool GetRoom(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, Room_CurrentIndex()); }
// Writing room is a request: the value is rounded to a room index and handed to Room_Goto, and
// nothing here changes the current room index itself.
bool SetRoom(VLObjectBase*, int32_t, const ScriptValue* value) {
    Room_Goto(Variable_RoundedInt(value));
    return true;
}
// The view being drawn; 0 outside the drawing of views.
bool GetViewCurrent(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, g_RoomDraw.viewCurrent); }
bool GetRoomFirst(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, Room_First()); }
bool GetRoomLast(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, Room_Last()); }
bool GetTransitionKind(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, g_TransitionKind); }
// The written value is ignored. Whatever the script passes, the kind becomes 0, a message goes to
// the console, and the write still reports success.
bool SetTransitionKind(VLObjectBase*, int32_t, const ScriptValue*) {
    ReleaseConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_TransitionKind = 0;
    return true;
}
// Room transitions are gone: the step count reads 0 and a write is accepted and dropped.
bool GetTransitionSteps(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, 0); }
bool SetTransitionSteps(VLObjectBase*, int32_t, const ScriptValue*) { return true; }
// Counts the active list alone, so the instances a room keeps on its inactive list are not part of
// instance_count. With no instance lists set, the answer is 0.
bool GetInstanceCount(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Real(out, g_CurrentRoomInstances ? g_CurrentRoomInstances->active.count : 0);
}
// The index is passed on unclamped, because a room can hold far more than eight instances; what an
// index past the end gives is decided by Instance_IdAt.
bool GetInstanceId(VLObjectBase*, int32_t index, ScriptValue* out) {
    return VariableOut_Real(out, Instance_IdAt(index));
}

// room_speed: the game speed in the newer model, else the room's own. A value that rounds to 0 or
// less is refused; the room stores the value truncated.
bool GetRoomSpeed(VLObjectBase*, int32_t, ScriptValue* out) {
    // In the newer model the speed belongs to the game, so this read needs no current room. In the
    // older model a missing room reads as 0.
    if (Game_IsNewerModel()) return VariableOut_Real(out, g_GameSpeed.GetFPS());
    CRoom* room = Room_Current();
    return VariableOut_Real(out, room ? room->speed : 0);
}
// The range check comes before the choice of model, so both models refuse the same values. The
// check looks at the rounded value while the stores start from the raw one: 30.7 passes, reaches
// SetFPS as 30.7 in the newer model, and becomes 30 in an older room.
bool SetRoomSpeed(VLObjectBase*, int32_t, const ScriptValue* value) {
    double speed = Variable_RealOf(value);
    if (Variable_RoundedInt(value) <= 0) {
        Error_Report("Trying to set the room speed to a value <= 0.", false);
        // This is the one setter here that returns false. The speed in force stays as it was.
        return false;
    }
    if (Game_IsNewerModel()) {
        // The room's own speed field is not touched on this path, so it keeps its old value while
        // the newer model is in use.
        g_GameSpeed.SetFPS(speed);
    } else if (CRoom* room = Room_Current()) {
        room->speed = static_cast<int32_t>(speed);
    }
    return true;
}

// Room settings of the current room.
template <auto Field>
bool GetField(VLObjectBase*, int32_t, ScriptValue* out) {
    // Field is a pointer to a CRoom member given as a template argument, so one body serves
    // numbers, flags and the colour. The cast to double brings them all to the one type a script
    // reads.
    CRoom* room = Room_Current();
    return VariableOut_Real(out, room ? static_cast<double>(room->*Field) : 0.0);
}
template <auto Field>
bool SetIntField(VLObjectBase*, int32_t, const ScriptValue* value) {
    // For whole-number members: the value is rounded, not truncated, before it is stored, so a
    // width of 99.6 becomes 100. Without a room the value is dropped and the write still succeeds.
    if (CRoom* room = Room_Current()) room->*Field = Variable_RoundedInt(value);
    return true;
}
template <auto Field>
bool SetFlagField(VLObjectBase*, int32_t, const ScriptValue* value) {
    // Flags have their own setter so that Variable_Flag decides what counts as true, instead of a
    // rounded number being squeezed into a bool.
    if (CRoom* room = Room_Current()) room->*Field = Variable_Flag(value);
    return true;
}
// The colour has its own setter for the cast: the rounded number is signed, and converting it to
// unsigned keeps its bit pattern, so -1 turns into 0xFFFFFFFF.
bool SetColour(VLObjectBase*, int32_t, const ScriptValue* value) {
    if (CRoom* room = Room_Current()) room->colour = static_cast<uint32_t>(Variable_RoundedInt(value));
    return true;
}
// A text read can't go through VariableOut_Real. The result is first replaced by a fresh
// ScriptValue, so that the string is set on an empty value and not on whatever the caller left
// there. Without a room the text is empty.
bool GetCaption(VLObjectBase*, int32_t, ScriptValue* out) {
    CRoom* room = Room_Current();
    *out = ScriptValue();
    ScriptValue_SetString(out, room ? room->caption.c_str() : "");
    return true;
}
bool SetCaption(VLObjectBase*, int32_t, const ScriptValue* value) {
    // A value that is not a string is not converted to text: writing the number 5 clears the
    // caption, as does a string whose C text is null. The null check below also matters because
    // std::string can't be assigned from a null pointer.
    const char* text = value->IsString() ? ScriptValue_GetCString(value) : nullptr;
    if (CRoom* room = Room_Current()) room->caption = text ? text : "";
    return true;
}

// Legacy backgrounds 0..7.
template <auto Field>
bool GetBackground(VLObjectBase*, int32_t index, ScriptValue* out) {
    CRoom* room = Room_Current();
    // The index picks one of the room's eight background records and Field picks the member in it;
    // the room is tested first, so no record is touched without one.
    return VariableOut_Real(out, room ? static_cast<double>(room->backgrounds[Slot(index)].*Field) : 0.0);
}
template <auto Field>
bool SetBackground(VLObjectBase*, int32_t index, const ScriptValue* value) {
    CRoom* room = Room_Current();
    if (!room) return true;
    // The field is taken by reference so that the assignment below lands in the room's record.
    // decltype then yields a reference type, and the reference has to be stripped or neither type
    // test below would match.
    auto& field = room->backgrounds[Slot(index)].*Field;
    using T = std::remove_reference_t<decltype(field)>;
    // The conversion is chosen at compile time from the member's type: a bool takes the script's
    // truth value, a float keeps its fraction, and other types are rounded and then cast. Writing
    // 2.7 therefore stores 3 in an integer member.
    if constexpr (std::is_same_v<T, bool>)
        field = Variable_Flag(value);
    else if constexpr (std::is_same_v<T, float>)
        field = Variable_FloatField(value);
    else
        field = static_cast<T>(Variable_RoundedInt(value));
    return true;
}

// The size of the background a record names; 0 when the index names none.
template <auto Dimension>
bool GetBackgroundSize(VLObjectBase*, int32_t index, ScriptValue* out) {
    CRoom* room = Room_Current();
    // Two steps can fail, no current room or an index that names no background, and both end in a
    // null pointer, which the return below turns into 0. The size is read from the background
    // itself, so it follows the record's index.
    const CBackground* background = room ? Background_Data(room->backgrounds[Slot(index)].index) : nullptr;
    return VariableOut_Real(out, background ? background->*Dimension : 0);
}

// Views 0..7 (the camera side's fields go through its own accessors).
template <auto Field>
bool GetView(VLObjectBase*, int32_t index, ScriptValue* out) {
    // RoomViews_Get may have no view to give, so the pointer is tested here and in SetView: a read
    // then gives 0 and a write is accepted without effect.
    RoomView* view = RoomViews_Get(Slot(index));
    return VariableOut_Real(out, view ? static_cast<double>(view->*Field) : 0.0);
}
template <auto Field>
bool SetView(VLObjectBase*, int32_t index, const ScriptValue* value) {
    RoomView* view = RoomViews_Get(Slot(index));
    if (!view) return true;
    auto& field = view->*Field;
    using T = std::remove_reference_t<decltype(field)>;
    // The same compile-time choice as in SetBackground, without a bool case: the view's visible
    // flag is reached through ViewField::Visible and not through this template.
    if constexpr (std::is_same_v<T, float>)
        field = Variable_FloatField(value);
    else
        field = static_cast<T>(Variable_RoundedInt(value));
    return true;
}
template <ViewField Field>
bool GetCameraView(VLObjectBase*, int32_t index, ScriptValue* out) {
    // Field is an enumerator here, not a member pointer, so the value is fetched by
    // ViewVariable_Get and no RoomView record is touched directly.
    return VariableOut_Real(out, ViewVariable_Get(Field, Slot(index)));
}
template <ViewField Field>
bool SetCameraView(VLObjectBase*, int32_t index, const ScriptValue* value) {
    // The raw real number is passed on; any rounding or conversion to a flag is left to
    // ViewVariable_Set.
    ViewVariable_Set(Field, Slot(index), Variable_RealOf(value));
    return true;
}

// Each row binds a script name to its getter and setter. Both spellings of a colour name share the
// same functions, so they read and write one field and must be changed together. The view rows
// come from two sources: position, size, angle, border, speed and followed object use the RoomView
// record, while visibility, ports, surface and camera go through ViewField.
const BuiltinVariableRow kAccessors[] = {
    {"room", GetRoom, SetRoom},
    {"room_first", GetRoomFirst, nullptr},
    {"room_last", GetRoomLast, nullptr},
    {"transition_kind", GetTransitionKind, SetTransitionKind},
    {"transition_steps", GetTransitionSteps, SetTransitionSteps},
    {"instance_count", GetInstanceCount, nullptr},
    {"instance_id", GetInstanceId, nullptr},
    {"room_width", GetField<&CRoom::width>, SetIntField<&CRoom::width>},
    {"room_height", GetField<&CRoom::height>, SetIntField<&CRoom::height>},
    {"room_caption", GetCaption, SetCaption},
    {"room_speed", GetRoomSpeed, SetRoomSpeed},
    {"room_persistent", GetField<&CRoom::persistent>, SetFlagField<&CRoom::persistent>},
    {"background_color", GetField<&CRoom::colour>, SetColour},
    {"background_colour", GetField<&CRoom::colour>, SetColour},
    {"background_showcolor", GetField<&CRoom::showColour>, SetFlagField<&CRoom::showColour>},
    {"background_showcolour", GetField<&CRoom::showColour>, SetFlagField<&CRoom::showColour>},
    {"background_visible", GetBackground<&CRoomBackground::visible>, SetBackground<&CRoomBackground::visible>},
    {"background_foreground", GetBackground<&CRoomBackground::foreground>, SetBackground<&CRoomBackground::foreground>},
    {"background_index", GetBackground<&CRoomBackground::index>, SetBackground<&CRoomBackground::index>},
    {"background_x", GetBackground<&CRoomBackground::x>, SetBackground<&CRoomBackground::x>},
    {"background_y", GetBackground<&CRoomBackground::y>, SetBackground<&CRoomBackground::y>},
    {"background_width", GetBackgroundSize<&CBackground::width>, nullptr},
    {"background_height", GetBackgroundSize<&CBackground::height>, nullptr},
    {"background_htiled", GetBackground<&CRoomBackground::htiled>, SetBackground<&CRoomBackground::htiled>},
    {"background_vtiled", GetBackground<&CRoomBackground::vtiled>, SetBackground<&CRoomBackground::vtiled>},
    {"background_xscale", GetBackground<&CRoomBackground::xscale>, SetBackground<&CRoomBackground::xscale>},
    {"background_yscale", GetBackground<&CRoomBackground::yscale>, SetBackground<&CRoomBackground::yscale>},
    {"background_hspeed", GetBackground<&CRoomBackground::hspeed>, SetBackground<&CRoomBackground::hspeed>},
    {"background_vspeed", GetBackground<&CRoomBackground::vspeed>, SetBackground<&CRoomBackground::vspeed>},
    {"background_blend", GetBackground<&CRoomBackground::blend>, SetBackground<&CRoomBackground::blend>},
    {"background_alpha", GetBackground<&CRoomBackground::alpha>, SetBackground<&CRoomBackground::alpha>},
    {"view_enabled", GetField<&CRoom::viewsEnabled>, SetFlagField<&CRoom::viewsEnabled>},
    {"view_current", GetViewCurrent, nullptr},
    {"view_visible", GetCameraView<ViewField::Visible>, SetCameraView<ViewField::Visible>},
    {"view_xview", GetView<&RoomView::viewX>, SetView<&RoomView::viewX>},
    {"view_yview", GetView<&RoomView::viewY>, SetView<&RoomView::viewY>},
    {"view_wview", GetView<&RoomView::viewWidth>, SetView<&RoomView::viewWidth>},
    {"view_hview", GetView<&RoomView::viewHeight>, SetView<&RoomView::viewHeight>},
    {"view_xport", GetCameraView<ViewField::PortX>, SetCameraView<ViewField::PortX>},
    {"view_yport", GetCameraView<ViewField::PortY>, SetCameraView<ViewField::PortY>},
    {"view_wport", GetCameraView<ViewField::PortWidth>, SetCameraView<ViewField::PortWidth>},
    {"view_hport", GetCameraView<ViewField::PortHeight>, SetCameraView<ViewField::PortHeight>},
    {"view_angle", GetView<&RoomView::angle>, SetView<&RoomView::angle>},
    {"view_hborder", GetView<&RoomView::borderX>, SetView<&RoomView::borderX>},
    {"view_vborder", GetView<&RoomView::borderY>, SetView<&RoomView::borderY>},
    {"view_hspeed", GetView<&RoomView::speedX>, SetView<&RoomView::speedX>},
    {"view_vspeed", GetView<&RoomView::speedY>, SetView<&RoomView::speedY>},
    {"view_object", GetView<&RoomView::followObject>, SetView<&RoomView::followObject>},
    {"view_surface_id", GetCameraView<ViewField::SurfaceId>, SetCameraView<ViewField::SurfaceId>},
    {"view_camera", GetCameraView<ViewField::Camera>, SetCameraView<ViewField::Camera>},
};

}  // namespace

// The extern is needed on the definition too, since a const at namespace scope otherwise has
// internal linkage. The array itself stays in the unnamed namespace, so this table is the way to
// reach it from outside.
extern const BuiltinVariableTable Room_Variables = kAccessors;
