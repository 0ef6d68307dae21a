#pragma once
// For tests of the object collector: a collector that runs on the calling thread over a global
// object of four slots, objects to feed it, and a check of whether one is still alive.

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Variable/Variable_Globals.h"

namespace collector_testing {

inline void StartCollector() {
    GC_SetEnabled(true);
    GC_SetThreaded(false);
    Variable_InitNameTables(4, 4, 0);
    g_GlobalObject = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    g_GlobalCount = 4;
    GC_SetGlobalObject(g_GlobalObject);
}

// Frees every object and puts the collector and the runtime hooks back as they were.
inline void StopCollector() {
    GC_FreeAll();
    GC_Reset();
    VLObjectBase_DeleteRecycled();
    g_GlobalObject = nullptr;
    GC_SetEnabled(false);
    GC_SetThreaded(true);
    RuntimeHooks_Reset();
}

inline VLObjectBase* Make() { return VLObjectBase_Alloc(2, VALUE_UNSET, false); }

inline bool Alive(VLObjectBase* object) { return object->tableIndex >= 0; }

// A script value that refers to the object.
inline ScriptValue ObjectValue(VLObjectBase* object) {
    ScriptValue value;
    value.kind = VALUE_OBJECT;
    value.obj = object;
    return value;
}

}  // namespace collector_testing
