// The comparison rules, selected by the pair of kinds.
#include "Files/Code/ValueCompare.h"

#include <cmath>
#include <cstring>

#include "Files/Code/StringParse.h"
#include "Files/Code/ValueConvert.h"

namespace {
// Callers settle equality first, because a difference of 0 would also give 1 here.
int SignOf(double d) { return d < 0 ? -1 : 1; }  // a NaN difference gives 1

template <typename T>
int Order(T a, T b) {
    // Compares rather than subtracts, so far-apart integers cannot overflow: INT32_MIN against 1
    // gives -1.
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool IsNumberOrBool(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_BOOL; }

const char* TextOf(const ScriptValue& v) { return v.str ? v.str->text : nullptr; }

int CompareNumbers(double a, double b, double epsilon) { return ScriptValue_CompareNumbers(a, b, epsilon); }

// Number against the number read from a text; no epsilon.
int CompareNumberText(double number, const char* text, bool numberFirst, bool report) {
    bool failed;
    double read = String_ToRealChecked(text, report, &failed);
    if (failed) return 1;
    // The difference keeps the operands' order: the text "5" on the left of 7 gives 5 - 7 = -2, so
    // -1.
    double d = numberFirst ? number - read : read - number;
    // Two infinities of the same sign subtract to NaN, which SignOf would turn into 1; they count
    // as equal.
    if (std::isnan(d) && std::isinf(number) && std::isinf(read)) return 0;
    if (d == 0) return 0;
    return SignOf(d);
}

int CompareStrings(const char* a, const char* b) {
    if (!a || !b) {
        const char* present = a ? a : b;
        // A missing text equals another missing or an empty one; against any other text the result
        // is 1, whichever side is missing.
        return (!present || present[0] == '\0') ? 0 : 1;
    }
    int c = std::strcmp(a, b);  // unsigned byte order
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Text against an integer: the text read as a 64-bit integer; a failed read compares as 1.
bool ReadInt64(const ScriptValue& s, bool report, int64_t* out) {
    bool failed;
    *out = String_ToInt64Checked(TextOf(s), report, &failed);
    return !failed;
}

bool ReadBoolAsInt(const ScriptValue& s, bool report, int32_t* out) {
    bool failed;
    *out = String_ToBoolChecked(TextOf(s), report, &failed) ? 1 : 0;
    return !failed;
}
}  // namespace

int ScriptValue_CompareValues(const ScriptValue& a, const ScriptValue& b, double epsilon, int reportErrors) {
    // Kind() drops the marker bits, so a marked real, which the inline compare passes on, still
    // gets the number rule.
    const uint32_t ka = a.Kind(), kb = b.Kind();
    const bool report = reportErrors != 0;

    if (IsNumberOrBool(ka) && IsNumberOrBool(kb)) return CompareNumbers(a.real, b.real, epsilon);
    if (ka == VALUE_REAL && kb == VALUE_STRING) return CompareNumberText(a.real, TextOf(b), true, report);
    if (ka == VALUE_STRING && kb == VALUE_REAL) return CompareNumberText(b.real, TextOf(a), false, report);

    if (ka == VALUE_REAL && kb == VALUE_INT32) {
        // Both sides are narrowed to float before the epsilon test, so 16777217 and 16777216.0
        // differ by 0 and compare equal for an epsilon of 0 or more. A NaN fails the test and
        // gives 1.
        float d = static_cast<float>(a.real) - static_cast<float>(b.v32);
        return epsilon >= std::fabs(d) ? 0 : SignOf(d);
    }
    if (ka == VALUE_INT32 && kb == VALUE_REAL) {
        float d = static_cast<float>(a.v32) - static_cast<float>(b.real);
        return epsilon >= std::fabs(d) ? 0 : SignOf(d);
    }
    // From here on epsilon plays no part: the real loses its fraction first, so 2.9 against the
    // int64 2 gives 0.
    if (ka == VALUE_REAL && kb == VALUE_INT64) return Order(Real_TruncToInt64(a.real), b.v64);
    if (ka == VALUE_INT64 && IsNumberOrBool(kb)) return Order(a.v64, Real_TruncToInt64(b.real));
    if (ka == VALUE_BOOL && kb == VALUE_INT64) return Order(Real_TruncToInt64(a.real), b.v64);
    if (ka == VALUE_BOOL && kb == VALUE_INT32) return Order(Real_TruncToInt32(a.real), b.v32);
    if (ka == VALUE_INT32 && kb == VALUE_BOOL) return Order(a.v32, Real_TruncToInt32(b.real));

    if (ka == VALUE_STRING && kb == VALUE_STRING) return CompareStrings(TextOf(a), TextOf(b));
    if (ka == VALUE_STRING && (kb == VALUE_INT32 || kb == VALUE_INT64)) {
        int64_t read;
        // A text that cannot be read gives 1 on either side, so swapping the operands does not
        // flip the sign.
        if (!ReadInt64(a, report, &read)) return 1;
        if (kb == VALUE_INT32) return Order(static_cast<int32_t>(read), b.v32);
        return Order(read, b.v64);
    }
    if ((ka == VALUE_INT32 || ka == VALUE_INT64) && kb == VALUE_STRING) {
        int64_t read;
        if (!ReadInt64(b, report, &read)) return 1;
        if (ka == VALUE_INT32) return Order(a.v32, static_cast<int32_t>(read));
        return Order(a.v64, read);
    }
    if (ka == VALUE_STRING && kb == VALUE_BOOL) {
        // The text is reduced to 0 or 1 before it meets the bool's own number cut to an integer.
        int32_t read;
        if (!ReadBoolAsInt(a, report, &read)) return 1;
        return Order(read, Real_TruncToInt32(b.real));
    }
    if (ka == VALUE_BOOL && kb == VALUE_STRING) {
        int32_t read;
        if (!ReadBoolAsInt(b, report, &read)) return 1;
        return Order(Real_TruncToInt32(a.real), read);
    }

    if (ka == VALUE_INT32 && kb == VALUE_INT32) return Order(a.v32, b.v32);
    // The int32 side is widened, so no bits of the int64 are lost.
    if (ka == VALUE_INT32 && kb == VALUE_INT64) return Order(static_cast<int64_t>(a.v32), b.v64);
    if (ka == VALUE_INT64 && kb == VALUE_INT32) return Order(a.v64, static_cast<int64_t>(b.v32));
    if (ka == VALUE_INT64 && kb == VALUE_INT64) return Order(a.v64, b.v64);

    // Arrays are equal only when they share one record; contents are not looked at, and two arrays
    // without a record give 1.
    if (ka == VALUE_ARRAY && kb == VALUE_ARRAY) return (a.arr && a.arr == b.arr) ? 0 : 1;
    if (ka == VALUE_PTR && kb == VALUE_PTR) {
        if (a.ptr == b.ptr) return 0;
        return reinterpret_cast<uintptr_t>(a.ptr) < reinterpret_cast<uintptr_t>(b.ptr) ? 1 : -1;
    }
    if (ka == VALUE_UNDEFINED && kb == VALUE_UNDEFINED) return 0;
    return ka == VALUE_REAL ? -1 : 1;
}
