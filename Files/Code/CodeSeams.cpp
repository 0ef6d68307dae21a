// Stand-ins for services of the built-in registry and the script object model: the registry keeps
// the current built-in; the object model replaces the rest. The collector's write barrier and the
// context stack live in GarbageCollector.cpp.
#include "Files/Code/CodeSeams.h"

#include <cstring>

#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

namespace {
const char* s_currentBuiltinName = "";
}  // namespace

const char* Builtin_CurrentName() { return s_currentBuiltinName; }
void Builtin_SetCurrentName(const char* name) { s_currentBuiltinName = name ? name : ""; }

bool JS_IsScriptFunction(VLObjectBase*) { return false; }

// Without the object model every object is a plain object, whose standard "toString" gives this.
char* JS_ObjectToStringText(VLObjectBase*) { return String_Duplicate("[object Object]"); }

uint32_t* JS_ObjectVisitStamp(VLObjectBase*) { return nullptr; }

int F_JS_ToPrimitive(ScriptValue*, const ScriptValue*, int) { return 1; }
