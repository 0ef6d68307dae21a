/*
 * Describes the data structure area to the program in one record: its install step, which runs
 * Ds_Init, its reset, its constant rows and the two runtime hooks that Ds_Init fills.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DataStructures_Module.h"

namespace {

void Install(const StartOptions&) { Ds_Init(); }

const HookSlot kHooks[] = {
    AREA_HOOK(g_RuntimeHooks.visitDataStructureObjects),
    AREA_HOOK(g_RuntimeHooks.initJsonObject),
};

}  // namespace

const AreaModule DataStructures_Module = {"DataStructures",     {},     Install,
                                          DataStructures_Reset, kHooks, &DataStructures_Constants};
