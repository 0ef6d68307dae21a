/*
 * Connects script variable names to an instance's path and timeline data through a table of getter
 * and setter templates, instantiated per field or flag bit. An accessor first turns its target
 * into a CInstance and, if that gives null, touches nothing and still returns true. The numeric
 * values live in the record behind instance->path, which reading never creates. The two timeline
 * switches are bits of instanceFlags instead and work without a record.
 */
#include "Files/Path/InstancePath_Variables.h"

#include <cstring>

#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Path/Path_Follow.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// A field of the record read as a real, with the value an instance without a record reads.
template <typename T, T InstancePath::*Field, int Missing>
bool GV_Record(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        VariableOut_Real(out, instance->path ? static_cast<double>(instance->path->*Field) : Missing);
    }
    return true;
}

template <void (*Store)(CInstance*, float)>
bool SV_Float(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) Store(instance, Variable_FloatField(value));
    return true;
}

// The value is rounded before it is stored: 2.6 becomes 3 and 2.4 becomes 2.
template <void (*Store)(CInstance*, int32_t)>
bool SV_Int(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) Store(instance, Variable_RoundedSingle(value));
    return true;
}

// Goes through Instance_PathRecord and not instance->path, which is null until a record has been
// made. The value is stored as given, with no clamping.
template <float InstancePath::*Field>
void StoreField(CInstance* instance, float value) {
    Instance_PathRecord(instance)->*Field = value;
}

template <uint32_t Bit>
bool GV_Flag(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        out->kind = VALUE_BOOL;
        out->flags = 0;
        out->real = (instance->instanceFlags & Bit) ? 1.0 : 0.0;
    }
    return true;
}

template <uint32_t Bit>
bool SV_Flag(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self)) {
        // Variable_Flag decides what counts as true: 0.5 clears the bit and 1 sets it. The other
        // bits keep their values in both branches.
        if (Variable_Flag(value))
            instance->instanceFlags |= Bit;
        else
            instance->instanceFlags &= ~Bit;
    }
    return true;
}

// The last template argument of GV_Record is not the value of a fresh record: timeline_speed reads
// -1 before a record exists and 1 once one is made.
const BuiltinVariableRow kAccessors[] = {
    {"path_index", GV_Record<int32_t, &InstancePath::pathIndex, -1>, nullptr},
    {"path_position", GV_Record<float, &InstancePath::position, 0>, SV_Float<Instance_SetPathPosition>},
    {"path_positionprevious", GV_Record<float, &InstancePath::positionPrevious, 0>,
     SV_Float<Instance_SetPathPositionPrevious>},
    {"path_speed", GV_Record<float, &InstancePath::speed, 0>, SV_Float<Instance_SetPathSpeed>},
    {"path_scale", GV_Record<float, &InstancePath::scale, 0>, SV_Float<Instance_SetPathScale>},
    {"path_orientation", GV_Record<float, &InstancePath::orientation, 0>, SV_Float<Instance_SetPathOrientation>},
    {"path_endaction", GV_Record<int32_t, &InstancePath::endAction, 0>, SV_Int<Instance_SetPathEndAction>},
    {"timeline_index", GV_Record<int32_t, &InstancePath::timelineIndex, -1>, SV_Int<Instance_SetTimelineIndex>},
    {"timeline_position", GV_Record<float, &InstancePath::timelinePosition, -1>,
     SV_Float<StoreField<&InstancePath::timelinePosition>>},
    {"timeline_speed", GV_Record<float, &InstancePath::timelineSpeed, -1>,
     SV_Float<StoreField<&InstancePath::timelineSpeed>>},
    {"timeline_running", GV_Flag<INSTANCE_TIMELINE_RUNNING>, SV_Flag<INSTANCE_TIMELINE_RUNNING>},
    {"timeline_loop", GV_Flag<INSTANCE_TIMELINE_LOOPS>, SV_Flag<INSTANCE_TIMELINE_LOOPS>},
};

}  // namespace

extern const BuiltinVariableTable Path_Variables = kAccessors;
