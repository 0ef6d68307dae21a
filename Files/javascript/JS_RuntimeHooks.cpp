// The runtime hooks (declared in RuntimeHooks.h) stand here, beside the object model, because
// their object entries default to its functions.
#include "Files/Code/RuntimeHooks.h"

#include "Files/Base/Console.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Runtime.h"

namespace {

void NoObjects(GCVisit, void*) {}
void ConsoleMessage(const char* text) { ReleaseConsole->Output("%s\n", text ? text : ""); }
void NoBytecode(CCode*, VLObjectBase*, VLObjectBase*, ScriptValue*, int) {}
void NoCode(CCode*, VLObjectBase*, VLObjectBase*, ScriptValue*, VLObjectBase*, int32_t, const ScriptValue*) {}
bool NoHandler() { return false; }

// The object entries are the object model's own; tests may replace them.
constexpr RuntimeHooks kDefaults = {
    .findDispose = JS_FindDispose,
    .callFunction = JS_CallWithNoArguments,
    .createAccessor = JS_CreateAccessor,
    .isGlobalBuiltIn = Variable_IsGlobalBuiltIn,
    .callGetter = JS_CallGetterOf,
    .callSetter = JS_CallSetterIn,
    .callMethod = JS_CallMethod,
    .visitDataStructureObjects = NoObjects,
    .visitRoomHelperInstances = NoObjects,
    .initJsonObject = nullptr,
    .messageBox = ConsoleMessage,
    .executeBytecode = NoBytecode,
    .executeCode = NoCode,
    .findExceptionHandler = NoHandler,
    .visitRoomInstances = Instance_VisitRoomInstances,
};

}  // namespace

RuntimeHooks g_RuntimeHooks = kDefaults;

void RuntimeHooks_Reset() { g_RuntimeHooks = kDefaults; }
