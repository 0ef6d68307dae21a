// The built-in registry's record of the current built-in, and the kinds of objects. The collector's
// write barrier and the context stack live in GarbageCollector.cpp.
#include "Files/Code/CodeSeams.h"

#include <cstring>

#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

namespace {
const char* s_currentBuiltinName = "";
}  // namespace

const char* Builtin_CurrentName() { return s_currentBuiltinName; }
void Builtin_SetCurrentName(const char* name) { s_currentBuiltinName = name ? name : ""; }

bool JS_IsScriptFunction(VLObjectBase* object) { return object && object->objectKind == OBJECT_KIND_SCRIPTREF; }

uint32_t* JS_ObjectVisitStamp(VLObjectBase* object) { return object ? &object->visitStamp : nullptr; }
