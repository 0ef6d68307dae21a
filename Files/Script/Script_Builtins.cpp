// The script built-ins: script_execute, script_exists, script_get_name and script_get_text.

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"

namespace {

constexpr int kMaxScriptArguments = 15;

// The object pointer is tested before its kind is read, so an object value holding null counts as
// no method.
bool IsMethodValue(const ScriptValue& value) {
    return value.Kind() == VALUE_OBJECT && value.obj && value.obj->objectKind == OBJECT_KIND_SCRIPTREF;
}

void F_ScriptExecute(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (argc < 1) {
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    // Method values go first, because the code below reads args[0] as a script index. The method
    // gets the arguments after it uncapped and writes straight to result.
    if (GC_IsEnabled() && IsMethodValue(args[0])) {
        g_RuntimeHooks.callMethod(self, &result, &args[0], argc - 1, args + 1);
        return;
    }
    int32_t index = VLGetInt32(args, 0);
    if (!Script_Exists(index)) {
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    // Script_Run clears the values it is handed, so it gets this row instead of args. With argc 3,
    // args[1] and args[2] land in copies[0] and copies[1]; with argc 20, the 19 arguments are cut
    // to 15.
    ScriptValue copies[kMaxScriptArguments + 1];
    int32_t count = argc - 1 > kMaxScriptArguments ? kMaxScriptArguments : argc - 1;
    for (int32_t i = 0; i < count; ++i) copies[i] = args[i + 1];
    ScriptValue local = ScriptValue::Real(0);
    int32_t savedCount = g_CurrentArgumentCount;
    ScriptArgumentRow row{count, copies};
    bool savedSeen = g_ErrorSeen;
    // Cleared so that the flag, once the script returns, tells of this run alone; an error seen
    // earlier is merged back in below.
    g_ErrorSeen = false;
    Script_Run(index, self, other, count, &local, &row);
    g_CurrentArgumentCount = savedCount;
    if (g_ErrorSeen) Error_Report(g_LastError.c_str(), false);
    g_ErrorSeen = savedSeen || g_ErrorSeen;
    result = local;
    ScriptValue_Free(&local);
    for (ScriptValue& copy : copies) ScriptValue_Free(&copy);
}

void F_ScriptExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result = ScriptValue::Real(argc > 0 && Script_Exists(VLGetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_ScriptGetName(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_SetString(&result, Script_GetName(argc > 0 ? VLGetInt32(args, 0) : -1));
}

void F_ScriptGetText(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CScript* script = argc > 0 ? Script_GetByIndex(VLGetInt32(args, 0)) : nullptr;
    ScriptValue_SetString(&result, script ? script->GetText() : "");
}

}  // namespace

// The handlers test argc before touching args: with no arguments script_exists gives 0 and
// script_get_text an empty string.
constexpr BuiltinRow kScriptBuiltins[] = {
    {"script_execute", F_ScriptExecute, -1},
    {"script_exists", F_ScriptExists, 1},
    {"script_get_name", F_ScriptGetName, 1},
    {"script_get_text", F_ScriptGetText, 1},
};
const BuiltinTable Script_Builtins = kScriptBuiltins;
