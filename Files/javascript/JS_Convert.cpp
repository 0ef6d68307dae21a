// Value conversions between the runner's value kinds and the object model's primitive types.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Support/Support_UTF8.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_NumberText.h"
#include "Files/javascript/JS_Object.h"
#include "host/os/CNumber.h"

// Constructors that F_JS_ToObject and JS_WrapPrimitive pass to Wrap for numbers, strings and
// booleans. A null entry does not crash: Wrap reports CONV_FAILED for it.
JSWrapperConstructors g_JSWrappers;

namespace {

// Both ends belong to the range, so a single code point has first equal to last. JS_IsWhiteSpace
// searches the table below by halving, so its ranges must stay in ascending order and must not
// overlap.
struct CodeRange {
    uint32_t first, last;
};
// Code points above U+00A0 of the general categories Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co.
constexpr CodeRange kWhiteSpaceAboveA0[] = {
    {0xAD, 0xAD},       {0x600, 0x605},       {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},
    {0x890, 0x891},     {0x8E2, 0x8E2},       {0x903, 0x903},     {0x93B, 0x93B},     {0x93E, 0x940},
    {0x949, 0x94C},     {0x94E, 0x94F},       {0x982, 0x983},     {0x9BE, 0x9C0},     {0x9C7, 0x9C8},
    {0x9CB, 0x9CC},     {0x9D7, 0x9D7},       {0xA03, 0xA03},     {0xA3E, 0xA40},     {0xA83, 0xA83},
    {0xABE, 0xAC0},     {0xAC9, 0xAC9},       {0xACB, 0xACC},     {0xB02, 0xB03},     {0xB3E, 0xB3E},
    {0xB40, 0xB40},     {0xB47, 0xB48},       {0xB4B, 0xB4C},     {0xB57, 0xB57},     {0xBBE, 0xBBF},
    {0xBC1, 0xBC2},     {0xBC6, 0xBC8},       {0xBCA, 0xBCC},     {0xBD7, 0xBD7},     {0xC01, 0xC03},
    {0xC41, 0xC44},     {0xC82, 0xC83},       {0xCBE, 0xCBE},     {0xCC0, 0xCC4},     {0xCC7, 0xCC8},
    {0xCCA, 0xCCB},     {0xCD5, 0xCD6},       {0xD02, 0xD03},     {0xD3E, 0xD40},     {0xD46, 0xD48},
    {0xD4A, 0xD4C},     {0xD57, 0xD57},       {0xD82, 0xD83},     {0xDCF, 0xDD1},     {0xDD8, 0xDDF},
    {0xDF2, 0xDF3},     {0xF3E, 0xF3F},       {0xF7F, 0xF7F},     {0x102B, 0x102C},   {0x1031, 0x1031},
    {0x1038, 0x1038},   {0x103B, 0x103C},     {0x1056, 0x1057},   {0x1062, 0x1064},   {0x1067, 0x106D},
    {0x1083, 0x1084},   {0x1087, 0x108C},     {0x108F, 0x108F},   {0x109A, 0x109C},   {0x1680, 0x1680},
    {0x1715, 0x1715},   {0x1734, 0x1734},     {0x17B6, 0x17B6},   {0x17BE, 0x17C5},   {0x17C7, 0x17C8},
    {0x180E, 0x180E},   {0x1923, 0x1926},     {0x1929, 0x192B},   {0x1930, 0x1931},   {0x1933, 0x1938},
    {0x1A19, 0x1A1A},   {0x1A55, 0x1A55},     {0x1A57, 0x1A57},   {0x1A61, 0x1A61},   {0x1A63, 0x1A64},
    {0x1A6D, 0x1A72},   {0x1B04, 0x1B04},     {0x1B35, 0x1B35},   {0x1B3B, 0x1B3B},   {0x1B3D, 0x1B41},
    {0x1B43, 0x1B44},   {0x1B82, 0x1B82},     {0x1BA1, 0x1BA1},   {0x1BA6, 0x1BA7},   {0x1BAA, 0x1BAA},
    {0x1BE7, 0x1BE7},   {0x1BEA, 0x1BEC},     {0x1BEE, 0x1BEE},   {0x1BF2, 0x1BF3},   {0x1C24, 0x1C2B},
    {0x1C34, 0x1C35},   {0x1CE1, 0x1CE1},     {0x1CF7, 0x1CF7},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x2064},   {0x2066, 0x206F},     {0x3000, 0x3000},   {0x302E, 0x302F},   {0xA823, 0xA824},
    {0xA827, 0xA827},   {0xA880, 0xA881},     {0xA8B4, 0xA8C3},   {0xA952, 0xA953},   {0xA983, 0xA983},
    {0xA9B4, 0xA9B5},   {0xA9BA, 0xA9BB},     {0xA9BE, 0xA9C0},   {0xAA2F, 0xAA30},   {0xAA33, 0xAA34},
    {0xAA4D, 0xAA4D},   {0xAA7B, 0xAA7B},     {0xAA7D, 0xAA7D},   {0xAAEB, 0xAAEB},   {0xAAEE, 0xAAEF},
    {0xAAF5, 0xAAF5},   {0xABE3, 0xABE4},     {0xABE6, 0xABE7},   {0xABE9, 0xABEA},   {0xABEC, 0xABEC},
    {0xD800, 0xF8FF},   {0xFEFF, 0xFEFF},     {0xFFF9, 0xFFFB},   {0x11000, 0x11000}, {0x11002, 0x11002},
    {0x11082, 0x11082}, {0x110B0, 0x110B2},   {0x110B7, 0x110B8}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x1112C, 0x1112C}, {0x11145, 0x11146},   {0x11182, 0x11182}, {0x111B3, 0x111B5}, {0x111BF, 0x111C0},
    {0x111CE, 0x111CE}, {0x1122C, 0x1122E},   {0x11232, 0x11233}, {0x11235, 0x11235}, {0x112E0, 0x112E2},
    {0x11302, 0x11303}, {0x1133E, 0x1133F},   {0x11341, 0x11344}, {0x11347, 0x11348}, {0x1134B, 0x1134D},
    {0x11357, 0x11357}, {0x11362, 0x11363},   {0x11435, 0x11437}, {0x11440, 0x11441}, {0x11445, 0x11445},
    {0x114B0, 0x114B2}, {0x114B9, 0x114B9},   {0x114BB, 0x114BE}, {0x114C1, 0x114C1}, {0x115AF, 0x115B1},
    {0x115B8, 0x115BB}, {0x115BE, 0x115BE},   {0x11630, 0x11632}, {0x1163B, 0x1163C}, {0x1163E, 0x1163E},
    {0x116AC, 0x116AC}, {0x116AE, 0x116AF},   {0x116B6, 0x116B6}, {0x11720, 0x11721}, {0x11726, 0x11726},
    {0x1182C, 0x1182E}, {0x11838, 0x11838},   {0x11930, 0x11935}, {0x11937, 0x11938}, {0x1193D, 0x1193D},
    {0x11940, 0x11940}, {0x11942, 0x11942},   {0x119D1, 0x119D3}, {0x119DC, 0x119DF}, {0x119E4, 0x119E4},
    {0x11A39, 0x11A39}, {0x11A57, 0x11A58},   {0x11A97, 0x11A97}, {0x11C2F, 0x11C2F}, {0x11C3E, 0x11C3E},
    {0x11CA9, 0x11CA9}, {0x11CB1, 0x11CB1},   {0x11CB4, 0x11CB4}, {0x11D8A, 0x11D8E}, {0x11D93, 0x11D94},
    {0x11D96, 0x11D96}, {0x11EF5, 0x11EF6},   {0x13430, 0x13438}, {0x16F51, 0x16F87}, {0x16FF0, 0x16FF1},
    {0x1BCA0, 0x1BCA3}, {0x1D165, 0x1D166},   {0x1D16D, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD},
};

// The number arrives by value, so a caller may read it out of result itself: it is taken before
// the clear.
void SetReal(ScriptValue* result, double number) {
    ScriptValue_Clear(result);
    result->kind = VALUE_REAL;
    result->real = number;
}

// Meant for the kinds IsNumberKind accepts; other kinds would fall to the default and have their
// real field read. An int64 beyond 2^53 can lose its low digits in the double.
double NumericValue(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_INT32: return value->v32;
        case VALUE_INT64: return static_cast<double>(value->v64);
        default: return value->real;
    }
}

bool IsNumberKind(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

// The longest decimal literal at text (sign, digits with an optional point, exponent); its end.
const char* DecimalPrefixEnd(const char* text) {
    const char* s = text;
    if (*s == '+' || *s == '-') ++s;
    int digits = 0;
    while (*s >= '0' && *s <= '9') ++s, ++digits;
    // Digits on both sides of the point go into one count, so "5." and ".5" are literals, while
    // "." has none and comes back as text itself, the sign for no number.
    if (*s == '.') {
        ++s;
        while (*s >= '0' && *s <= '9') ++s, ++digits;
    }
    if (digits == 0) return text;
    if (*s == 'e' || *s == 'E') {
        // The exponent is tried on a second pointer and taken over only when a digit follows. For
        // "1e" the literal ends after the 1, and the leftover "e" makes JS_TextToNumber answer
        // NaN.
        const char* e = s + 1;
        if (*e == '+' || *e == '-') ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9') ++e;
            s = e;
        }
    }
    return s;
}

// Skips white space; returns where the first other character starts.
const char* SkipWhiteSpace(const char* text) {
    for (;;) {
        // Decoding moves a copy, so the character that ends the run is still unread in text. The
        // test for 0 stops at the terminator and keeps the loop inside the string.
        const char* at = text;
        uint32_t c = UTF8_DecodeChar(&at);
        if (c == 0 || !JS_IsWhiteSpace(c)) return text;
        text = at;
    }
}

// The text must not belong to result, because result is cleared before the text is read.
void SetText(ScriptValue* result, const char* text) {
    ScriptValue_Clear(result);
    ScriptValue_InitString(result, text);
}

// Calls a wrapper constructor with one argument.
int Wrap(TRoutine constructor, ScriptValue* result, const ScriptValue* value, int argc) {
    if (!constructor) return CONV_FAILED;
    // The argument is a copy and the product is built in made, so result may be the same object as
    // value: it is cleared after the constructor has finished.
    ScriptValue argument = *value;
    ScriptValue made;
    constructor(made, nullptr, nullptr, argc, &argument);
    ScriptValue_Free(&argument);
    ScriptValue_Clear(result);
    *result = std::move(made);
    // A script exception shows up in the unwinding state and not in made, so it is asked for after
    // the call. By then result already holds whatever the constructor left.
    return JS_Unwinding() ? CONV_EXCEPTION : CONV_DONE;
}

}  // namespace

bool JS_IsWhiteSpace(uint32_t c) {
    // Up to U+00A0 this line alone decides, and the table is not consulted. Control characters
    // such as 0x85 therefore do not count, although the table takes in control characters above
    // that point.
    if (c <= 0xA0) return (c >= 9 && c <= 13) || c == 32 || c == 0xA0;
    if (c == 0x2028) return true;
    // Finds the first range that starts after c, so the range before it is the one candidate. For
    // 0x3000 that is {0x3000, 0x3000}, a hit; for 0x300 it is {0xAD, 0xAD}, whose end is too low.
    // When no range starts at or before c, there is no candidate to look at.
    auto after = std::upper_bound(std::begin(kWhiteSpaceAboveA0), std::end(kWhiteSpaceAboveA0), c,
                                  [](uint32_t point, const CodeRange& range) { return point < range.first; });
    return after != std::begin(kWhiteSpaceAboveA0) && c <= (after - 1)->last;
}

// Letters of either case continue after 9, which serves radixes up to 36. In radix 16 'f' gives
// 15, while 'g' would be 16 and is turned down with -1.
int JS_DigitValue(uint32_t c, int radix) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = static_cast<int>(c - '0');
    else if (c >= 'a' && c <= 'z')
        value = static_cast<int>(c - 'a') + 10;
    else if (c >= 'A' && c <= 'Z')
        value = static_cast<int>(c - 'A') + 10;
    return value >= 0 && value < radix ? value : -1;
}

bool JS_IsDigitOfRadix(uint32_t c, int radix) { return JS_DigitValue(c, radix) >= 0; }

bool Math_IsNotFinite(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Infinities and NaN share an exponent field with all eleven bits set, so one comparison
    // covers both.
    return ((bits >> 52) & 0x7FF) == 0x7FF;
}

// Reads the whole text as one number: white space may surround it, but other leftover characters
// make it NaN. Null, empty and blank texts are 0. Each branch sets number and end, and the last
// line checks what follows end.
double JS_TextToNumber(const char* text) {
    if (!text) return 0.0;
    const char* s = SkipWhiteSpace(text);
    if (*s == '\0') return 0.0;
    double number;
    const char* end;
    // Hexadecimal takes no sign. "-0x1A" goes to the decimal branch instead, where the literal
    // ends after "-0" and the remaining "x1A" yields NaN.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        end = s + 2;
        // Without this check "0x" would pass as 0, since the loop below accepts zero digits.
        if (!JS_IsDigitOfRadix(static_cast<unsigned char>(*end), 16)) return JS_NaN();
        number = 0.0;
        // Exact while the value fits; beyond 2^53 each step rounds as the digits come.
        while (JS_IsDigitOfRadix(static_cast<unsigned char>(*end), 16)) {
            number = number * 16.0 + JS_DigitValue(static_cast<unsigned char>(*end), 16);
            ++end;
        }
    } else if (std::strncmp(s, "Infinity", 8) == 0) {
        number = INFINITY;
        end = s + 8;
    } else if (std::strncmp(s, "+Infinity", 9) == 0) {
        number = INFINITY;
        end = s + 9;
    } else if (std::strncmp(s, "-Infinity", 9) == 0) {
        number = -INFINITY;
        end = s + 9;
    } else if ((*s >= '0' && *s <= '9') || *s == '.' || *s == '+' || *s == '-') {
        const char* literalEnd = DecimalPrefixEnd(s);
        // Stops texts such as "-inf" or "+" before the host parser sees them, so spellings that
        // parser may know beyond the decimal grammar are not let in.
        if (literalEnd == s) return JS_NaN();
        char* parsedEnd = nullptr;
        number = HostOs_ParseDecimal(s, &parsedEnd);
        // The parser's end counts only inside the literal measured above; if it read further or
        // reported nothing, the measured end is used. If it stopped early, the unread characters
        // fail the final check.
        end = parsedEnd && parsedEnd <= literalEnd && parsedEnd > s ? parsedEnd : literalEnd;
    } else {
        return JS_NaN();
    }
    return *SkipWhiteSpace(end) == '\0' ? number : JS_NaN();
}

// An unset value counts as primitive here, so JS_Object_DefaultValue has to exclude it with a
// separate test.
bool JS_IsPrimitive(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_UNSET: return true;
        default: return false;
    }
}

// Zero means the kinds belong together and 1 that they differ. Numbers and booleans form one
// class, so int32 with bool gives 0 and real with string gives 1. Unset is tested first because it
// differs even from itself.
int JS_SameKindClass(uint32_t a, uint32_t b) {
    if (a == VALUE_UNSET || b == VALUE_UNSET) return 1;
    if (a == b) return 0;
    auto numeric = [](uint32_t k) { return IsNumberKind(k) || k == VALUE_BOOL; };
    return numeric(a) && numeric(b) ? 0 : 1;
}

const char* JS_TypeName(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: return "number";
        case VALUE_STRING: return "string";
        case VALUE_UNDEFINED:
        case VALUE_UNSET: return "undefined";
        // The pointer is checked before its objectKind is read; an object value with a null
        // pointer reports "object", as null does.
        case VALUE_OBJECT: return value->obj && value->obj->objectKind == OBJECT_KIND_SCRIPTREF ? "function" : "object";
        case VALUE_NULL: return "object";
        case VALUE_BOOL: return "boolean";
        default: return "[[unknown]]";
    }
}

// The hint is itself a value kind and matters only for objects, where it picks the method tried
// first. A primitive is copied unchanged.
int F_JS_ToPrimitive(ScriptValue* result, const ScriptValue* value, int hint) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
            // Clearing first would destroy the source when both pointers name the same value, so
            // that case leaves it alone.
            if (result != value) {
                ScriptValue_Clear(result);
                *result = *value;
            }
            return CONV_DONE;
        case VALUE_OBJECT:
            if (!value->obj) {
                ScriptValue_Clear(result);
                *result = ScriptValue::Null();
                return CONV_DONE;
            }
            return JS_Object_DefaultValue(value->obj, result, hint);
        default:
            Error_Fatal("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(value->Kind()));
            return CONV_FAILED;
    }
}

// Asks the object's own valueOf and toString for a primitive and takes the first one offered. The
// result is written only on success; CONV_FAILED means neither method gave a primitive,
// CONV_EXCEPTION that a lookup or call threw.
int JS_Object_DefaultValue(VLObjectBase* object, ScriptValue* result, int hint) {
    bool stringFirst = hint == VALUE_STRING;
    // A hint that is neither string nor number leaves the choice to the object: className "Date"
    // tries toString first, others valueOf.
    if (hint != VALUE_REAL && hint != VALUE_STRING && hint != VALUE_INT32 && hint != VALUE_INT64)
        stringFirst = object->className && std::strcmp(object->className, "Date") == 0;
    const char* order[2] = {"valueOf", "toString"};
    if (stringFirst) std::swap(order[0], order[1]);
    // The lookups and calls below can run script code, so the object is held on the context stack
    // until the function returns.
    ContextStackScope keep(object);
    for (const char* name : order) {
        ScriptValue method;
        if (JS_Get(object, &method, name) == CONV_EXCEPTION) {
            ScriptValue_Free(&method);
            return CONV_EXCEPTION;
        }
        // A missing or uncallable method is no error; the loop goes on to the other name. Both
        // tests must pass before method.obj is cast to CScriptRef.
        if (!JS_IsCallable(&method) || !JS_IsFunctionObject(&method)) {
            ScriptValue_Free(&method);
            continue;
        }
        ScriptValue called;
        int status = JS_CallFunction(object, &called, static_cast<CScriptRef*>(method.obj), 0, nullptr);
        ScriptValue_Free(&method);
        if (status == 2) {
            ScriptValue_Free(&called);
            return CONV_EXCEPTION;
        }
        // When a method returns an object, its answer is dropped and the next name is tried.
        if (JS_IsPrimitive(&called) && called.Kind() != VALUE_UNSET) {
            ScriptValue_Clear(result);
            *result = std::move(called);
            return CONV_DONE;
        }
        ScriptValue_Free(&called);
    }
    return CONV_FAILED;
}

// Kinds without a case return CONV_DONE and leave result as it was, so callers here put a fallback
// into it beforehand: 0 in the integer conversions, NaN in JS_IsNaN and JS_IsFinite.
int F_JS_ToNumber(ScriptValue* result, const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: SetReal(result, value->real); return CONV_DONE;
        case VALUE_INT32:
        case VALUE_INT64: SetReal(result, NumericValue(value)); return CONV_DONE;
        case VALUE_NULL: SetReal(result, 0.0); return CONV_DONE;
        case VALUE_UNDEFINED: SetReal(result, JS_NaN()); return CONV_DONE;
        case VALUE_STRING: SetReal(result, JS_TextToNumber(ScriptValue_GetCString(value))); return CONV_DONE;
        case VALUE_OBJECT: {
            ScriptValue primitive;
            int status = F_JS_ToPrimitive(&primitive, value, VALUE_REAL);
            // The inner value is no longer an object, so this recursion goes one level deep.
            if (status == CONV_DONE) status = F_JS_ToNumber(result, &primitive);
            ScriptValue_Free(&primitive);
            return status;
        }
        default: return CONV_DONE;
    }
}

// Drops the fraction toward zero and keeps the sign, even on zero: -1.5 gives -1 and -0.5 gives
// -0. Infinities pass through. NaN and a failed conversion both give 0, so the caller cannot tell
// a failure from the return value.
double F_JS_ToInteger(const ScriptValue* value) {
    ScriptValue number = ScriptValue::Real(0.0);
    if (F_JS_ToNumber(&number, value) != CONV_DONE) return 0.0;
    const double x = number.real;
    if (std::isnan(x)) return 0.0;
    if (std::isinf(x) || x == 0.0) return x;
    return std::copysign(std::floor(std::fabs(x)), x);
}

namespace {
// The low 32 bits of the number truncated toward zero (0 for NaN, infinities and 2^63 and above).
uint32_t Low32(double x) {
    if (std::isnan(x) || std::isinf(x) || x == 0.0) return 0;
    const double whole = std::trunc(x);
    // Converting a double outside the int64_t range is undefined behaviour, so this check has to
    // come before the cast.
    if (std::fabs(whole) >= 9223372036854775808.0) return 0;
    // Passing through int64_t keeps the two's complement bits of negative numbers: -1 becomes
    // 4294967295. 4294967301.7 is cut to 2^32 + 5 and leaves 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(whole)));
}
}  // namespace

int F_JS_ToInt32(ScriptValue* result, const ScriptValue* value) {
    ScriptValue number = ScriptValue::Real(0.0);
    int status = F_JS_ToNumber(&number, value);
    if (status != CONV_DONE) return status;
    // Reads the same 32 bits as F_JS_ToUint32 but as a signed number, so 2147483648 comes out as
    // -2147483648. The result is still stored as a real.
    SetReal(result, static_cast<double>(static_cast<int32_t>(Low32(number.real))));
    return CONV_DONE;
}

int F_JS_ToUint32(ScriptValue* result, const ScriptValue* value) {
    ScriptValue number = ScriptValue::Real(0.0);
    int status = F_JS_ToNumber(&number, value);
    if (status != CONV_DONE) return status;
    SetReal(result, static_cast<double>(Low32(number.real)));
    return CONV_DONE;
}

int F_JS_ToString(ScriptValue* result, const ScriptValue* value) {
    const uint32_t kind = value->Kind();
    if (IsNumberKind(kind)) {
        const double x = NumericValue(value);
        if (std::isnan(x)) {
            SetText(result, "NaN");
        } else if (std::isinf(x)) {
            SetText(result, x > 0 ? "Infinity" : "-Infinity");
        } else if (x == 0.0) {
            SetText(result, "0");
        } else {
            char buffer[256];
            Dtoa_FormatShortest(buffer, &x, 0, sizeof buffer);
            SetText(result, buffer);
        }
        return CONV_DONE;
    }
    switch (kind) {
        case VALUE_STRING:
            if (result != value) {
                ScriptValue_Clear(result);
                *result = *value;
            }
            return CONV_DONE;
        case VALUE_UNDEFINED: SetText(result, "undefined"); return CONV_DONE;
        case VALUE_NULL: SetText(result, "null"); return CONV_DONE;
        case VALUE_BOOL: SetText(result, value->real != 0.0 ? "true" : "false"); return CONV_DONE;
        case VALUE_OBJECT: {
            if (!value->obj) {
                SetText(result, "null");
                return CONV_DONE;
            }
            ScriptValue primitive;
            // The string hint makes toString come before valueOf. If neither yields a primitive,
            // or one throws, the status goes back to the caller and result keeps its old content.
            int status = F_JS_ToPrimitive(&primitive, value, VALUE_STRING);
            if (status == CONV_DONE) status = F_JS_ToString(result, &primitive);
            ScriptValue_Free(&primitive);
            return status;
        }
        default: SetText(result, "[[unknown]]"); return CONV_DONE;
    }
}

// Undefined and null have no object form: they return CONV_FAILED, no exception is raised here,
// and result is not touched.
int F_JS_ToObject(ScriptValue* result, const ScriptValue* value) {
    const uint32_t kind = value->Kind();
    if (IsNumberKind(kind)) return Wrap(g_JSWrappers.number, result, value, 1);
    switch (kind) {
        case VALUE_STRING: return Wrap(g_JSWrappers.string, result, value, 1);
        case VALUE_BOOL: return Wrap(g_JSWrappers.boolean, result, value, 1);
        case VALUE_OBJECT:
            // Result must be a different ScriptValue from value in this case, since it is cleared
            // before the copy is taken.
            ScriptValue_Clear(result);
            *result = *value;
            return CONV_DONE;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return CONV_FAILED;
        default: Error_Fatal("unhandled type (%d) for F_JS_ToObject", static_cast<int>(kind)); return CONV_FAILED;
    }
}

// The same wrapping with a plain 0 for success and 1 for failure, so a thrown exception and a
// missing constructor look alike to the caller. Wrap supplies a single argument, so argc must not
// exceed 1.
int JS_WrapPrimitive(ScriptValue* result, CInstance*, CInstance*, int argc, const ScriptValue* value) {
    const uint32_t kind = value->Kind();
    if (IsNumberKind(kind)) return Wrap(g_JSWrappers.number, result, value, argc) == CONV_DONE ? 0 : 1;
    switch (kind) {
        case VALUE_STRING: return Wrap(g_JSWrappers.string, result, value, argc) == CONV_DONE ? 0 : 1;
        case VALUE_BOOL: return Wrap(g_JSWrappers.boolean, result, value, argc) == CONV_DONE ? 0 : 1;
        case VALUE_OBJECT:
            ScriptValue_Clear(result);
            *result = *value;
            return 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return 1;
        default: Error_Fatal("Calling ToObject on an unhandled type %d", static_cast<int>(kind)); return 1;
    }
}

// Does not go through g_JSWrappers: an object is copied, and a kind that would need a wrapper
// leaves result unchanged.
int F_JS_ToObjectNoWrap(ScriptValue* result, const ScriptValue* value) {
    const uint32_t kind = value->Kind();
    if (IsNumberKind(kind)) {
        ReleaseConsole->Output("should be converting this to a Boolean or Number but they don't exist yet\n");
        return CONV_FAILED;
    }
    switch (kind) {
        case VALUE_OBJECT:
            ScriptValue_Clear(result);
            *result = *value;
            return CONV_DONE;
        case VALUE_STRING:
            ReleaseConsole->Output("should be converting this to a String but they don't exist yet\n");
            return CONV_FAILED;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return CONV_FAILED;
        default: Error_Fatal("unhandled type for F_JS_ToObject"); return CONV_FAILED;
    }
}

void JS_IsNaN(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The preset NaN remains when the conversion fails, so the answer is then true, as it is when
    // no argument was given.
    ScriptValue number = ScriptValue::Real(JS_NaN());
    const ScriptValue undefined;
    F_JS_ToNumber(&number, argc > 0 ? &args[0] : &undefined);
    result = ScriptValue::Bool(std::isnan(number.real));
}

void JS_IsFinite(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Starting from NaN makes a failed conversion count as not finite.
    ScriptValue number = ScriptValue::Real(JS_NaN());
    const ScriptValue undefined;
    F_JS_ToNumber(&number, argc > 0 ? &args[0] : &undefined);
    result = ScriptValue::Bool(!Math_IsNotFinite(number.real));
}
