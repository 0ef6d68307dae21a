#include "Files/Object/CodeRun.h"

#include "Files/Base/ProfileMarkers.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Object/Instance.h"

bool Code_Execute(VLObjectBase* self, VLObjectBase* other, CCode* code, ScriptValue* result, int32_t callFlags) {
    if (!g_CompiledExecution || !code) return true;
    g_ExecutionError = false;
    ProfileScope marker(kProfileCode, static_cast<uint32_t>(code->index));
    if (code->kind == 1 || code->kind == 2) {
        if (code->compiled) {
            // Self and other are instances, or the global object, whose record is an instance's
            // (Instance_CreateGlobalObject); compiled holds code records only, never a script's.
            CompiledFunction_AsCode(code->compiled)(static_cast<CInstance*>(self), static_cast<CInstance*>(other));
            return true;
        }
        // The code chunk is read after the chunks that make code units: bytecode is found on first use.
        if (!code->vmBuffer && g_CodeBytecodeSource) g_CodeBytecodeSource(code);
        if (code->bytecode && code->bytecodeSize > 0) {
            g_RuntimeHooks.executeBytecode(code, self, other, result, callFlags);
        }
        return true;
    }
    if (code->kind == CODE_KIND_CONSTANT && result) {
        *result = code->constant;
        if (result->Kind() == VALUE_ARRAY && result->arr && !result->arr->owner) result->arr->owner = &code->constant;
    }
    return true;
}

bool Code_ExecuteChecked(VLObjectBase* self, VLObjectBase* other, CCode* code, ScriptValue* result, int32_t callFlags) {
    return Code_Execute(self, other, code, result, callFlags);
}

bool Code_ExecuteOrError(VLObjectBase* self, VLObjectBase* other, CCode* code, ScriptValue* result, int32_t callFlags) {
    return Code_Execute(self, other, code, result, callFlags);
}
