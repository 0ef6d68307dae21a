// The compiled-code link, built-in table, variable names, collector, object table, runtime hooks
// and execution flags of a fresh program.
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScratchText.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Code/Code_Module.h"

void Code_Reset() {
    // First, while the hooks the objects were made under are still installed. A collector thread left
    // running would also hang the child of a death test at exit, in the destructor of the
    // condition variable the thread waits on.
    GC_ResetToStartUp();
    GameLink_Reset();
    // The global object the name binding made went with the object table.
    RESTORE_START_UP(g_GlobalObject);
    Function_SetExtensionCaller(nullptr);
    RuntimeHooks_Reset();
    ScratchText_Reset();
    RESTORE_START_UP(g_RuntimeChecks);
    RESTORE_START_UP(g_CompiledExecution);
    RESTORE_START_UP(g_ExecutionError);
    RESTORE_START_UP(g_CurrentBuiltin);
    RESTORE_START_UP(g_DebugStackHead);
    RESTORE_START_UP(g_ArrayIndexError);
    RESTORE_START_UP(g_DisposeCallsEnabled);
    RESTORE_START_UP(g_ObjectAllocationProbe);
    RESTORE_START_UP(g_CodeBytecodeSource);
    RESTORE_START_UP(g_CodeNameSource);
    Function_ResetExtensionSeams();
    Function_ResetTable();
    // No variable names known: a name a case entered would otherwise take the slot it had there,
    // where the next case finds a local of its own.
    Variable_InitNameTables(0, 0, 0);
}
