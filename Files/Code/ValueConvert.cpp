// Value conversions and the object model's number conversion.
#include "Files/Code/ValueConvert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/StringParse.h"

int64_t Real_TruncToInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775808.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

int32_t Real_TruncToInt32(double value) {
    return static_cast<int32_t>(static_cast<uint32_t>(Real_TruncToInt64(value)));
}

namespace {
const char* TextOf(const ScriptValue& v) { return v.str ? v.str->text : nullptr; }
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
        case VALUE_PTR: return static_cast<int32_t>(reinterpret_cast<intptr_t>(value.ptr));
        case VALUE_UNDEFINED: Error_Fatal("REAL argument is undefined"); return 0.0;
        case VALUE_INT32: return value.v32;
        case VALUE_INT64: return static_cast<double>(value.v64);
        case VALUE_UNSET: Error_Fatal("REAL argument is unset"); return 0.0;
        default: Error_Fatal("REAL argument incorrect type %d", value.Kind()); return 0.0;
    }
}

bool ScriptValue_ToBool(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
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
        case VALUE_UNDEFINED: return false;
        case VALUE_INT32: return value.v32 > 0;
        case VALUE_INT64: return value.v64 > 0;
        case VALUE_UNSET: Error_Fatal("bool argument is unset"); return false;
        default: Error_Fatal("bool argument incorrect type %d", value.Kind()); return false;
    }
}

int32_t ScriptValue_ToInt32(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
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
        case VALUE_INT64: return static_cast<int32_t>(static_cast<uint32_t>(value.v64));
        case VALUE_UNSET: Error_Fatal("I32 argument is unset"); return 0;
        default: Error_Fatal("I32 argument incorrect type %d", value.Kind()); return 0;
    }
}

int64_t ScriptValue_ToInt64(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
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
            return static_cast<intptr_t>(std::strtoull(TextOf(value), nullptr, 16));
        case VALUE_ARRAY: Error_Fatal("PTR argument is array"); return 0;
        case VALUE_PTR: return reinterpret_cast<intptr_t>(value.ptr);
        case VALUE_UNDEFINED: Error_Fatal("PTR argument is undefined"); return 0;
        case VALUE_OBJECT: return reinterpret_cast<intptr_t>(value.obj);
        case VALUE_INT32: return value.v32;
        case VALUE_INT64: return static_cast<intptr_t>(value.v64);
        case VALUE_UNSET: Error_Fatal("PTR argument is unset"); return 0;
        default: Error_Fatal("PTR argument incorrect type %d", value.Kind()); return 0;
    }
}

const char* ScriptValue_KindName(const ScriptValue& value) {
    static const char* const names[] = {"number",    "string",   "array", "ptr",  "vec3",
                                        "undefined", "object",   "int32", "vec4", "vec44",
                                        "int64",     "accessor", "null",  "bool", "iterator"};
    uint32_t kind = value.Kind();
    if (kind == VALUE_OBJECT && value.obj && JS_IsScriptFunction(value.obj)) return "method";
    return kind < sizeof names / sizeof names[0] ? names[kind] : "unknown";
}

// ---- the object model's ToNumber ------------------------------------------------------------

double JS_NaN() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether [s, end) is a whole decimal literal: sign, digits with an optional point, exponent.
bool IsDecimalLiteral(const char* s, const char* end) {
    if (s < end && (*s == '+' || *s == '-')) ++s;
    int digits = 0;
    while (s < end && IsDigit(*s)) ++s, ++digits;
    if (s < end && *s == '.') {
        ++s;
        while (s < end && IsDigit(*s)) ++s, ++digits;
    }
    if (digits == 0) return false;
    if (s < end && (*s == 'e' || *s == 'E')) {
        ++s;
        if (s < end && (*s == '+' || *s == '-')) ++s;
        int exponent = 0;
        while (s < end && IsDigit(*s)) ++s, ++exponent;
        if (exponent == 0) return false;
    }
    return s == end;
}

double TextToNumber(const char* text) {
    const char* s = text;
    const char* end = text + std::strlen(text);
    while (s < end && IsSpace(*s)) ++s;
    while (end > s && IsSpace(end[-1])) --end;
    if (s == end) return 0.0;
    const std::string body(s, end);
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        double value = 0.0;
        for (size_t i = 2; i < body.size(); ++i) {
            int digit = HexDigit(body[i]);
            if (digit < 0) return JS_NaN();
            value = value * 16.0 + digit;
        }
        return value;
    }
    if (body == "Infinity" || body == "+Infinity") return INFINITY;
    if (body == "-Infinity") return -INFINITY;
    if (!IsDecimalLiteral(body.data(), body.data() + body.size())) return JS_NaN();
    return std::strtod(body.c_str(), nullptr);
}
}  // namespace

int F_JS_ToNumber(ScriptValue* out, const ScriptValue* value) {
    double number = JS_NaN();
    int failed = 0;
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: number = value->real; break;
        case VALUE_INT32: number = value->v32; break;
        case VALUE_INT64: number = static_cast<double>(value->v64); break;
        case VALUE_STRING: number = HasText(*value) ? TextToNumber(TextOf(*value)) : 0.0; break;
        case VALUE_UNDEFINED: break;
        case VALUE_NULL: number = 0.0; break;
        case VALUE_OBJECT: {
            ScriptValue primitive;
            if (F_JS_ToPrimitive(&primitive, value, 1) != 0 || primitive.Kind() == VALUE_OBJECT) {
                failed = 1;
            } else {
                ScriptValue converted;
                failed = F_JS_ToNumber(&converted, &primitive);
                number = converted.real;
            }
            ScriptValue_Free(&primitive);
            break;
        }
        default: failed = 1; break;
    }
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_REAL;
    out->real = number;
    return failed;
}
