// The compound operators by left and right kind. Integer arithmetic wraps around; integer division
// and remainder by zero are fatal script errors, and the most negative integer divided by -1
// wraps to itself (its remainder is 0), so no operand can trap the process.
#include "Files/Code/ValueOperators.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ValueConvert.h"
#include "Platform/MemoryManager.h"
#include "Files/Support/Support_StringLimit.h"

namespace {
// Wraps by going through unsigned, because signed overflow is undefined in C++: INT32_MAX + 1
// gives INT32_MIN. The five helpers below do the same.
int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int64_t Add64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Sub64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t Mul64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Quotient and remainder with a non-zero divisor; -1 is handled apart (the minimum / -1 traps).
int64_t Div64(int64_t a, int64_t b) { return b == -1 ? Sub64(0, a) : a / b; }
int64_t Rem64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
// INT32_MIN / -1 becomes 0 - INT32_MIN, which Sub32 wraps back to INT32_MIN.
int32_t Div32(int32_t a, int32_t b) { return b == -1 ? Sub32(0, a) : a / b; }
int32_t Rem32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

// Returns false once the error has been reported quietly; callers then leave the left value as it
// was. Passing an int64 divisor as a double keeps the test exact, since only 0 converts to 0.
bool DivisorOk(double divisor) {
    if (divisor != 0) return true;
    Error_Fatal("unable to divide by 0");
    return false;
}

bool ModulusOk(double divisor) {
    if (divisor != 0) return true;
    Error_Fatal("unable to mod by 0");
    return false;
}

// The right operand as a double: itself when it is a number, else converted.
double AsNumber(const ScriptValue& right) {
    return right.Kind() == VALUE_REAL ? right.real : ScriptValue_ToReal(right);
}

// Sets the whole kind word, which drops any marker bits. The number arrives as a copy, so it may
// be worked out from the value being replaced.
void BecomeReal(ScriptValue& value, double number) {
    ScriptValue_Free(&value);  // a string left gives its reference back
    value.kind = VALUE_REAL;
    value.real = number;
}

// Frees nothing, so it may be called only on a value that holds no reference; the callers use it
// on int32 and int64 values.
void BecomeInt64(ScriptValue& value, int64_t number) {
    value.kind = VALUE_INT64;
    value.v64 = number;
}

const char* TextOrEmpty(const ScriptValue& v) { return (v.str && v.str->text) ? v.str->text : ""; }

// Hands text over to the new string record. It must not be the value's own text, because the old
// content is freed first.
void BecomeString(ScriptValue& value, char* text, size_t length) {
    ScriptValue_Free(&value);
    value.flags = 0;
    value.kind = VALUE_STRING;
    value.str = RefString_Adopt(text, static_cast<int32_t>(length));
}
}  // namespace

void ScriptValue_ToText(TextBuffer& text, const ScriptValue& value) {
    if (value.Kind() == VALUE_UNDEFINED) {
        Error_Fatal("unable to add undefined to a string");
        return;
    }
    ScriptValue_AppendText(text, value);
}

// Writes both operands as text for the message. An undefined operand therefore raises its own
// error first, in ScriptValue_ToText, and this one follows only if that returns.
void ScriptValue_OperatorTypeError(const char* op, const ScriptValue& left, const ScriptValue& right) {
    TextBuffer leftText(256), rightText(256);
    ScriptValue_ToText(leftText, left);
    ScriptValue_ToText(rightText, right);
    Error_Fatal("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, leftText.Text(), left.Kind(),
                rightText.Text(), right.Kind());
}

// Turns number times string into the text repeated: 3 and "ab" give a total of 6 characters in 7
// bytes, "ababab" with its end mark.
void ScriptValue_RepeatString(ScriptValue* left, const ScriptValue& right) {
    // A real count loses its fraction, so 2.9 repeats twice.
    const int32_t count = ScriptValue_ToInt32(*left);
    const char* piece = TextOrEmpty(right);
    const size_t pieceLength = std::strlen(piece);
    // A count of 0 or less makes an empty string. The product is formed in 64 bits, as 32 could
    // overflow.
    const int64_t total = count > 0 ? static_cast<int64_t>(count) * static_cast<int64_t>(pieceLength) : 0;
    if (!String_LengthAllowed(static_cast<uint64_t>(total))) return;
    auto* text = static_cast<char*>(Mem_Alloc(static_cast<size_t>(total) + 1));
    // The length test skips up to two billion empty copies when the piece is "".
    for (int32_t i = 0; i < count && pieceLength > 0; ++i) std::memcpy(text + i * pieceLength, piece, pieceLength);
    text[total] = '\0';
    BecomeString(*left, text, static_cast<size_t>(total));
}

ScriptValue& ScriptValue::operator+=(const ScriptValue& right) {
    const bool rightReal = right.Kind() == VALUE_REAL;
    switch (Kind()) {
        case VALUE_REAL:
        // A string on the right is read as a number, so 1 += "2" gives 3; the reverse order is an
        // error below.
        case VALUE_BOOL: real += rightReal ? right.real : ScriptValue_ToReal(right); break;
        case VALUE_STRING: {
            if (right.Kind() != VALUE_STRING) {
                Error_Fatal("unable to add a number to string");
                break;
            }
            const char* a = str ? str->text : nullptr;
            const char* b = right.str ? right.str->text : nullptr;
            RefString* joined =
                a || b ? RefString_Joined(a ? a : "", a ? std::strlen(a) : 0, b ? b : "", b ? std::strlen(b) : 0)
                       : nullptr;
            // A refused join (too long for a string) leaves the value as it was.
            if (joined || !a || !b) {
                // The joined text is finished before the old string is released, so adding a value
                // to itself works.
                ScriptValue_Free(this);
                flags = 0;
                kind = VALUE_STRING;
                str = joined ? joined : RefString_Adopt(nullptr, 0);
            }
            break;
        }
        case VALUE_INT32:
            // A real on the right turns the result real, 7 += 0.5 giving 7.5; with any other kind
            // the result stays int32 and wraps.
            if (rightReal)
                BecomeReal(*this, static_cast<double>(v32) + right.real);
            else
                v32 = Add32(v32, ScriptValue_ToInt32(right));
            break;
        case VALUE_INT64:
            if (rightReal)
                BecomeReal(*this, static_cast<double>(v64) + right.real);
            else
                v64 = Add64(v64, ScriptValue_ToInt64(right));
            break;
        default: ScriptValue_OperatorTypeError("+=", *this, right); break;
    }
    return *this;
}

// The two plain forms test the whole kind word: a number with a data-structure marker is refused.
ScriptValue& ScriptValue::operator+=(int right) {
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: real += right; break;
        case VALUE_STRING: Error_Fatal("unable to add a number to string"); break;
        case VALUE_INT32: v32 = Add32(v32, right); break;
        case VALUE_INT64: v64 = Add64(v64, right); break;
        default: ScriptValue_OperatorTypeError("+=", *this, ScriptValue::Real(right)); break;
    }
    return *this;
}

ScriptValue& ScriptValue::operator+=(double right) {
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: real += right; break;
        case VALUE_STRING: Error_Fatal("unable to add a number to string"); break;
        // The addend is cut to an integer before the sum is stored as a real: 7 += 2.9 gives 9.0.
        // The form taking a ScriptValue keeps the fraction of a real.
        case VALUE_INT32: BecomeReal(*this, Add32(v32, Real_TruncToInt32(right))); break;
        case VALUE_INT64: BecomeReal(*this, static_cast<double>(v64) + right); break;
        default: ScriptValue_OperatorTypeError("+=", *this, ScriptValue::Real(right)); break;
    }
    return *this;
}

ScriptValue& ScriptValue::operator-=(const ScriptValue& right) {
    const bool rightReal = right.Kind() == VALUE_REAL;
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: real -= rightReal ? right.real : ScriptValue_ToReal(right); break;
        case VALUE_STRING: {
            // Unlike +=, this reads the left string as a number, so "5" -= 2 gives the real 3.
            // Both operands are converted before BecomeReal frees the string.
            double left = ScriptValue_ToReal(*this);
            BecomeReal(*this, left - AsNumber(right));
            break;
        }
        case VALUE_INT32:
            if (rightReal)
                BecomeReal(*this, static_cast<double>(v32) - right.real);
            else
                v32 = Sub32(v32, ScriptValue_ToInt32(right));
            break;
        case VALUE_INT64:
            if (rightReal)
                BecomeReal(*this, static_cast<double>(v64) - right.real);
            else
                v64 = Sub64(v64, ScriptValue_ToInt64(right));
            break;
        default: ScriptValue_OperatorTypeError("-=", *this, right); break;
    }
    return *this;
}

ScriptValue& ScriptValue::operator*=(const ScriptValue& right) {
    const uint32_t rightKind = right.Kind();
    // This tests the left's whole kind word, so a number with a marker bit is not repeated; it
    // goes on to the switch and multiplies by the number read from the string.
    if ((kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) &&
        rightKind == VALUE_STRING) {
        ScriptValue_RepeatString(this, right);
        return *this;
    }
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: real *= AsNumber(right); break;
        case VALUE_INT32:
            // int32 times int64 is worked out in 64 bits and becomes int64, whereas two int32
            // values wrap at 32: 100000 * 100000 gives 1410065408.
            if (rightKind == VALUE_INT64)
                BecomeInt64(*this, Mul64(v32, right.v64));
            else if (rightKind == VALUE_INT32)
                v32 = Mul32(v32, right.v32);
            else
                BecomeReal(*this, static_cast<double>(v32) * AsNumber(right));
            break;
        case VALUE_INT64:
            if (rightKind == VALUE_INT64)
                v64 = Mul64(v64, right.v64);
            else if (rightKind == VALUE_INT32)
                v64 = Mul64(v64, right.v32);
            else
                BecomeReal(*this, static_cast<double>(v64) * AsNumber(right));
            break;
        default: ScriptValue_OperatorTypeError("*=", *this, right); break;
    }
    return *this;
}

ScriptValue& ScriptValue::operator/=(const ScriptValue& right) {
    const uint32_t rightKind = right.Kind();
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            // ScriptValue_ToReal would accept a pointer, so it has to be turned away before
            // AsNumber.
            if (rightKind == VALUE_PTR)
                ScriptValue_OperatorTypeError("/=", *this, right);
            else
                real /= AsNumber(right);  // IEEE: x / 0 is an infinity or NaN
            break;
        case VALUE_STRING: {
            double left = ScriptValue_ToReal(*this);
            // No zero check: like the real case, the result may be an infinity or NaN.
            BecomeReal(*this, left / AsNumber(right));
            break;
        }
        case VALUE_INT32:
            if (rightKind == VALUE_INT64) {
                // Integer division drops the fraction toward zero, -7 / 2 giving -3. With a zero
                // divisor the left value and its kind stay as they were.
                if (DivisorOk(static_cast<double>(right.v64))) BecomeInt64(*this, Div64(v32, right.v64));
            } else if (rightKind == VALUE_INT32) {
                if (DivisorOk(right.v32)) v32 = Div32(v32, right.v32);
            } else {
                BecomeReal(*this, static_cast<double>(v32) / AsNumber(right));
            }
            break;
        case VALUE_INT64:
            if (rightKind == VALUE_PTR) {
                ScriptValue_OperatorTypeError("/=", *this, right);
            } else if (rightKind == VALUE_INT64) {
                if (DivisorOk(static_cast<double>(right.v64))) v64 = Div64(v64, right.v64);
            } else if (rightKind == VALUE_INT32) {
                if (DivisorOk(right.v32)) v64 = Div64(v64, right.v32);
            } else {
                BecomeReal(*this, static_cast<double>(v64) / AsNumber(right));
            }
            break;
        default: ScriptValue_OperatorTypeError("/=", *this, right); break;
    }
    return *this;
}

ScriptValue& ScriptValue::operator%=(const ScriptValue& right) {
    const uint32_t rightKind = right.Kind();
    double divisor;
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            if (rightKind == VALUE_PTR) {
                ScriptValue_OperatorTypeError("%=", *this, right);
                break;
            }
            divisor = AsNumber(right);
            // Zero is an error for reals too, unlike in /=, where the result is an infinity or
            // NaN. fmod takes the sign of the left side: -7 mod 3 gives -1.
            if (ModulusOk(divisor)) real = std::fmod(real, divisor);
            break;
        case VALUE_STRING: {
            double left = ScriptValue_ToReal(*this);
            divisor = AsNumber(right);
            if (ModulusOk(divisor)) BecomeReal(*this, std::fmod(left, divisor));
            break;
        }
        case VALUE_INT32:
        case VALUE_INT64: {
            const bool wide = Kind() == VALUE_INT64;
            if (rightKind == VALUE_PTR) {
                ScriptValue_OperatorTypeError("%=", *this, right);
            } else if (rightKind == VALUE_INT64 || rightKind == VALUE_INT32) {
                const int64_t d = rightKind == VALUE_INT64 ? right.v64 : right.v32;
                if (!ModulusOk(static_cast<double>(d))) break;
                // Both widths share this branch; the result stays int32 only when both sides are
                // int32, so an int32 7 mod an int64 4 gives the int64 3.
                if (!wide && rightKind == VALUE_INT32)
                    v32 = Rem32(v32, right.v32);
                else
                    BecomeInt64(*this, Rem64(wide ? v64 : v32, d));
            } else {
                const double left = wide ? static_cast<double>(v64) : v32;
                divisor = AsNumber(right);
                if (ModulusOk(divisor)) BecomeReal(*this, std::fmod(left, divisor));
            }
            break;
        }
        default: ScriptValue_OperatorTypeError("%=", *this, right); break;
    }
    return *this;
}

// Finds an array element from a packed row and column. After a quiet error the result is this
// value itself when it is no array, but null when an index is out of range, so callers must allow
// for both.
ScriptValue* ScriptValue::operator[](int32_t packedIndex) {
    if (Kind() != VALUE_ARRAY || !arr) {
        Error_Fatal("trying to index variable that is not an array");
        return this;
    }
    int32_t row, column;
    ArrayIndex_Split(packedIndex, &row, &column);
    // An array without an owner is claimed by the value it is first indexed through, even if the
    // bounds tests then fail.
    if (!arr->owner) arr->owner = this;
    if (row < 0 || row >= arr->rowCount) {
        Error_Fatal("first index out of bounds request %d maximum size is %d", row, arr->rowCount);
        return nullptr;
    }
    const ArrayRow& target = arr->rows[row];
    if (column < 0 || column >= target.length) {
        Error_Fatal("second index out of bounds request %d,%d maximum size is %d", row, column, target.length);
        return nullptr;
    }
    return &target.items[column];
}

// ---- binary forms ---------------------------------------------------------------------------

namespace {
// Takes left by value, so the compound operator changes the copy and the caller's operand stays as
// it is; each binary form is this plus one operator.
template <typename Apply>
ScriptValue Combine(ScriptValue left, Apply apply) {
    apply(left);
    return left;
}
}  // namespace

ScriptValue ScriptValue_Add(const ScriptValue& l, const ScriptValue& r) {
    return Combine(l, [&](ScriptValue& v) { v += r; });
}
// Uses the plain int form, so an int32 left stays int32, and a number with a marker bit is
// refused.
ScriptValue ScriptValue_AddInt(const ScriptValue& l, int32_t r) {
    return Combine(l, [&](ScriptValue& v) { v += static_cast<int>(r); });
}
ScriptValue ScriptValue_AddReal(const ScriptValue& l, double r) {
    return Combine(l, [&](ScriptValue& v) { v += r; });
}
// The left is made a real first, so the result is real and a string on the right is read as a
// number: 1 + "2" gives 3.
ScriptValue ScriptValue_IntAdd(int32_t l, const ScriptValue& r) {
    return Combine(ScriptValue::Real(l), [&](ScriptValue& v) { v += r; });
}
ScriptValue ScriptValue_RealAdd(double l, const ScriptValue& r) {
    return Combine(ScriptValue::Real(l), [&](ScriptValue& v) { v += r; });
}
ScriptValue ScriptValue_Sub(const ScriptValue& l, const ScriptValue& r) {
    return Combine(l, [&](ScriptValue& v) { v -= r; });
}
// Passes the integer as a real, so an int32 7 minus 2 gives the real 5, where ScriptValue_AddInt
// would keep int32.
ScriptValue ScriptValue_SubInt(const ScriptValue& l, int32_t r) {
    return Combine(l, [&](ScriptValue& v) { v -= ScriptValue::Real(r); });
}
ScriptValue ScriptValue_SubReal(const ScriptValue& l, double r) {
    return Combine(l, [&](ScriptValue& v) { v -= ScriptValue::Real(r); });
}
ScriptValue ScriptValue_RealSub(double l, const ScriptValue& r) {
    return Combine(ScriptValue::Real(l), [&](ScriptValue& v) { v -= r; });
}
ScriptValue ScriptValue_Mul(const ScriptValue& l, const ScriptValue& r) {
    return Combine(l, [&](ScriptValue& v) { v *= r; });
}
ScriptValue ScriptValue_MulInt(const ScriptValue& l, int32_t r) {
    return Combine(l, [&](ScriptValue& v) { v *= ScriptValue::Real(r); });
}
ScriptValue ScriptValue_MulReal(const ScriptValue& l, double r) {
    return Combine(l, [&](ScriptValue& v) { v *= ScriptValue::Real(r); });
}
// A string on the right is repeated rather than read as a number: 3 times "ab" gives "ababab".
ScriptValue ScriptValue_IntMul(int32_t l, const ScriptValue& r) {
    return Combine(ScriptValue::Real(l), [&](ScriptValue& v) { v *= r; });
}
ScriptValue ScriptValue_Div(const ScriptValue& l, const ScriptValue& r) {
    return Combine(l, [&](ScriptValue& v) { v /= r; });
}
ScriptValue ScriptValue_DivReal(const ScriptValue& l, double r) {
    return Combine(l, [&](ScriptValue& v) { v /= ScriptValue::Real(r); });
}
// The divisor goes in as a real, so integers take the fmod path: an int32 7 mod 3 gives the real
// 1. A zero is still an error.
ScriptValue ScriptValue_ModInt(const ScriptValue& l, int32_t r) {
    return Combine(l, [&](ScriptValue& v) { v %= ScriptValue::Real(r); });
}
