#include "Files/Code/RuntimeHooks.h"

#include "Files/Base/Console.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

bool NoDispose(VLObjectBase*, ScriptValue*) { return false; }
void NoCall(VLObjectBase*, const ScriptValue*) {}
VLObjectBase* NoAccessor(BuiltinGetter, BuiltinSetter) { return nullptr; }
// Until the object model brings its own table: the names registered by the global group.
bool RegisteredAsGlobal(const char* name) { return Variable_FindBuiltin(name) >= Variable_InstanceBuiltinCount; }
void NoGetter(VLObjectBase*, ScriptValue*, VLObjectBase*) {}
void NoSetter(VLObjectBase*, const ScriptValue*, ScriptValue*) {}
void NoMethod(CInstance*, ScriptValue*, const ScriptValue*, int, ScriptValue*) {}
void NoObjects(GCVisit, void*) {}
void ConsoleMessage(const char* text) { ReleaseConsole->Output("%s\n", text ? text : ""); }
void NoBytecode(CCode*, VLObjectBase*, VLObjectBase*, ScriptValue*, int) {}

constexpr RuntimeHooks kDefaults = {
    NoDispose, NoCall,    NoAccessor, RegisteredAsGlobal, NoGetter,   NoSetter,
    NoMethod,  NoObjects, NoObjects,  ConsoleMessage,     NoBytecode,
};

}  // namespace

RuntimeHooks g_RuntimeHooks = kDefaults;

void RuntimeHooks_Reset() { g_RuntimeHooks = kDefaults; }
