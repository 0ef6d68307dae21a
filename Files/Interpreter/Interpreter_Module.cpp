#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Files/Interpreter/Interpreter_Module.h"

namespace {

void Install(const StartOptions&) {
    // The interpreter runs code units that carry bytecode; breakpoints start cleared.
    VM_Install();
}

const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.interpreterFrame),
    AREA_HOOK(g_RuntimeHooks.executeBytecode),
    AREA_HOOK(g_RuntimeHooks.executeCode),
    AREA_HOOK(g_RuntimeHooks.findExceptionHandler),
    AREA_HOOK(g_RunningCodeName),
    AREA_HOOK(g_VMHandlers.callBuiltin),
    AREA_HOOK(g_VMHandlers.callScript),
    AREA_HOOK(g_VMHandlers.popLocalFast),
    AREA_HOOK(g_VMHandlers.convIntToValue),
};

}  // namespace

void Interpreter_Reset() {
    VM_Reset();
    VM_ResetStrings();
}

const AreaModule Interpreter_Module = {"Interpreter", {}, Install, Interpreter_Reset, kHooks};
