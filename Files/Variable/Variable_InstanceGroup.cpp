// The per-instance group of built-in variables (ids 0 to 85). Their getters read and their setters
// write the self instance. Writes of state with derived parts (position, motion, image transform,
// sprite, mask, depth, alarms) go through the instance's own operations; plain fields are stored as
// converted; the path and timeline variables are the path module's. The variables whose substance
// lives in subsystems not built yet (sprite sizes, physics, asynchronous events, the display)
// answer undefined and refuse writes until then.

#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Path/InstancePath_Variables.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// The object kind is tested before the cast because static_cast checks nothing at run time. Null
// and other kinds of object both give null. The accessors below then leave out or the instance
// untouched and still return true.
CInstance* AsInstance(VLObjectBase* self) {
    return self && self->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// The flag word is cleared so that no bits of an earlier value remain. Nothing is freed first, so
// out must not own anything when it comes in.
void SetReal(ScriptValue* out, double value) {
    out->kind = VALUE_REAL;
    out->flags = 0;
    out->real = value;
}

template <float CInstance::*Field>
bool GV_Float(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = AsInstance(self)) SetReal(out, instance->*Field);
    return true;
}

// This stores the converted number and does nothing else, so it suits only fields from which no
// other state is derived. Others need SV_Through or a setter of their own.
template <float CInstance::*Field>
bool SV_Float(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) instance->*Field = Variable_FloatField(value);
    return true;
}

// Every int32_t fits a double exactly, so ids and indices lose nothing when scripts read them as
// reals.
template <int32_t CInstance::*Field>
bool GV_Int(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = AsInstance(self)) SetReal(out, instance->*Field);
    return true;
}

// The value is converted by Variable_RoundedInt, not by a C++ cast, which would cut 2.7 down to 2.
template <int32_t CInstance::*Field>
bool SV_Int(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) instance->*Field = Variable_RoundedInt(value);
    return true;
}

// The result has kind bool, but its payload sits in the real member as 1.0 or 0.0. Code that reads
// it has to look there and not at an integer member.
template <uint32_t Bit>
bool GV_FlagBit(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = AsInstance(self)) {
        out->kind = VALUE_BOOL;
        out->flags = 0;
        out->real = (instance->instanceFlags & Bit) ? 1.0 : 0.0;
    }
    return true;
}

// Only the named bit changes. Solid, visible, persistent and the collision-tree mark share one
// word, so storing a whole new word would wipe the others.
template <uint32_t Bit>
bool SV_FlagBit(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) {
        if (Variable_Flag(value)) instance->instanceFlags |= Bit;
        else instance->instanceFlags &= ~Bit;
    }
    return true;
}

// Setters that go through the instance's own operations, which keep the derived state (speed and
// direction, the plain-draw flag, the bounding box) consistent.
template <void (CInstance::*Operation)(float)>
bool SV_Through(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) (instance->*Operation)(Variable_FloatField(value));
    return true;
}

// The integer counterpart of SV_Through, used where a new index has consequences beyond its field,
// as with the sprite and the mask.
template <void (CInstance::*Operation)(int32_t)>
bool SV_ThroughInt(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) (instance->*Operation)(Variable_RoundedInt(value));
    return true;
}

// Position is set as a pair, so the other coordinate is passed back unchanged. Writing x = 10 on
// an instance at (3, 4) calls SetPosition(10, 4).
bool SV_X(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) instance->SetPosition(Variable_FloatField(value), instance->y);
    return true;
}

bool SV_Y(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) instance->SetPosition(instance->x, Variable_FloatField(value));
    return true;
}

// Reading asks the instance, while the registered setter stores straight into imageIndex. A change
// to how the index is kept has to look at both paths.
bool GV_ImageIndex(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = AsInstance(self)) SetReal(out, instance->GetImageIndex());
    return true;
}

bool GV_ImageNumber(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = AsInstance(self)) SetReal(out, instance->GetImageNumber());
    return true;
}

bool GV_Alarm(VLObjectBase* self, int32_t index, ScriptValue* out) {
    if (CInstance* instance = AsInstance(self)) {
        // The element goes through Variable_ClampElement with the last alarm as its bound.
        // SV_Alarm uses the same call and bound, so one script index means the same alarm for
        // reading and writing.
        SetReal(out, instance->GetAlarm(Variable_ClampElement(index, INSTANCE_ALARM_COUNT - 1)));
    }
    return true;
}

bool SV_Alarm(VLObjectBase* self, int32_t index, const ScriptValue* value) {
    if (CInstance* instance = AsInstance(self)) {
        // The two conversions differ: the script index is limited to the alarm range, while the
        // value is only rounded to an integer and passed on.
        instance->SetAlarm(Variable_ClampElement(index, INSTANCE_ALARM_COUNT - 1), Variable_RoundedInt(value));
    }
    return true;
}

bool GV_ImageBlend(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = AsInstance(self)) SetReal(out, instance->imageBlend);
    return true;
}

bool SV_ImageBlend(VLObjectBase* self, int32_t, const ScriptValue* value) {
    // The rounded number is signed and is reinterpreted as 32 unsigned bits, so -1 is passed on as
    // 4294967295.
    if (CInstance* instance = AsInstance(self)) instance->SetImageBlend(static_cast<uint32_t>(Variable_RoundedInt(value)));
    return true;
}

// Placeholder of the variables whose owners have not landed: reads give undefined.
bool GV_Undefined(VLObjectBase*, int32_t, ScriptValue* out) {
    out->kind = VALUE_UNDEFINED;
    out->flags = 0;
    out->v64 = 0;
    return true;
}

}  // namespace

// Ties each name to its getter and setter, where a null setter makes the variable read-only. The
// 40 single calls, the 45 names in the loop and the final layer row make 86 variables, matching
// ids 0 to 85. A name added or dropped here changes that total.
void Variable_RegisterInstanceBuiltins() {
    Variable_AddBuiltin("x", GV_Float<&CInstance::x>, SV_X);
    Variable_AddBuiltin("y", GV_Float<&CInstance::y>, SV_Y);
    Variable_AddBuiltin("xprevious", GV_Float<&CInstance::xprevious>, SV_Float<&CInstance::xprevious>);
    Variable_AddBuiltin("yprevious", GV_Float<&CInstance::yprevious>, SV_Float<&CInstance::yprevious>);
    Variable_AddBuiltin("xstart", GV_Float<&CInstance::xstart>, SV_Float<&CInstance::xstart>);
    Variable_AddBuiltin("ystart", GV_Float<&CInstance::ystart>, SV_Float<&CInstance::ystart>);
    // The motion variables read their fields directly but write through operations. hspeed and
    // vspeed describe the same motion as speed and direction, so storing one field alone would
    // leave the pairs disagreeing.
    Variable_AddBuiltin("hspeed", GV_Float<&CInstance::hspeed>, SV_Through<&CInstance::SetHspeed>);
    Variable_AddBuiltin("vspeed", GV_Float<&CInstance::vspeed>, SV_Through<&CInstance::SetVspeed>);
    Variable_AddBuiltin("direction", GV_Float<&CInstance::direction>, SV_Through<&CInstance::SetDirection>);
    Variable_AddBuiltin("speed", GV_Float<&CInstance::speed>, SV_Through<&CInstance::SetSpeed>);
    Variable_AddBuiltin("friction", GV_Float<&CInstance::friction>, SV_Float<&CInstance::friction>);
    Variable_AddBuiltin("gravity", GV_Float<&CInstance::gravity>, SV_Float<&CInstance::gravity>);
    Variable_AddBuiltin("gravity_direction", GV_Float<&CInstance::gravityDirection>, SV_Float<&CInstance::gravityDirection>);
    // Scripts can see this bit but not change it, unlike the other three flag variables, which
    // have setters.
    Variable_AddBuiltin("in_collision_tree", GV_FlagBit<INSTANCE_IN_COLLISION_TREE>, nullptr);
    Variable_AddBuiltin("object_index", GV_Int<&CInstance::objectIndex>, nullptr);
    Variable_AddBuiltin("id", GV_Int<&CInstance::id>, nullptr);
    Variable_AddBuiltin("alarm", GV_Alarm, SV_Alarm);
    Variable_AddBuiltin("solid", GV_FlagBit<INSTANCE_SOLID>, SV_FlagBit<INSTANCE_SOLID>);
    Variable_AddBuiltin("visible", GV_FlagBit<INSTANCE_VISIBLE>, SV_FlagBit<INSTANCE_VISIBLE>);
    Variable_AddBuiltin("persistent", GV_FlagBit<INSTANCE_PERSISTENT>, SV_FlagBit<INSTANCE_PERSISTENT>);
    Variable_AddBuiltin("depth", GV_Float<&CInstance::depth>, SV_Through<&CInstance::SetDepth>);
    // The box edges are read from stored integer fields and have no setters. Scripts influence
    // them only through the state they are derived from.
    Variable_AddBuiltin("bbox_left", GV_Int<&CInstance::bboxLeft>, nullptr);
    Variable_AddBuiltin("bbox_right", GV_Int<&CInstance::bboxRight>, nullptr);
    Variable_AddBuiltin("bbox_top", GV_Int<&CInstance::bboxTop>, nullptr);
    Variable_AddBuiltin("bbox_bottom", GV_Int<&CInstance::bboxBottom>, nullptr);
    Variable_AddBuiltin("sprite_index", GV_Int<&CInstance::spriteIndex>, SV_ThroughInt<&CInstance::SetSpriteIndex>);
    Variable_AddBuiltin("image_index", GV_ImageIndex, SV_Float<&CInstance::imageIndex>);
    Variable_AddBuiltin("image_single", GV_Undefined, nullptr);
    Variable_AddBuiltin("image_number", GV_ImageNumber, nullptr);
    Variable_AddBuiltin("sprite_width", GV_Undefined, nullptr);
    Variable_AddBuiltin("sprite_height", GV_Undefined, nullptr);
    Variable_AddBuiltin("sprite_xoffset", GV_Undefined, nullptr);
    Variable_AddBuiltin("sprite_yoffset", GV_Undefined, nullptr);
    Variable_AddBuiltin("image_xscale", GV_Float<&CInstance::imageXScale>, SV_Through<&CInstance::SetImageXScale>);
    Variable_AddBuiltin("image_yscale", GV_Float<&CInstance::imageYScale>, SV_Through<&CInstance::SetImageYScale>);
    Variable_AddBuiltin("image_angle", GV_Float<&CInstance::imageAngle>, SV_Through<&CInstance::SetImageAngle>);
    Variable_AddBuiltin("image_alpha", GV_Float<&CInstance::imageAlpha>, SV_Through<&CInstance::SetImageAlpha>);
    Variable_AddBuiltin("image_blend", GV_ImageBlend, SV_ImageBlend);
    Variable_AddBuiltin("image_speed", GV_Float<&CInstance::imageSpeed>, SV_Float<&CInstance::imageSpeed>);
    Variable_AddBuiltin("mask_index", GV_Int<&CInstance::maskIndex>, SV_ThroughInt<&CInstance::SetMaskIndex>);
    for (const char* name : {"path_index", "path_position", "path_positionprevious", "path_speed", "path_scale",
                             "path_orientation", "path_endaction", "timeline_index", "timeline_position",
                             "timeline_speed", "timeline_running", "timeline_loop", "async_load", "event_data",
                             "phy_rotation", "phy_position_x", "phy_position_y", "phy_angular_velocity",
                             "phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_angular_damping", "phy_linear_damping", "phy_bullet", "phy_fixed_rotation",
                             "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed",
                             "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
                             "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y",
                             "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled"}) {
        // The defaults are set before the call, so a name that the path module leaves alone stays
        // undefined and read-only. Both variables are declared inside the loop, so accessors found
        // for one name cannot carry over to the next.
        BuiltinGetter getter = GV_Undefined;
        BuiltinSetter setter = nullptr;
        InstancePath_VariableAccessors(name, &getter, &setter);
        Variable_AddBuiltin(name, getter, setter);
    }
    // The one variable here that uses SV_Int: the layer id is stored as a plain number, with no
    // further operation on the instance.
    Variable_AddBuiltin("layer", GV_Int<&CInstance::layerId>, SV_Int<&CInstance::layerId>);
}
