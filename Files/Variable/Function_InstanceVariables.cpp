// The per-instance group of built-in variables (ids 0 to 85). Their getters read and their setters
// write the self instance. Writes of state with derived parts (position, motion, image transform,
// sprite, mask, depth, alarms) go through the instance's own operations; plain fields are stored as
// converted; the path and timeline variables are the path module's, `layer` the room's (its layers
// answer it) and the phy_ variables the physics group's (Variable_PhysicsGroup.cpp). Every getter
// gives a real.

#include <cmath>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Base/FrameState.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Function_VariableGroups.h"

namespace {

template <float CInstance::*Field>
bool GV_Float(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) VariableOut_Real(out, instance->*Field);
    return true;
}

template <float CInstance::*Field>
bool SV_Float(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) instance->*Field = Variable_FloatField(value);
    return true;
}

template <int32_t CInstance::*Field>
bool GV_Int(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) VariableOut_Real(out, instance->*Field);
    return true;
}

template <uint32_t Bit>
bool GV_FlagBit(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        VariableOut_Real(out, (instance->instanceFlags & Bit) ? 1.0 : 0.0);
    }
    return true;
}

// visible and persistent: any rounded value other than 0 sets the bit (so -1 does too).
template <uint32_t Bit>
bool SV_FlagBit(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        if (Variable_RoundedSingle(value) != 0)
            instance->instanceFlags |= Bit;
        else
            instance->instanceFlags &= ~Bit;
    }
    return true;
}

bool SV_Solid(VLObjectBase* self, int32_t, const ScriptValue* value) {
    CInstance* instance = Variable_AsInstance(self);
    if (!instance) return true;
    if (Variable_RoundedSingle(value) != 0) {
        instance->instanceFlags |= INSTANCE_SOLID;
        instance->MarkMoved();
        return true;
    }
    instance->instanceFlags &= ~INSTANCE_SOLID;
    // An object whose instances take part in collision queries keeps them in the tree.
    bool kept = instance->object && (instance->object->flags & (OBJECT_HAS_COLLISIONS | OBJECT_QUERIED));
    if (!kept) g_InstanceHooks.collisionTreeRemove(instance);
    return true;
}

bool SV_Depth(VLObjectBase* self, int32_t, const ScriptValue* value) {
    CInstance* instance = Variable_AsInstance(self);
    float depth = Variable_FloatField(value);
    if (instance && depth != instance->depth) instance->SetDepth(depth);
    return true;
}

template <int32_t CInstance::*Field>
bool GV_BBox(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, true);
        VariableOut_Real(out, instance->*Field);
    }
    return true;
}

// Setters that go through the instance's own operations, which keep the derived state (speed and
// direction, the plain-draw flag, the bounding box) consistent.
template <void (CInstance::*Operation)(float)>
bool SV_Through(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) (instance->*Operation)(Variable_FloatField(value));
    return true;
}

template <void (CInstance::*Operation)(int32_t)>
bool SV_ThroughInt(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) (instance->*Operation)(Variable_RoundedInt(value));
    return true;
}

bool SV_X(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) instance->SetPosition(Variable_FloatField(value), instance->y);
    return true;
}

bool SV_Y(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) instance->SetPosition(instance->x, Variable_FloatField(value));
    return true;
}

bool GV_ImageIndex(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) VariableOut_Real(out, instance->GetImageIndex());
    return true;
}

bool GV_ImageNumber(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) VariableOut_Real(out, instance->GetImageNumber());
    return true;
}

bool GV_Alarm(VLObjectBase* self, int32_t index, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        VariableOut_Real(out, instance->GetAlarm(Variable_ClampElement(index, INSTANCE_ALARM_COUNT - 1)));
    }
    return true;
}

// Alarms count whole frames: the value is floored in single precision (2.7 gives 2, -0.5 gives -1).
bool SV_Alarm(VLObjectBase* self, int32_t index, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        float floored = std::floor(static_cast<float>(Variable_RealOf(value)));
        int32_t count =
            std::isfinite(floored) && std::fabs(floored) < 2147483520.0f ? static_cast<int32_t>(floored) : 0;
        instance->SetAlarm(Variable_ClampElement(index, INSTANCE_ALARM_COUNT - 1), count);
    }
    return true;
}

bool GV_ImageBlend(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) VariableOut_Real(out, instance->imageBlend);
    return true;
}

bool SV_ImageBlend(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) instance->SetImageBlend(VLGetUint32(value, 0));
    return true;
}

bool SV_SpriteIndex(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) instance->SetSpriteIndex(ScriptValue_ToInt32(*value));
    return true;
}

bool SV_MaskIndex(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) instance->SetMaskIndex(Variable_RoundedSingle(value));
    return true;
}

// image_single: -1 while the image animates, else the image index.
bool GV_ImageSingle(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        VariableOut_Real(out, instance->imageSpeed != 0 ? -1.0 : instance->imageIndex);
    }
    return true;
}

bool SV_ImageSingle(VLObjectBase* self, int32_t, const ScriptValue* value) {
    CInstance* instance = Variable_AsInstance(self);
    if (!instance) return true;
    float single = Variable_FloatField(value);
    if (single < 0) {
        instance->imageSpeed = 1;
    } else {
        instance->imageSpeed = 0;
        instance->imageIndex = single;
    }
    return true;
}

// The sprite's size and origin scaled by the instance's scale; 0 without a sprite.
template <int Which>
bool GV_SpriteMeasure(VLObjectBase* self, int32_t, ScriptValue* out) {
    CInstance* instance = Variable_AsInstance(self);
    if (!instance) return true;
    CSprite* sprite = Sprite_Data(instance->spriteIndex);
    float value = 0;
    if (sprite) {
        switch (Which) {
            case 0: value = static_cast<float>(sprite->width) * instance->imageXScale; break;
            case 1: value = static_cast<float>(sprite->height) * instance->imageYScale; break;
            case 2: value = static_cast<float>(sprite->xOrigin) * instance->imageXScale; break;
            default: value = static_cast<float>(sprite->yOrigin) * instance->imageYScale; break;
        }
    }
    VariableOut_Real(out, value);
    return true;
}

// Variables of the group that do not depend on the instance.
// The result map of the asynchronous event that runs, -1 outside one.
bool GV_AsyncLoad(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, Async_CurrentMap());
    return true;
}
// The map of the event that runs with one (the skeleton animation event), -1 outside one.
bool GV_EventData(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_EventDataMap);
    return true;
}
bool GV_DisplayAA(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_D3DDisplay.multisampleMask);
    return true;
}
bool GV_DeltaTime(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, static_cast<double>(g_FrameClock.bodyDelta));
    return true;
}
bool GV_WebGL(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, 1);
    return true;
}

}  // namespace

namespace {

// The group's own rows; the path and timeline variables are the path module's, the phy_ ones the
// physics group's. async_load, event_data, display_aa, delta_time and webgl_enabled are read-only.
const BuiltinVariableRow kRows[] = {
    {"x", GV_Float<&CInstance::x>, SV_X},
    {"y", GV_Float<&CInstance::y>, SV_Y},
    {"xprevious", GV_Float<&CInstance::xprevious>, SV_Float<&CInstance::xprevious>},
    {"yprevious", GV_Float<&CInstance::yprevious>, SV_Float<&CInstance::yprevious>},
    {"xstart", GV_Float<&CInstance::xstart>, SV_Float<&CInstance::xstart>},
    {"ystart", GV_Float<&CInstance::ystart>, SV_Float<&CInstance::ystart>},
    {"hspeed", GV_Float<&CInstance::hspeed>, SV_Through<&CInstance::SetHspeed>},
    {"vspeed", GV_Float<&CInstance::vspeed>, SV_Through<&CInstance::SetVspeed>},
    {"direction", GV_Float<&CInstance::direction>, SV_Through<&CInstance::SetDirection>},
    {"speed", GV_Float<&CInstance::speed>, SV_Through<&CInstance::SetSpeed>},
    {"friction", GV_Float<&CInstance::friction>, SV_Float<&CInstance::friction>},
    {"gravity", GV_Float<&CInstance::gravity>, SV_Float<&CInstance::gravity>},
    {"gravity_direction", GV_Float<&CInstance::gravityDirection>, SV_Float<&CInstance::gravityDirection>},
    {"in_collision_tree", GV_FlagBit<INSTANCE_IN_COLLISION_TREE>, nullptr},
    {"object_index", GV_Int<&CInstance::objectIndex>, nullptr},
    {"id", GV_Int<&CInstance::id>, nullptr},
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GV_FlagBit<INSTANCE_SOLID>, SV_Solid},
    {"visible", GV_FlagBit<INSTANCE_VISIBLE>, SV_FlagBit<INSTANCE_VISIBLE>},
    {"persistent", GV_FlagBit<INSTANCE_PERSISTENT>, SV_FlagBit<INSTANCE_PERSISTENT>},
    {"depth", GV_Float<&CInstance::depth>, SV_Depth},
    {"bbox_left", GV_BBox<&CInstance::bboxLeft>, nullptr},
    {"bbox_right", GV_BBox<&CInstance::bboxRight>, nullptr},
    {"bbox_top", GV_BBox<&CInstance::bboxTop>, nullptr},
    {"bbox_bottom", GV_BBox<&CInstance::bboxBottom>, nullptr},
    {"sprite_index", GV_Int<&CInstance::spriteIndex>, SV_SpriteIndex},
    {"image_index", GV_ImageIndex, SV_Float<&CInstance::imageIndex>},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GV_SpriteMeasure<0>, nullptr},
    {"sprite_height", GV_SpriteMeasure<1>, nullptr},
    {"sprite_xoffset", GV_SpriteMeasure<2>, nullptr},
    {"sprite_yoffset", GV_SpriteMeasure<3>, nullptr},
    {"image_xscale", GV_Float<&CInstance::imageXScale>, SV_Through<&CInstance::SetImageXScale>},
    {"image_yscale", GV_Float<&CInstance::imageYScale>, SV_Through<&CInstance::SetImageYScale>},
    {"image_angle", GV_Float<&CInstance::imageAngle>, SV_Through<&CInstance::SetImageAngle>},
    {"image_alpha", GV_Float<&CInstance::imageAlpha>, SV_Through<&CInstance::SetImageAlpha>},
    {"image_blend", GV_ImageBlend, SV_ImageBlend},
    {"image_speed", GV_Float<&CInstance::imageSpeed>, SV_Float<&CInstance::imageSpeed>},
    {"mask_index", GV_Int<&CInstance::maskIndex>, SV_MaskIndex},
    {"async_load", GV_AsyncLoad, nullptr},
    {"event_data", GV_EventData, nullptr},
    {"display_aa", GV_DisplayAA, nullptr},
    {"delta_time", GV_DeltaTime, nullptr},
    {"webgl_enabled", GV_WebGL, nullptr},
};

}  // namespace

extern const BuiltinVariableTable Variable_InstanceVariables = kRows;
