// Stand-ins for services of the collector, the context stack, the built-in registry and the script
// object model. The collector and the context stack replace the first two; the registry keeps the
// current built-in; the object model replaces the rest.
#include "Files/Code/CodeSeams.h"

#include <cstring>

#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

void GC_WriteBarrier(VLObjectBase*, VLObjectBase*) {}

VLObjectBase* ContextStack_Top() { return nullptr; }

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
