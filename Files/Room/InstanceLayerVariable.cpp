// An instance's `layer` variable: reading it gives the layer the instance stands on in the current
// room, writing it moves the instance there (Room_Layers.cpp).

#include "Files/Room/InstanceLayerVariable.h"

#include "Files/Code/ValueConvert.h"
#include "Files/Object/Instance.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Variable/Variable_Accessors.h"

namespace {

bool GetLayer(VLObjectBase* self, int32_t, ScriptValue* out) {
    if (CInstance* instance = Variable_AsInstance(self))
        VariableOut_Real(out, Layer_InstanceLayerOf(Room_Current(), instance));
    return true;
}

bool SetLayer(VLObjectBase* self, int32_t, const ScriptValue* value) {
    if (CInstance* instance = Variable_AsInstance(self))
        Layer_SetInstanceLayer(Room_Current(), instance, Real_TruncToInt32(ScriptValue_ToReal(*value)));
    return true;
}

const BuiltinVariableRow kAccessors[] = {
    {"layer", GetLayer, SetLayer},
};

}  // namespace

extern const BuiltinVariableTable Room_InstanceLayerVariables = kAccessors;
