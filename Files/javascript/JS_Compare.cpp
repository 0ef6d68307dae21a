// Equality and relational comparison.
#include "Files/javascript/JS_Compare.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ValueConvert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_UTF16.h"

namespace {

// Decides ==, === and less-than for values of mixed kinds. Loose equality goes through Equals,
// which settles numeric and same-kind pairs directly; for other convertible pairs
// ConvertAndCompare converts one side and calls Equals again. Strict equality converts nothing
// beyond reading numbers and bools as doubles. The relational comparison turns both operands into
// primitives, then compares them as text if both are strings and as doubles otherwise. Conversion
// statuses travel back to the caller, and a plain failure to reach a primitive also raises a
// TypeError.
bool IsNumeric(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

// The default branch reads the double payload, so callers check for a numeric kind first. Int64
// values beyond 2^53 are rounded to a double before they are compared.
double NumberOf(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_INT32: return value->v32;
        case VALUE_INT64: return static_cast<double>(value->v64);
        default: return value->real;
    }
}

const char* TextOf(const ScriptValue* value) {
    // A null text counts as empty, so strcmp and strlen get a valid pointer.
    const char* text = ScriptValue_GetCString(value);
    return text ? text : "";
}

// Converts value with convert into out; on failure raises TypeError with the message given.
template <typename Convert>
int Converted(ScriptValue* out, const ScriptValue* value, Convert convert, const char* failure) {
    const int status = convert(out, value);
    // Only CONV_FAILED raises here. With CONV_EXCEPTION an exception is already pending, and a
    // second one must not replace it.
    if (status == CONV_FAILED) JS_ThrowTypeError(failure);
    return status;
}

int ToNumber(ScriptValue* out, const ScriptValue* value) { return F_JS_ToNumber(out, value); }
// Fixes the third argument at VALUE_REAL, which gives this conversion the two-argument shape that
// Converted calls.
int ToPrimitive(ScriptValue* out, const ScriptValue* value) { return F_JS_ToPrimitive(out, value, VALUE_REAL); }

constexpr const char* kLeftNumber = "Failed to convert left-hand-side of == to a number.";
constexpr const char* kRightNumber = "Failed to convert right-hand-side of == to a number.";
constexpr const char* kLeftPrimitive = "Failed to convert left-hand-side of == to a primitive.";
constexpr const char* kRightPrimitive = "Failed to convert right-hand-side of == to a primitive.";

// Declared ahead because ConvertAndCompare and Equals call each other.
int Equals(const ScriptValue* x, const ScriptValue* y, bool* equal);

// Converts one side and compares again; the temporary is released.
template <typename Convert>
int ConvertAndCompare(const ScriptValue* x, const ScriptValue* y, bool convertLeft, Convert convert,
                      const char* failure, bool* equal) {
    ScriptValue converted;
    int status = Converted(&converted, convertLeft ? x : y, convert, failure);
    // The converted value stays on its own side, so a failure in the next round still names the
    // correct operand.
    if (status == CONV_DONE) status = convertLeft ? Equals(&converted, y, equal) : Equals(x, &converted, equal);
    ScriptValue_Free(&converted);
    return status;
}

int Equals(const ScriptValue* x, const ScriptValue* y, bool* equal) {
    *equal = false;
    const uint32_t kx = x->Kind(), ky = y->Kind();
    // The runner's integer kinds are numbers too: a value of them equals itself and the same
    // number held as a double, as it does under ===.
    if (IsNumeric(kx) && IsNumeric(ky)) {
        *equal = NumberOf(x) == NumberOf(y);
        return CONV_DONE;
    }
    if (kx == ky) {
        switch (kx) {
            case VALUE_UNDEFINED:
            case VALUE_NULL: *equal = true; break;
            case VALUE_BOOL: *equal = x->real == y->real; break;
            case VALUE_STRING: *equal = std::strcmp(TextOf(x), TextOf(y)) == 0; break;
            case VALUE_OBJECT: *equal = x->obj == y->obj; break;
            // Kinds without a case, such as raw pointers, are unequal even to themselves.
            default: break;
        }
        return CONV_DONE;
    }
    const bool xNothing = kx == VALUE_UNDEFINED || kx == VALUE_NULL;
    const bool yNothing = ky == VALUE_UNDEFINED || ky == VALUE_NULL;
    if (xNothing && yNothing) {
        *equal = true;
        return CONV_DONE;
    }
    if (IsNumeric(kx) && ky == VALUE_STRING) return ConvertAndCompare(x, y, false, ToNumber, kRightNumber, equal);
    if (kx == VALUE_STRING && IsNumeric(ky)) return ConvertAndCompare(x, y, true, ToNumber, kLeftNumber, equal);
    // A bool becomes a number before the other side is looked at. For true == "1" the left side
    // becomes 1, the next round converts "1" to 1, and the two doubles match.
    if (kx == VALUE_BOOL) return ConvertAndCompare(x, y, true, ToNumber, kLeftNumber, equal);
    if (ky == VALUE_BOOL) return ConvertAndCompare(x, y, false, ToNumber, kRightNumber, equal);
    if ((IsNumeric(kx) || kx == VALUE_STRING) && ky == VALUE_OBJECT)
        return ConvertAndCompare(x, y, false, ToPrimitive, kRightPrimitive, equal);
    if (kx == VALUE_OBJECT && (IsNumeric(ky) || ky == VALUE_STRING))
        return ConvertAndCompare(x, y, true, ToPrimitive, kLeftPrimitive, equal);
    // Pairs without a conversion rule end here as a completed comparison that is false, for
    // example null against 0.
    return CONV_DONE;
}

// Both texts as code points: true when a < b.
bool TextLess(const char* a, const char* b) {
    const size_t la = std::strlen(a), lb = std::strlen(b);
    // Equal texts also end here, since each is a prefix of the other and neither is less.
    if (lb <= la && std::strncmp(a, b, lb) == 0) return false;  // b is a prefix of a
    if (la < lb && std::strncmp(b, a, la) == 0) return true;    // a is a prefix of b
    for (;;) {
        const uint32_t ca = UTF8_DecodeNext(&a), cb = UTF8_DecodeNext(&b);
        // The first differing code point decides. For "10" and "9" that is 49 against 57, so "10"
        // is less although its number is larger.
        if (ca != cb) return ca < cb;
        if (ca == 0) return false;
    }
}

}  // namespace

int JS_AbstractEquals(ScriptValue* result, const ScriptValue* x, const ScriptValue* y) {
    bool equal = false;
    const int status = Equals(x, y, &equal);
    // Equals starts from false, so an unfinished conversion leaves 0 here; the status tells that
    // apart from a real inequality.
    result->real = equal ? 1.0 : 0.0;
    return status;
}

bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y) {
    const uint32_t kx = x->Kind(), ky = y->Kind();
    // Zero means the kinds may be compared. A bool and a number pass, so the switch can go by the
    // kind of x alone, except where numbers and bools are read.
    if (JS_SameKindClass(kx, ky) != 0) return false;
    switch (kx) {
        case VALUE_UNDEFINED:
        case VALUE_NULL: return true;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: {
            // A bool counts as 1 or 0; NaN never equals anything.
            const double a = kx == VALUE_BOOL ? x->real : NumberOf(x);
            const double b = ky == VALUE_BOOL ? y->real : NumberOf(y);
            return a == b;
        }
        case VALUE_STRING: return std::strcmp(TextOf(x), TextOf(y)) == 0;
        case VALUE_OBJECT: return x->obj == y->obj;
        default: return false;
    }
}

int JS_AbstractRelationalCompare(ScriptValue* result, const ScriptValue* x, const ScriptValue* y, bool leftFirst) {
    // The result is overwritten before the operands are read, so it must not be the same value as
    // x or y.
    ScriptValue_Clear(result);
    *result = ScriptValue::Real(0);
    ScriptValue px, py;
    int status = CONV_DONE;
    // Converting an object can run its valueOf, so the order is observable. The second operand is
    // left alone when the first does not finish.
    if (leftFirst) {
        status = F_JS_ToPrimitive(&px, x, VALUE_REAL);
        if (status == CONV_DONE) status = F_JS_ToPrimitive(&py, y, VALUE_REAL);
    } else {
        status = F_JS_ToPrimitive(&py, y, VALUE_REAL);
        if (status == CONV_DONE) status = F_JS_ToPrimitive(&px, x, VALUE_REAL);
    }
    if (status == CONV_DONE) {
        // Text order needs two strings. With 10 and "9" the string becomes the number 9, and 10 <
        // 9 gives 0.
        if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING) {
            *result = ScriptValue::Real(TextLess(TextOf(&px), TextOf(&py)) ? 1 : 0);
        } else {
            // Both start as NaN because the statuses of the two conversions below are not looked
            // at; a side left untouched then makes the result undefined.
            ScriptValue nx = ScriptValue::Real(JS_NaN()), ny = ScriptValue::Real(JS_NaN());
            F_JS_ToNumber(&nx, &px);
            F_JS_ToNumber(&ny, &py);
            const double a = nx.real, b = ny.real;
            // NaN has to be caught before the comparison, which would give a plain 0 that a caller
            // negating it for >= would take as true.
            if (std::isnan(a) || std::isnan(b))
                *result = ScriptValue::Undefined();
            else
                *result = ScriptValue::Real(a < b ? 1 : 0);
        }
    } else if (status == CONV_FAILED) {
        JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
    }
    // Both temporaries are released on every path, including the one where the second was never
    // converted.
    ScriptValue_Free(&px);
    ScriptValue_Free(&py);
    return status;
}
