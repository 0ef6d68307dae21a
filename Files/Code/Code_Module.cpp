#include "Files/Base/AreaModule.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/Code_Module.h"

namespace {

const HookSlot kHooks[] = {
    AREA_HOOK(g_RuntimeHooks.findDispose),    AREA_HOOK(g_RuntimeHooks.callFunction),
    AREA_HOOK(g_RuntimeHooks.createAccessor), AREA_HOOK(g_RuntimeHooks.isGlobalBuiltIn),
    AREA_HOOK(g_RuntimeHooks.callGetter),     AREA_HOOK(g_RuntimeHooks.callSetter),
    AREA_HOOK(g_RuntimeHooks.callMethod),     AREA_HOOK(g_RuntimeHooks.visitRoomHelperInstances),
    AREA_HOOK(g_RuntimeHooks.messageBox),
};

}  // namespace

const AreaModule Code_Module = {"Code", {}, nullptr, Code_Reset, kHooks, &Code_Constants};
