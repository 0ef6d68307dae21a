#pragma once
// What compiled game code calls in the runner: built-ins by index and a few object helpers. Scripts
// by index (Script_Main.h), variables of other targets (Variable_BuiltIn.h), the debug frame chain
// (DebugStack.h) and the string makers (ScriptValue.h) complete the interface.

#include <cstdint>

#include "Files/Code/Code_Function.h"

class CInstance;
class VLObjectBase;
class CScriptRef;
struct ScriptValue;

// The built-in being called (the argument fetchers name it in their messages); the last one set
// outside calls.
extern const BuiltinFunction* g_CurrentBuiltin;

// Calls built-in number index with shallow copies of the arguments; the result is released and
// made undefined first, and belongs to the caller afterwards.
ScriptValue* Function_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                                  ScriptValue** args);

// An object with slotCount variable slots and the class name "Locals".
VLObjectBase* VM_CreateLocals(int32_t slotCount);
// Makes the value an object value holding a new plain object (the old content is not released).
VLObjectBase* ScriptValue_NewObject(ScriptValue* value);
CScriptRef* ScriptValue_NewScriptRef(ScriptValue* value);

// The default slot count of plain objects.
constexpr int32_t OBJECT_DEFAULT_SLOTS = 8;

// debug_get_callstack.
extern const BuiltinTable CompiledInterface_Builtins;
