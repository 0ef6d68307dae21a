/*
 * Describes the interpreter to the program as an area module: one record joins its install
 * function, its reset function and the list of hook variables that belong to it.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Interpreter/VM_Dispatch.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Platform/StartUpValue.h"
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
};

}  // namespace

void Interpreter_Reset() {
    // The handler table goes back to its start-up value, then the execution state and the strings
    // are reset.
    RESTORE_START_UP(g_VMHandlers);
    VM_Reset();
    VM_ResetStrings();
}

const AreaModule Interpreter_Module = {"Interpreter", {}, Install, Interpreter_Reset, kHooks};
