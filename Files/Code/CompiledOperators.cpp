// The integer compound operators and constant-left forms of compiled expressions.
#include "Files/Code/CompiledOperators.h"

#include <cstdio>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/ValueOperators.h"

namespace {

// Integer arithmetic that wraps as the machine does, without signed overflow in C++.
int32_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
int64_t Add64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// |= and &= share their kinds: reals keep their kind, int32 takes the low 32 bits, int64 all.
template <typename Op>
ScriptValue& BitOperator(ScriptValue& left, int64_t right, const char* name, Op op) {
    // A bool keeps its number in the real field, so it shares the real case. The fraction is
    // dropped toward zero before the operation: 3.7 |= 8 becomes 3 | 8 = 11, and -3.7 |= 0 gives
    // -3.
    switch (left.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: left.real = static_cast<double>(op(Real_TruncToInt64(left.real), right)); break;
        // The operation runs on 64 bits and the high word is dropped afterwards: 2 |= (2^40 + 5)
        // leaves 7.
        case VALUE_INT32: left.v32 = Wrap32(op(static_cast<int64_t>(left.v32), right)); break;
        case VALUE_INT64: left.v64 = op(left.v64, right); break;
        // Strings, arrays and the other kinds end here: the error is reported and left keeps its
        // content. The right operand is wrapped as an int64 only so that the message can print its
        // text and type.
        default: ScriptValue_ReportOperatorTypeError(name, left, ScriptValue::Int64(right)); break;
    }
    return left;
}

}  // namespace

void ScriptValue_ReportOperatorTypeError(const char* op, const ScriptValue& left, const ScriptValue& right) {
    TextBuffer leftText(256), rightText(256);
    ScriptValue_ToText(leftText, left);
    ScriptValue_ToText(rightText, right);
    char message[1024];
    // snprintf cuts the message at the buffer size, so long operand texts shorten it, and the
    // right operand at its end is lost first.
    std::snprintf(message, sizeof message, "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op,
                  leftText.Text(), static_cast<int>(left.Kind()), rightText.Text(), static_cast<int>(right.Kind()));
    Error_Report(message, false);
}

ScriptValue& ScriptValue::operator|=(int64_t right) {
    return BitOperator(*this, right, "|=", [](int64_t a, int64_t b) { return a | b; });
}

ScriptValue& ScriptValue::operator&=(int64_t right) {
    return BitOperator(*this, right, "&=", [](int64_t a, int64_t b) { return a & b; });
}

ScriptValue& ScriptValue::operator+=(int64_t right) {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: real += static_cast<double>(right); break;
        // Unlike the kinds in the default case, a string goes to the fatal error reporter.
        case VALUE_STRING: Error_Fatal("unable to add a number to string"); break;
        // Masking the right side keeps the 64-bit sum far from overflow and does not change its
        // low word. For 5 += -1 the sum is 5 + 4294967295 = 4294967300, whose low 32 bits are 4.
        case VALUE_INT32: v32 = Wrap32(static_cast<int64_t>(v32) + (right & 0xFFFFFFFF)); break;
        case VALUE_INT64: v64 = Add64(v64, right); break;
        default: ScriptValue_ReportOperatorTypeError("+=", *this, ScriptValue::Int64(right)); break;
    }
    return *this;
}

ScriptValue ScriptValue::operator++(int) {
    // The copy must be taken before the switch, because it is the value of the expression, and it
    // has to outlive the release of the string below.
    ScriptValue old(*this);
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: real += 1; break;
        case VALUE_STRING: {
            // The number is read before the string is released. A variable holding "5" becomes the
            // real 6, while the caller receives the text "5".
            const double number = ScriptValue_ToReal(*this);
            ScriptValue_Free(this);
            *this = ScriptValue::Real(number + 1);
            break;
        }
        case VALUE_INT32: v32 = Wrap32(static_cast<int64_t>(v32) + 1); break;
        case VALUE_INT64: v64 = Add64(v64, 1); break;
        // Postfix ++ has no right operand, so the value itself is printed on both sides of the
        // message.
        default: ScriptValue_ReportOperatorTypeError("++", *this, *this); break;
    }
    return old;
}

ScriptValue ScriptValue_AddToInt64(int64_t left, const ScriptValue& right) {
    // The temporary's kind decides how += works: starting from int64 2, adding the real 0.5 gives
    // the real 2.5, and adding the int32 3 gives the int64 5.
    ScriptValue result = ScriptValue::Int64(left);
    result += right;
    return result;
}

ScriptValue ScriptValue_AddInt64(const ScriptValue& left, int64_t right) {
    // Works on a copy, so the operand keeps its value: an int32 3 plus 4 returns 7 and the operand
    // still holds 3.
    ScriptValue result(left);
    result += right;
    return result;
}

ScriptValue ScriptValue_Mod(const ScriptValue& left, const ScriptValue& right) {
    ScriptValue result(left);
    result %= right;
    return result;
}

ScriptValue ScriptValue_RealMul(double left, const ScriptValue& right) {
    ScriptValue result = ScriptValue::Real(left);
    result *= right;
    return result;
}

ScriptValue ScriptValue_AddFloat(const ScriptValue& left, float right) {
    ScriptValue result(left);
    result += static_cast<double>(right);
    return result;
}

ScriptValue ScriptValue_RealDiv(double left, const ScriptValue& right) {
    ScriptValue result = ScriptValue::Real(left);
    result /= right;
    return result;
}

ScriptValue ScriptValue_IntSub(int32_t left, const ScriptValue& right) {
    // The int is widened to a real first, so the subtraction follows the rules for reals: 2 - "3"
    // gives the real -1.
    ScriptValue result = ScriptValue::Real(left);
    result -= right;
    return result;
}
