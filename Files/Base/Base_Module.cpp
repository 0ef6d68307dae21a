#include "Files/Base/AreaModule.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Base/Base_Module.h"

namespace {

// The error report's own defaults fill these.
const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.clearInput),
};

}  // namespace

const AreaModule Base_Module = {"Base", {}, nullptr, Base_Reset, kHooks};
