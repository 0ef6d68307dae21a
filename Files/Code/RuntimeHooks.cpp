/*
 * Supplies the live hook table and the defaults it can be reset to, both starting as copies of one
 * constant table of do-nothing functions. Callers can therefore call through an entry before its
 * owner has filled it, except initJsonObject, which starts null and must be tested first.
 */
#include "Files/Code/RuntimeHooks.h"

namespace {

bool NoDispose(VLObjectBase*, ScriptValue*) { return false; }
void NoCall(VLObjectBase*, const ScriptValue*) {}
VLObjectBase* NoAccessor(BuiltinGetter, BuiltinSetter) { return nullptr; }
void NoGetter(VLObjectBase*, ScriptValue*, VLObjectBase*) {}
void NoSetter(VLObjectBase*, const ScriptValue*, ScriptValue*) {}
void NoMethod(CInstance*, ScriptValue*, const ScriptValue*, int, ScriptValue*) {}
char* NoText(VLObjectBase*) { return nullptr; }
// Returns 1, the failure code, and leaves the output value unwritten.
int NoNumber(ScriptValue*, const ScriptValue*) { return 1; }
void NoObjects(GCVisit, void*) {}
void NoBytecode(CCode*, VLObjectBase*, VLObjectBase*, ScriptValue*, int) {}
void NoCode(CCode*, VLObjectBase*, VLObjectBase*, ScriptValue*, VLObjectBase*, int32_t, const ScriptValue*) {}
bool NoHandler() { return false; }

// Constant-initialised, so an owner's registration at program start always finds it in place.
constexpr RuntimeHooks kNothing = {
    .findDispose = NoDispose,
    .callFunction = NoCall,
    .createAccessor = NoAccessor,
    .callGetter = NoGetter,
    .callSetter = NoSetter,
    .callMethod = NoMethod,
    .objectToStringText = NoText,
    .toNumber = NoNumber,
    .visitDataStructureObjects = NoObjects,
    .initJsonObject = nullptr,
    .executeBytecode = NoBytecode,
    .executeCode = NoCode,
    .findExceptionHandler = NoHandler,
    .visitRoomInstances = NoObjects,
};

RuntimeHooks g_defaults = kNothing;

}  // namespace

RuntimeHooks g_RuntimeHooks = kNothing;

RuntimeHooks& RuntimeHooks_Defaults() { return g_defaults; }

// Copies the whole table, so a hook written only to g_RuntimeHooks is lost, while one also written
// to the defaults survives.
void RuntimeHooks_Reset() { g_RuntimeHooks = g_defaults; }
