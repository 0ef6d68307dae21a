// The global object's standard properties and functions, and the built-ins object "zd" through
// which scripts reach every runner built-in function, constant and global built-in variable.
#include "Files/javascript/JS_Global.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/javascript/JS_Build.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "host/os/CNumber.h"

namespace {

void SetReal(ScriptValue& result, double number) {
    ScriptValue_Clear(&result);
    result = ScriptValue::Real(number);
}

// Only these are skipped before a number (no vertical tab).
const char* SkipSpace(const char* text) {
    while (*text == '\t' || *text == '\n' || *text == '\f' || *text == '\r' || *text == ' ') ++text;
    return text;
}

// Writes a property cell directly: a later entry of a registry replaces an earlier one of the
// same name, as lookups in that registry find the later one.
void SetEntry(VLObjectBase* object, const char* name, const ScriptValue* value) {
    ContextStackScope container(object);
    ScriptValue* cell = object->SlotByIndex(Variable_FindOrAddName(object, name));
    *cell = *value;
    cell->flags = PROP_ENUMERABLE;
}

// The text of the first argument into out. False when it could not be had: a failure raises
// TypeError with the message given, an exception is passed on.
bool FirstText(ScriptValue* out, ScriptValue* args, const char* failure) {
    const int status = F_JS_ToString(out, &args[0]);
    if (status == CONV_FAILED) JS_ThrowTypeError(failure);
    return status == CONV_DONE;
}

}  // namespace

void JS_ParseInt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) {
        SetReal(result, JS_NaN());
        return;
    }
    ScriptValue text;
    if (!FirstText(&text, args, "parseInt expects a string as the first argument")) {
        ScriptValue_Free(&text);
        return;
    }
    const char* chars = ScriptValue_GetCString(&text);
    const char* s = SkipSpace(chars ? chars : "");
    double sign = 1;
    if (*s == '-') sign = -1;
    if (*s == '-' || *s == '+') ++s;

    // A missing radix reads as 0: decimal, or hexadecimal after "0x".
    int32_t radix = 0;
    if (argc > 1) {
        ScriptValue converted = ScriptValue::Real(0);
        const int status = F_JS_ToInt32(&converted, &args[1]);
        if (status != CONV_DONE) {
            ScriptValue_Free(&text);
            return;
        }
        radix = static_cast<int32_t>(converted.real);
    }
    const bool hexPrefix = s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    double value = JS_NaN();
    if (radix == 0) {
        radix = hexPrefix ? 16 : 10;
        if (hexPrefix) s += 2;
    } else if (radix == 16 && hexPrefix) {
        s += 2;
    }
    if (radix >= 2 && radix <= 36 && JS_IsDigitOfRadix(static_cast<unsigned char>(*s), radix)) {
        uint32_t digits = 0;  // wraps modulo 2^32, as the digits are written
        for (; JS_IsDigitOfRadix(static_cast<unsigned char>(*s), radix); ++s)
            digits = digits * static_cast<uint32_t>(radix) +
                     static_cast<uint32_t>(JS_DigitValue(static_cast<unsigned char>(*s), radix));
        value = sign * static_cast<double>(static_cast<int32_t>(digits));
    }
    ScriptValue_Free(&text);
    SetReal(result, value);
}

void JS_ParseFloat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) {
        SetReal(result, JS_NaN());
        return;
    }
    ScriptValue text;
    if (!FirstText(&text, args, "parseFloat expects a string as the first argument")) {
        ScriptValue_Free(&text);
        return;
    }
    const char* chars = ScriptValue_GetCString(&text);
    const char* s = SkipSpace(chars ? chars : "");
    char* end = nullptr;
    double value = HostOs_ParseDecimal(s, &end);
    if (!end || end == s) {
        value = JS_NaN();
    } else if (std::isinf(value)) {
        // Infinity written out stands; a number too large for a double is NaN.
        const char* at = s;
        while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
        if (*at == '+' || *at == '-') ++at;
        if (*at != 'i' && *at != 'I') value = JS_NaN();
    }
    ScriptValue_Free(&text);
    SetReal(result, value);
}

void JS_Unimplemented(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

void JS_InitGlobal() {
    VLObjectBase* global = g_GlobalObject;
    if (!global) return;
    ContextStackScope keepGlobal(global);
    const ScriptValue undefined, nan = ScriptValue::Real(JS_NaN()), infinity = ScriptValue::Real(INFINITY);
    JS_DefineValue(global, "undefined", &undefined, 0);
    JS_DefineValue(global, "NaN", &nan, 0);
    JS_DefineValue(global, "Infinity", &infinity, 0);
    const struct {
        const char* name;
        TRoutine entry;
    } functions[] = {
        {"isNaN", JS_IsNaN},
        {"isFinite", JS_IsFinite},
        {"parseInt", JS_ParseInt},
        {"parseFloat", JS_ParseFloat},
        {"decodeURI", JS_Unimplemented},
        {"decodeURIComponent", JS_Unimplemented},
        {"encodeURI", JS_Unimplemented},
        {"encodeURIComponent", JS_Unimplemented},
    };
    for (const auto& function : functions) JS_DefineNativeMethod(global, function.name, function.entry, 0);
    // Object.prototype as it stands: the next step builds it.
    global->prototype = g_JSPrototypes.object;
    GC_WriteBarrier(global, global->prototype);
    JS_SetOrdinary(global, "Object");

    ScriptValue builtinsValue;
    VLObjectBase* builtins = JS_MakePlainObject(&builtinsValue);
    ContextStackScope keepBuiltins(builtins);
    for (int32_t i = 0; i < Function_Count(); ++i) {
        const BuiltinFunction* record = Function_Record(i);
        if (!record || !record->function || !record->name[0]) continue;
        const ScriptValue function = JS_ObjectValue(JS_NewNativeFunction(record->function, record->argumentCount));
        SetEntry(builtins, record->name, &function);
    }
    for (int32_t i = 0; i < Constant_Count(); ++i) {
        const char* name = Constant_Name(i);
        if (!name || std::strcmp(name, "global") == 0) continue;
        SetEntry(builtins, name, Constant_Value(i));
    }
    for (int32_t id = 0; id < Variable_BuiltinCount(); ++id) {
        const BuiltinVariable& entry = Variable_BuiltinEntry(id);
        if (!entry.name || !Variable_IsGlobalBuiltIn(entry.name)) continue;
        const ScriptValue accessor = JS_ObjectValue(JS_CreateAccessor(entry.getter, entry.setter));
        SetEntry(builtins, entry.name, &accessor);
    }
    JS_DefineValue(global, "zd", &builtinsValue, PROP_ENUMERABLE);
    const ScriptValue globalValue = JS_ObjectValue(global);
    JS_DefineValue(global, "global", &globalValue, PROP_ENUMERABLE);

    // Global names the global object lacks are found among the built-ins.
    global->backLink = builtins;
    builtins->backLink = nullptr;
    GC_WriteBarrier(global, builtins);
}
