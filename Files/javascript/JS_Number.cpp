// Number.prototype, the Number constructor and its constants, and the number formatting methods.
//
// toFixed, toExponential and toPrecision format with printf conversions; toString with a radix
// other than 10 has its own digit generator. Texts always use "." as the decimal point, whatever
// locale the process runs under.
#include "Files/javascript/JS_Number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"

namespace {

// Creates Number objects and turns their values into text. A Number object is an ordinary object
// marked by its class name, with the value held in an internal property; NewNumberObject writes
// both, and the prototype methods read the value back through PrimitiveOf. Digit counts and
// radixes pass through IntegerArg and a range check before any text is made. The text then comes
// from the shared ToString conversion, from printf, or from the two radix digit generators.
// JS_InitNumber connects prototype, constructor and constants, and needs the object and function
// prototypes to be in place first.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Enough for the longest finite integer part, 1024 binary digits plus sign and terminator.
// Fractions that never end are cut to what is left.
constexpr size_t kRadixTextBytes = 1280;

void SetNumber(ScriptValue& result, double x) {
    ScriptValue_Clear(&result);
    result = ScriptValue::Real(x);
}

void SetText(ScriptValue& result, const char* text) { ScriptValue_SetString(&result, text); }

double NumberOf(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        // Booleans keep their value in the real field.
        case VALUE_BOOL: return value.real;
        case VALUE_INT32: return value.v32;
        case VALUE_INT64: return static_cast<double>(value.v64);
        // Strings, objects and undefined are not converted here; callers that want that run
        // F_JS_ToNumber first.
        default: return kNaN;
    }
}

// The class name is the only mark of a Number object, so code that creates one must set it.
bool IsNumberObject(const VLObjectBase* object) {
    return object && object->className && std::strcmp(object->className, "Number") == 0;
}

// The "[[PrimitiveValue]]" of the receiver (NaN when it has none).
double PrimitiveOf(CInstance* self) {
    auto* object = Routine_Object(self);
    if (!object) return kNaN;
    ScriptValue held;
    JS_GetProperty(object, &held, "[[PrimitiveValue]]");
    return NumberOf(held);
}

// The shortest round-trip text of x as the result.
void SetShortestText(ScriptValue& result, double x) {
    const ScriptValue number = ScriptValue::Real(x);
    ScriptValue text;
    // If the conversion does not succeed, result is left as it was.
    if (F_JS_ToString(&text, &number) == CONV_DONE) {
        ScriptValue_Clear(&result);
        result = std::move(text);
    }
    ScriptValue_Free(&text);
}

// printf output with the decimal point as ".".
void SetFormatted(ScriptValue& result, const char* format, int digits, double x) {
    char text[400];  // "%.20f" of the largest value below 1e21 needs 43 bytes, "%.20e" 27
    std::snprintf(text, sizeof text, format, digits, x);
    for (char* c = text; *c; ++c) {
        // These formats ask for no digit grouping, so a comma can only be the locale's decimal
        // point.
        if (*c == ',') *c = '.';
    }
    SetText(result, text);
}

// F_JS_ToInteger of an argument; false when the conversion left an exception unwinding.
bool IntegerArg(const ScriptValue& value, double* out) {
    *out = F_JS_ToInteger(&value);
    // out has been written even when this is false, so callers return at once without using it.
    return !JS_Unwinding();
}

void NumberToString(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (!IsNumberObject(Routine_Object(self))) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    const double v = PrimitiveOf(self);
    double radix = 10;
    // A radix counts only when it is the sole argument; with two arguments the text is decimal.
    if (argc == 1 && args[0].Kind() != VALUE_UNDEFINED && !IntegerArg(args[0], &radix)) return;
    if (argc != 1 || args[0].Kind() == VALUE_UNDEFINED || radix == 10) {
        SetShortestText(result, v);
        return;
    }
    // The negated form rejects NaN along with values out of range.
    if (!(radix >= 2 && radix <= 36)) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    if (std::isnan(v)) {
        SetText(result, "NaN");
        return;
    }
    // Infinity must not reach the digit generator: dividing it by the radix leaves it infinite,
    // and the loop would not end.
    if (std::isinf(v)) {
        SetShortestText(result, v);
        return;
    }
    char text[kRadixTextBytes];
    size_t at = 0;
    // Negative zero is not below zero, so it prints without a sign.
    if (v < 0) text[at++] = '-';
    const double magnitude = std::fabs(v);
    const double whole = std::floor(magnitude);
    // Below 1 the integer part is a single 0. For -1.5 in radix 2 the buffer grows as "-", "-1",
    // "-1.1".
    if (whole == 0) {
        text[at++] = '0';
        text[at] = '\0';
    } else {
        at += Number_IntegerDigits(whole, text + at, sizeof text - at, static_cast<int>(radix));
    }
    const double fraction = magnitude - whole;
    // Requires room for the point, at least one digit and the terminator.
    if (fraction > 0 && at + 2 < sizeof text) {
        text[at++] = '.';
        at += Number_FractionDigits(fraction, text + at, sizeof text - at, static_cast<int>(radix));
    }
    text[at] = '\0';
    SetText(result, text);
}

void NumberToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    if (!IsNumberObject(Routine_Object(self))) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // No locale is consulted; the text is the same as that of toString without arguments.
    SetShortestText(result, PrimitiveOf(self));
}

void NumberValueOf(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    if (!IsNumberObject(Routine_Object(self))) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SetNumber(result, PrimitiveOf(self));
}

void NumberToFixed(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    double digits = 0;
    // Without an argument digits stays 0, so 5 gives "5".
    if (argc >= 1 && !IntegerArg(args[0], &digits)) return;
    if (!(digits >= 0 && digits <= 20)) {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    const double v = PrimitiveOf(self);
    if (std::isnan(v)) {
        SetText(result, "NaN");
    } else if (std::fabs(v) >= 1e21) {
        SetShortestText(result, v);
    } else {
        SetFormatted(result, "%.*f", static_cast<int>(digits), v);
    }
}

void NumberToExponential(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    // The default applies when the argument is absent or undefined: 12345 gives "1.23450e+04".
    double digits = 5;
    if (argc >= 1 && args[0].Kind() != VALUE_UNDEFINED) {
        if (!IntegerArg(args[0], &digits)) return;
        if (!(digits >= 0 && digits <= 20)) {
            JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
            return;
        }
    }
    const double v = PrimitiveOf(self);
    // NaN is written by hand because the C library's spelling differs.
    if (std::isnan(v)) {
        SetText(result, "NaN");
        return;
    }
    SetFormatted(result, "%.*e", static_cast<int>(digits), v);
}

void NumberToPrecision(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    // Without a precision this behaves like toString in radix 10.
    if (argc < 1 || args[0].Kind() == VALUE_UNDEFINED) {
        const double v = PrimitiveOf(self);
        if (std::isnan(v)) {
            SetText(result, "NaN");
        } else {
            SetShortestText(result, v);
        }
        return;
    }
    double precision = 0;
    if (!IntegerArg(args[0], &precision)) return;
    if (!(precision >= 1 && precision <= 20)) {
        JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
        return;
    }
    const double v = PrimitiveOf(self);
    if (std::isnan(v)) {
        SetText(result, "NaN");
        return;
    }
    const int p = static_cast<int>(precision);
    char text[400];
    std::snprintf(text, sizeof text, "%.*g", p, v);
    const int length = static_cast<int>(std::strlen(text));
    // "%g" drops trailing zeros, so a short text without a point is formatted again with decimals:
    // 5 at precision 3 gives "5", length 1, then two decimals for "5.00". Both separators are
    // looked for because the locale's point has not been replaced yet.
    if (p > length && !std::strchr(text, '.') && !std::strchr(text, ',')) {
        SetFormatted(result, "%.*f", p - length, v);
        return;
    }
    for (char* c = text; *c; ++c) {
        if (*c == ',') *c = '.';
    }
    SetText(result, text);
}

struct Method {
    const char* name;
    TRoutine entry;
    // Becomes the function's "length" property.
    int32_t length;
};

constexpr Method kMethods[] = {
    {"toString", NumberToString, 0}, {"toLocaleString", NumberToLocaleString, 0}, {"valueOf", NumberValueOf, 0},
    {"toFixed", NumberToFixed, 1},   {"toExponential", NumberToExponential, 1},   {"toPrecision", NumberToPrecision, 1},
};

struct Constant {
    const char* name;
    double value;
};

// MIN_VALUE is the smallest denormal, 5e-324, not the smallest normal value that min() would give.
const Constant kConstants[] = {
    {"MAX_VALUE", std::numeric_limits<double>::max()},
    {"MIN_VALUE", std::numeric_limits<double>::denorm_min()},
    {"NaN", kNaN},
    {"NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity()},
    {"POSITIVE_INFINITY", std::numeric_limits<double>::infinity()},
};

// A new Number object holding x, its prototype Number.prototype.
VLObjectBase* NewNumberObject(ScriptValue* value, double x) {
    VLObjectBase* object = JS_MakePlainObject(value);
    ContextStackScope keep(object);
    // Not yet set when JS_InitNumber creates the prototype object itself, which then keeps the
    // prototype it was made with.
    if (g_JSPrototypes.number) {
        object->prototype = g_JSPrototypes.number;
        GC_WriteBarrier(object, object->prototype);
    }
    object->className = "Number";
    const ScriptValue primitive = ScriptValue::Real(x);
    JS_DefineValue(object, "[[PrimitiveValue]]", &primitive, 0);
    return object;
}

}  // namespace

// Produces digits from the lowest up and reverses them at the end: 255 in radix 16 gives f, leaves
// 15, gives f again, leaves 0. x must be finite, whole and not negative.
size_t Number_IntegerDigits(double x, char* out, size_t room, int radix) {
    if (room == 0) return 0;
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    size_t count = 0;
    // Runs at least once, so 0 yields "0".
    do {
        const double digit = std::fmod(x, radix);
        // Leaves a byte for the terminator. Once the buffer is full the higher digits are dropped,
        // so room must cover the whole number.
        if (count + 1 < room) out[count++] = kDigits[static_cast<int>(digit)];
        x = std::floor(x / radix);
    } while (x > 0);
    std::reverse(out, out + count);
    out[count] = '\0';
    return count;
}

// Expects x in [0, 1). Each multiplication moves one digit in front of the point: 0.75 in radix 8
// becomes 6.0, giving "6" and ending the loop.
size_t Number_FractionDigits(double x, char* out, size_t room, int radix) {
    if (room == 0) return 0;
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    size_t count = 0;
    // The room limit ends fractions that do not terminate, such as 0.1 in radix 3. The text is cut
    // there, not rounded.
    while (x > 0 && count + 1 < room) {
        double whole = 0;
        x = std::modf(x * radix, &whole);
        out[count++] = kDigits[static_cast<int>(whole)];
    }
    out[count] = '\0';
    return count;
}

void JS_NumberCall(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) {
        SetNumber(result, 0);
        return;
    }
    ScriptValue number;
    const int status = F_JS_ToNumber(&number, &args[0]);
    if (status == CONV_FAILED) JS_ThrowTypeError("Could not convert to a number");
    // After a failed conversion result keeps its old content and the exception is pending.
    if (status != CONV_DONE) return;
    SetNumber(result, NumberOf(number));
}

void JS_NumberConstruct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    double x = 0;
    if (argc >= 1) {
        ScriptValue number;
        const int status = F_JS_ToNumber(&number, &args[0]);
        if (status == CONV_EXCEPTION) return;
        // Unlike the plain call, a value that cannot be converted becomes a NaN object here and
        // raises no TypeError. Only a pending exception stops construction.
        x = status == CONV_DONE ? NumberOf(number) : kNaN;
    }
    ScriptValue made;
    NewNumberObject(&made, x);
    ScriptValue_Clear(&result);
    result = std::move(made);
}

void JS_InitNumber() {
    ScriptValue prototypeValue;
    VLObjectBase* prototype = NewNumberObject(&prototypeValue, 0);
    ContextStackScope keep(prototype);
    // Set before anything else creates a Number object, because NewNumberObject takes its
    // prototype from here.
    g_JSPrototypes.number = prototype;

    CScriptRef* constructor = JS_NewNativeFunction(JS_NumberCall, 0);
    ContextStackScope keepConstructor(constructor);
    // Separates the two uses: calling Number returns a primitive, constructing with it returns an
    // object.
    constructor->construct = JS_NumberConstruct;
    // Its own prototype is Object.prototype: the Function.prototype methods are not found on it.
    constructor->prototype = g_JSPrototypes.object;
    GC_WriteBarrier(constructor, constructor->prototype);
    JS_SetInternalSlot(constructor, JS_InternalSlot_Prototype, &prototypeValue, PROP_CONFIGURABLE | PROP_WRITABLE);
    const ScriptValue constructorValue = JS_ObjectValue(constructor);
    // The link back from prototype to constructor; the slot set above is the forward link.
    JS_DefineValue(prototype, "constructor", &constructorValue, 0);
    for (const Method& method : kMethods) {
        const ScriptValue function = JS_ObjectValue(JS_NewNativeFunction(method.entry, method.length));
        // Scripts may replace these methods, unlike the constants below, which get no attributes.
        JS_DefineValue(prototype, method.name, &function, PROP_CONFIGURABLE | PROP_WRITABLE);
    }
    for (const Constant& constant : kConstants) {
        const ScriptValue value = ScriptValue::Real(constant.value);
        JS_DefineValue(constructor, constant.name, &value, 0);
    }
    // Registers the constructor routine as the wrapper for primitive numbers.
    g_JSWrappers.number = JS_NumberConstruct;
    if (g_GlobalObject) g_GlobalObject->AddValue("Number", &constructorValue, 0);
}
