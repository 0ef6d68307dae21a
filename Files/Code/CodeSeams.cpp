// The built-in registry's record of the current built-in. The collector's write barrier and the
// context stack live in GarbageCollector.cpp, the object model's services in Files/javascript.
#include "Files/Code/CodeSeams.h"

#include <cstring>

#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

namespace {
const char* s_currentBuiltinName = "";
}  // namespace

const char* Builtin_CurrentName() { return s_currentBuiltinName; }
void Builtin_SetCurrentName(const char* name) { s_currentBuiltinName = name ? name : ""; }
