/*
 * Ties a constant table of eight runtime hook slots and JavaScript_Reset into one module record,
 * so that code holding the record reaches both through it without naming the functions behind the
 * hooks.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/javascript/JavaScript_Module.h"

namespace {

// Registered as the runtime hooks' defaults when the program starts (JS_Runtime.cpp).
const HookSlot kHooks[] = {
    AREA_HOOK(g_RuntimeHooks.findDispose),        AREA_HOOK(g_RuntimeHooks.callFunction),
    AREA_HOOK(g_RuntimeHooks.createAccessor),     AREA_HOOK(g_RuntimeHooks.callGetter),
    AREA_HOOK(g_RuntimeHooks.callSetter),         AREA_HOOK(g_RuntimeHooks.callMethod),
    AREA_HOOK(g_RuntimeHooks.objectToStringText), AREA_HOOK(g_RuntimeHooks.toNumber),
};

}  // namespace

const AreaModule JavaScript_Module = {"JavaScript", {}, nullptr, JavaScript_Reset, kHooks};
