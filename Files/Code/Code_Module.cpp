#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/Code_Module.h"

namespace {

void Install(const StartOptions&) {
    // The interpreter runs code units that carry bytecode; breakpoints start cleared.
    VM_Install();
}

const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.interpreterFrame),
    AREA_HOOK(g_RuntimeHooks.findDispose),
    AREA_HOOK(g_RuntimeHooks.callFunction),
    AREA_HOOK(g_RuntimeHooks.createAccessor),
    AREA_HOOK(g_RuntimeHooks.isGlobalBuiltIn),
    AREA_HOOK(g_RuntimeHooks.callGetter),
    AREA_HOOK(g_RuntimeHooks.callSetter),
    AREA_HOOK(g_RuntimeHooks.callMethod),
    AREA_HOOK(g_RuntimeHooks.visitRoomHelperInstances),
    AREA_HOOK(g_RuntimeHooks.messageBox),
    AREA_HOOK(g_RuntimeHooks.executeBytecode),
    AREA_HOOK(g_RuntimeHooks.executeCode),
    AREA_HOOK(g_RuntimeHooks.findExceptionHandler),
    AREA_HOOK(g_RuntimeHooks.visitRoomInstances),
    AREA_HOOK(g_RunningCodeName),
    AREA_HOOK(g_VMHandlers.callBuiltin),
    AREA_HOOK(g_VMHandlers.callScript),
    AREA_HOOK(g_VMHandlers.popLocalFast),
    AREA_HOOK(g_VMHandlers.convIntToValue),
};

}  // namespace

const AreaModule Code_Module = {"Code", {}, Install, Code_Reset, kHooks, &Code_Constants};
