// Value conversions and the object model's number conversion.
#include "Files/Code/ValueConvert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/StringParse.h"

namespace {
const char* TextOf(const ScriptValue& v) { return v.str ? v.str->text : nullptr; }
// Tells a string without a record or text, which converts to 0 or false with no error, from an
// empty text, which still goes to the reader.
bool HasText(const ScriptValue& v) { return v.str && v.str->text; }
}  // namespace

double ScriptValue_ToReal(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return value.real;
        case VALUE_STRING: {
            if (!HasText(value)) return 0.0;
            double d;
            if (!String_ToReal(TextOf(value), &d))
                Error_Fatal("unable to convert string \"%s\" to number", TextOf(value));
            return d;
        }
        case VALUE_ARRAY: Error_Fatal("REAL argument is array"); return 0.0;
        // Goes through a signed 32-bit integer, so only the low half of the address counts:
        // 0x100000005 gives 5.
        case VALUE_PTR: return static_cast<int32_t>(reinterpret_cast<intptr_t>(value.ptr));
        case VALUE_UNDEFINED: Error_Fatal("REAL argument is undefined"); return 0.0;
        case VALUE_INT32: return value.v32;
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        case VALUE_INT64: return static_cast<double>(value.v64);
        case VALUE_UNSET: Error_Fatal("REAL argument is unset"); return 0.0;
        // Objects and the null kind, among others, end here, and the message carries the kind
        // number without marker bits.
        default: Error_Fatal("REAL argument incorrect type %d", value.Kind()); return 0.0;
    }
}

bool ScriptValue_ToBool(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        // The limit is strict: 0.5 is false and 0.51 is true, and so negatives and NaN are false.
        case VALUE_BOOL: return value.real > 0.5;
        case VALUE_STRING: {
            if (!HasText(value)) return false;
            bool b;
            if (!String_ToBool(TextOf(value), &b))
                Error_Fatal("unable to convert string \"%s\" to bool", TextOf(value));
            return b;
        }
        case VALUE_ARRAY: Error_Fatal("bool argument is array"); return false;
        case VALUE_PTR: Error_Fatal("bool argument is ptr"); return false;
        // Undefined is plain false here, whereas the number conversions report it as an error.
        case VALUE_UNDEFINED: return false;
        // Negative integers are false too, in step with the test for reals.
        case VALUE_INT32: return value.v32 > 0;
        case VALUE_INT64: return value.v64 > 0;
        case VALUE_UNSET: Error_Fatal("bool argument is unset"); return false;
        default: Error_Fatal("bool argument incorrect type %d", value.Kind()); return false;
    }
}

int32_t ScriptValue_ToInt32(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        // Truncates toward zero, so -2.9 gives -2, and NaN gives 0.
        case VALUE_BOOL: return Real_TruncToInt32(value.real);
        case VALUE_STRING: {
            if (!HasText(value)) return 0;
            int32_t i;
            if (!String_ToInt32(TextOf(value), &i))
                Error_Fatal("unable to convert string \"%s\" to integer", TextOf(value));
            return i;
        }
        case VALUE_ARRAY: Error_Fatal("I32 argument is array"); return 0;
        case VALUE_PTR: return static_cast<int32_t>(reinterpret_cast<intptr_t>(value.ptr));
        case VALUE_UNDEFINED: Error_Fatal("I32 argument is undefined"); return 0;
        case VALUE_INT32: return value.v32;
        // Keeps the low 32 bits instead of saturating: 0x100000001 gives 1.
        case VALUE_INT64: return static_cast<int32_t>(static_cast<uint32_t>(value.v64));
        case VALUE_UNSET: Error_Fatal("I32 argument is unset"); return 0;
        default: Error_Fatal("I32 argument incorrect type %d", value.Kind()); return 0;
    }
}

int64_t ScriptValue_ToInt64(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        // Saturates at the ends of the range, so 1e30 gives INT64_MAX.
        case VALUE_BOOL: return Real_TruncToInt64(value.real);
        case VALUE_STRING: {
            if (!HasText(value)) return 0;
            int64_t l;
            if (!String_ToInt64(TextOf(value), &l))
                Error_Fatal("unable to convert string \"%s\" to int64", TextOf(value));
            return l;
        }
        case VALUE_ARRAY: Error_Fatal("INT64 argument is array"); return 0;
        case VALUE_PTR: return reinterpret_cast<intptr_t>(value.ptr);
        case VALUE_UNDEFINED: Error_Fatal("I64 argument is undefined"); return 0;
        case VALUE_INT32: return value.v32;
        case VALUE_INT64: return value.v64;
        case VALUE_UNSET: Error_Fatal("I64 argument is unset"); return 0;
        default: Error_Fatal("I64 argument incorrect type %d", value.Kind()); return 0;
    }
}

intptr_t ScriptValue_ToPtr(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return static_cast<intptr_t>(Real_TruncToInt64(value.real));
        case VALUE_STRING:
            if (!HasText(value)) return 0;
            // Accepts hexadecimal digits with or without 0x, so "ff" gives 255. Unlike the other
            // string conversions it reports no error: a text without leading digits gives 0.
            return static_cast<intptr_t>(std::strtoull(TextOf(value), nullptr, 16));
        case VALUE_ARRAY: Error_Fatal("PTR argument is array"); return 0;
        case VALUE_PTR: return reinterpret_cast<intptr_t>(value.ptr);
        case VALUE_UNDEFINED: Error_Fatal("PTR argument is undefined"); return 0;
        // Of the conversions here, this one alone takes an object, giving the address of its
        // record.
        case VALUE_OBJECT: return reinterpret_cast<intptr_t>(value.obj);
        case VALUE_INT32: return value.v32;
        case VALUE_INT64: return static_cast<intptr_t>(value.v64);
        case VALUE_UNSET: Error_Fatal("PTR argument is unset"); return 0;
        default: Error_Fatal("PTR argument incorrect type %d", value.Kind()); return 0;
    }
}

const char* ScriptValue_KindName(const ScriptValue& value) {
    // Indexed by kind number, so the order must follow the kind values; kind 12, for example, is
    // "null".
    static const char* const names[] = {"number",    "string",   "array", "ptr",  "vec3",
                                        "undefined", "object",   "int32", "vec4", "vec44",
                                        "int64",     "accessor", "null",  "bool", "iterator"};
    uint32_t kind = value.Kind();
    // Checked before the table, which would call a script function "object"; the null test keeps
    // an object without a record away from the check.
    if (kind == VALUE_OBJECT && value.obj && JS_IsScriptFunction(value.obj)) return "method";
    // The bound keeps kinds past the last name, such as unset, from reading beyond the table.
    return kind < sizeof names / sizeof names[0] ? names[kind] : "unknown";
}

// ---- the NaN that the object model gives for texts that are no number ----------------------

double JS_NaN() {
    // The exact bits matter, since the NAN constant normally has a different payload; memcpy moves
    // them into the double without a numeric conversion.
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
