// The arithmetic and bitwise instructions. Binary ones pop the right operand (type T1) and the left
// one below it (T2) and push one result; the pair of operand types decides the operation and the
// result's type. A variable operand is first unboxed to the type of its kind. The mode nibble
// selects the script-object semantics, which convert both operands to numbers and give a real.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/StringParse.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/ValueText.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_RealOps.h"
#include "Platform/MemoryManager.h"
#include "Files/Support/Support_StringLimit.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"

using namespace vm;

namespace {

// The order is that of the table in TextsOf, which is indexed by the enum's value; a new operation
// needs its row at the same position.
enum class Op { Mul, Div, Rem, Mod, Add, Sub, And, Or, Xor, Shl, Shr };

struct OpTexts {
    const char* name;    // "DoAdd"
    const char* right;   // prefix of right-operand unboxing errors
    const char* left;    // prefix of left-operand unboxing errors
    const char* noRule;  // the execution error when no pair matches
};

const OpTexts& TextsOf(Op op) {
    // Static, so the reference returned stays valid and Binary can keep it for the whole
    // instruction.
    static const OpTexts kTexts[] = {
        {"DoMul", "", "", "DoMul :: Execution Error"},
        {"DoDiv", "DoDiv :1: ", "DoDiv :2: ", "DoDiv :: Execution Error"},
        {"DoRem", "DoRem :1: ", "DoRem :2: ", "DoRem :: Execution Error"},
        {"DoMod", "DoMod :1: ", "DoMod :2: ", "DoMod :: Execution Error"},
        {"DoAdd", "DoAdd :1: ", "DoAdd :2: ", "DoAdd :: Execution Error"},
        {"DoSub", "DoSub :1: ", "DoSub :2: ", "DoSub:: Execution Error"},
        {"DoAnd", "DoAnd :1: ", "DoAnd :2: ", "DoAnd :: Execution Error"},
        {"DoOr", "DoOr :1: ", "DoOr :2: ", "DoOr :: Execution Error"},
        {"DoXor", "DoXor :1: ", "DoXor :2: ", "DoXor :: Execution Error"},
        {"DoShl", "DoShl :: ", "DoShl :2: ", "DoShl :: Execution Error"},
        {"DoShr", "DoShr :1: ", "DoShr :2: ", "DoShr :: Execution Error"},
    };
    return kTexts[static_cast<int>(op)];
}

// One operand as the typed rules see it.
struct Operand {
    // Decides which rule applies in Compute. Unbox and ParseString change it on success; after a
    // failure it keeps its old value, which is how Binary notices.
    uint32_t type = kUndefined;
    double d = 0;
    int64_t l = 0;  // int32, bool and int64 payloads
    // Borrowed from the string cell or from value, never counted separately; ReleaseOperand gives
    // up the one reference behind it.
    RefString* s = nullptr;
    ScriptValue value;  // the popped variable, released after the operation
    bool isValue = false;
};

enum class Result { Real, Int32, Int64, Bool, String, Error };

struct Outcome {
    // An untouched outcome counts as an error, which WriteOutcome turns into a real 0.
    Result kind = Result::Error;
    double d = 0;
    int64_t l = 0;
    RefString* s = nullptr;
};

// A missing record and a record without text both read as the empty string, so callers need no
// null checks.
const char* TextOf(const RefString* record) { return record && record->text ? record->text : ""; }

// Reads a cell of the given type at `at`.
Operand ReadCell(uint32_t type, const uint8_t* at) {
    Operand o;
    o.type = type;
    switch (type) {
        case kDouble: o.d = Load<double>(at); break;
        // The number is widened, but the type stays kFloat, which none of the rules in Compute
        // accept.
        case kFloat: o.d = Load<float>(at); break;
        case kInt32:
        // Sign-extended to 64 bits, so mixed int32 and int64 operands can later be computed from l
        // directly.
        case kBool: o.l = Load<int32_t>(at); break;
        case kInt64: o.l = Load<int64_t>(at); break;
        case kString: o.s = Load<RefString*>(at); break;
        case kVariable:
            // The operand now holds the popped value and has to pass through ReleaseOperand,
            // whatever the operation's outcome.
            o.value = LoadValue(at);
            o.isValue = true;
            break;
        default: break;
    }
    return o;
}

// The handler's message when a string operand is no number: "<name> :: Execution Engine - Cannot
// operate on string type", with ":1:" in place of "::" where the handler names its first operand.
// Written only when the conversion fails.
struct StringFailure {
    const char* name;
    bool firstOperand = false;
};

// Parses a string operand as a real: the fatal conversion error, then the handler's message.
bool ParseString(Operand& o, VMCallFrame* frame, StringFailure failure) {
    const char* text = TextOf(o.s);
    bool failed = false;
    double parsed = String_ToRealChecked(text, false, &failed);
    // On failure the type stays kString, so the operations that asked for a number find no
    // matching rule.
    if (failed) {
        Error_Fatal("unable to convert string \"%s\" to float", text);
        VM_Fail(frame, "%s %s Execution Engine - Cannot operate on string type", failure.name,
                failure.firstOperand ? ":1:" : "::");
        return false;
    }
    // Only the number and the type change; s keeps pointing at the string, which still has to be
    // released.
    o.d = parsed;
    o.type = kDouble;
    return true;
}

// Unboxes a variable operand to the type of its kind. Strings stay strings for add and mul.
void Unbox(Operand& o, Op op, const char* prefix, VMCallFrame* frame, StringFailure stringFailure) {
    const ScriptValue& v = o.value;
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            o.type = kDouble;
            // A boxed bool keeps its payload in the real field and becomes a double here. Two
            // boxed bools under And therefore take the real rule, while the bool rule serves kBool
            // cells.
            o.d = v.real;
            return;
        case VALUE_INT32:
            o.type = kInt32;
            o.l = v.v32;
            return;
        case VALUE_INT64:
            o.type = kInt64;
            o.l = v.v64;
            return;
        case VALUE_STRING:
            // Shares the string owned by o.value, so releasing the value is enough and the record
            // must not be released as well.
            o.s = v.str;
            o.type = kString;
            // Add can join strings and Mul can repeat them; the other operations have no string
            // rule and need a number now.
            if (op != Op::Add && op != Op::Mul) ParseString(o, frame, stringFailure);
            return;
        // The failing kinds leave the type at kVariable, and Binary then skips Compute for this
        // pair.
        case VALUE_PTR: VM_Fail(frame, "%sillegal pointer use", prefix); return;
        case VALUE_UNDEFINED: VM_Fail(frame, "%sundefined value", prefix); return;
        case VALUE_ARRAY:
            if (op == Op::Mul && prefix == TextsOf(Op::Mul).left)
                VM_Fail(frame, "Variable is malformed");
            else
                VM_Fail(frame, "%sillegal array use", prefix);
            return;
        default: VM_Fail(frame, "%s%s", prefix, op == Op::Mul ? "Variable is malformed" : "Malformed variable"); return;
    }
}

// kBool is deliberately outside both predicates, so a bool cell matches only the rules of And, Or
// and Xor that name it.
bool IsInteger(uint32_t t) { return t == kInt32 || t == kInt64; }
bool IsNumber(uint32_t t) { return t == kDouble || IsInteger(t); }
// An int64 above 2^53 in magnitude may be rounded here. For a string operand the value means
// nothing, and the string rules do not read it.
double AsReal(const Operand& o) { return o.type == kDouble ? o.d : static_cast<double>(o.l); }

RefString* RepeatString(const RefString* record, int64_t count) {
    const char* text = TextOf(record);
    const uint64_t length = std::strlen(text);
    // Zero or negative counts give an empty string, and so does an empty text, which also keeps
    // the division below from dividing by zero.
    if (count <= 0 || length == 0) return RefString_FromText("");
    // A result longer than a string holds is refused before anything is allocated, as string_repeat
    // refuses it.
    const auto times = static_cast<uint64_t>(count);
    // Dividing first shows whether times * length would wrap around 64 bits; if so, the largest
    // value is tested in place of the wrapped product.
    if (!String_LengthAllowed(times > UINT64_MAX / length ? UINT64_MAX : times * length)) return RefString_FromText("");
    std::string repeated;
    repeated.reserve(static_cast<size_t>(times * length));
    for (uint64_t i = 0; i < times; ++i) repeated.append(text, static_cast<size_t>(length));
    return RefString_FromText(repeated.c_str());
}

RefString* Concatenate(const RefString* left, const RefString* right) { return VM_JoinStrings(left, right); }

int64_t TruncToInt64(double x) { return Real_TruncToInt64(x); }

int64_t ShiftLeft64(int64_t value, int64_t count) {
    // C++ leaves shifts by a negative count or by 64 and more undefined, so they are answered
    // here: everything is shifted out and 0 remains.
    if (count < 0 || count >= 64) return 0;
    // Shifted as unsigned so that bits moving through the sign position simply drop out.
    return static_cast<int64_t>(static_cast<uint64_t>(value) << count);
}
int64_t ShiftRight64(int64_t value, int64_t count) {
    // An oversized count leaves only the sign: -5 shifted by 70 gives -1, and 5 gives 0.
    if (count < 0 || count >= 64) return value < 0 ? -1 : 0;
    return value >> count;
}

Outcome Real(double d) { return {Result::Real, d, 0, nullptr}; }
// Keeps the low 32 bits, sign-extended. 2147483647 + 1 arrives as 2147483648 and becomes
// -2147483648.
Outcome Int32(int64_t l) { return {Result::Int32, 0, static_cast<int32_t>(l), nullptr}; }
Outcome Int64(int64_t l) { return {Result::Int64, 0, l, nullptr}; }

bool DivideByZero(VMCallFrame* frame, const char* name, Outcome* out) {
    VM_Fail(frame, "%s :: Divide by zero", name);
    *out = {Result::Real, 0, 0, nullptr};
    // True tells Compute's caller that a rule matched, so the "Execution Error" text is not added
    // to this message. The result is a real 0 even when both operands were integers.
    return true;
}

// The typed rules of one binary instruction; false when the pair has no row.
bool Compute(Op op, uint32_t word, Operand& left, Operand& right, VMCallFrame* frame, Outcome* out) {
    const uint32_t L = left.type, R = right.type;
    // One double is enough to make a pair of numbers real; the other side is converted by AsReal.
    const bool real = IsNumber(L) && IsNumber(R) && (L == kDouble || R == kDouble);
    const bool int32 = L == kInt32 && R == kInt32;
    // Covers two int64 operands as well as an int32 paired with an int64, whose result is an
    // int64.
    const bool int64 = IsInteger(L) && IsInteger(R) && !int32;
    // Computed for every pair, but meaningful only where the types are numbers.
    const double a = AsReal(left), b = AsReal(right);
    const int64_t x = left.l, y = right.l;
    switch (op) {
        case Op::Add:
            if (real) {
                *out = Real(a + b);
                return true;
            }
            // Added as unsigned because signed overflow is undefined in C++; the sum wraps around
            // at 32 bits instead.
            if (int32) {
                *out = Int32(static_cast<int64_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)));
                return true;
            }
            if (int64) {
                *out = Int64(static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y)));
                return true;
            }
            // An integer on the left turns the string into an integer: 5 + "7" gives 12, in the
            // left operand's width. The failure flag is not looked at, so unreadable text raises
            // no error here and the parser's return value is added.
            if ((L == kInt32 || L == kInt64) && R == kString) {
                bool failed = false;
                int64_t parsed = String_ToInt64Checked(TextOf(right.s), true, &failed);
                if (L == kInt32)
                    *out = Int32(static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(parsed)));
                else
                    *out = Int64(static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(parsed)));
                return true;
            }
            if (L == kString && R == kString) {
                *out = {Result::String, 0, 0, Concatenate(left.s, right.s)};
                return true;
            }
            // Only the whole part of the parsed text counts: 1.5 + "2.9" gives 1.5 + 2 = 3.5.
            if (L == kDouble && R == kString) {
                bool failed = false;
                double parsed = String_ToRealChecked(TextOf(right.s), true, &failed);
                *out = Real(a + std::trunc(parsed));
                return true;
            }
            // A string on the left with a number on the right ends here, so the rules for mixed
            // operands are not symmetric.
            return false;
        case Op::Sub:
            if (real) {
                *out = Real(a - b);
                return true;
            }
            if (int32) {
                *out = Int32(static_cast<int64_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)));
                return true;
            }
            if (int64) {
                *out = Int64(static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(y)));
                return true;
            }
            return false;
        case Op::Mul:
            if (real) {
                *out = Real(a * b);
                return true;
            }
            // The unsigned product wraps at 32 bits; its low half is the same as that of the
            // signed product.
            if (int32) {
                *out = Int32(static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)));
                return true;
            }
            if (int64) {
                *out = Int64(static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(y)));
                return true;
            }
            // The count must be on the left and be a double or int32; an int64 count or a string
            // on the left has no rule. A count of 2.9 is cut to 2, so 2.9 * "ab" gives "abab".
            if ((L == kDouble || L == kInt32) && R == kString) {
                int64_t count = L == kDouble ? TruncToInt64(a) : x;
                *out = {Result::String, 0, 0, RepeatString(right.s, count)};
                return true;
            }
            return false;
        case Op::Div:
            // No zero check for reals: 1.0 / 0.0 gives infinity under IEEE arithmetic, while
            // integer pairs report an error below.
            if (real) {
                *out = Real(a / b);
                return true;
            }
            if (int32 || int64) {
                if (y == 0) return DivideByZero(frame, "DoDiv", out);
                // Dividing the smallest int64 by -1 overflows, so that divisor becomes a wrapping
                // negation. For int32, -2147483648 / -1 gives 2147483648 here and -2147483648
                // after narrowing.
                int64_t q = (y == -1) ? static_cast<int64_t>(0 - static_cast<uint64_t>(x)) : x / y;
                *out = int32 ? Int32(static_cast<int32_t>(q)) : Int64(q);
                return true;
            }
            return false;
        // Yields the whole quotient of the truncated operands, not what is left over: 7.5 and 2
        // become 7 / 2 = 3, returned as the real 3.0.
        case Op::Rem: {
            bool hasDouble = real;
            if (!hasDouble && !int32 && !int64) return false;
            // A double divisor is tested after truncation, so 0.5 counts as zero just as 0.0 does.
            if (R == kDouble ? std::trunc(std::fabs(b)) == 0 : y == 0) return DivideByZero(frame, "DoRem", out);
            int64_t l = L == kDouble ? TruncToInt64(a) : x;
            int64_t r = R == kDouble ? TruncToInt64(b) : y;
            if (r == 0) return DivideByZero(frame, "DoRem", out);  // a NaN divisor truncates to 0
            int64_t q = r == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(l)) : l / r;
            if (hasDouble) {
                // Matters for one quotient: -2147483648 by -1.0 gives 2147483648, which wraps to
                // -2147483648 before it becomes a real.
                if (L == kInt32 && R == kDouble) q = static_cast<int32_t>(q);
                *out = Real(static_cast<double>(q));
            } else {
                *out = int32 ? Int32(static_cast<int32_t>(q)) : Int64(q);
            }
            return true;
        }
        case Op::Mod:
            if (real) {
                // A double divisor closer to zero than 1e-10 counts as zero; an integer divisor
                // under a double dividend is compared exactly.
                if (R == kDouble ? std::fabs(b) < 1e-10 : y == 0) return DivideByZero(frame, "DoMod", out);
                *out = Real(std::fmod(a, b));
                return true;
            }
            if (int32 || int64) {
                if (y == 0) return DivideByZero(frame, "DoMod", out);
                // The remainder by -1 is 0 for any x, and computing it for the smallest int64
                // would overflow.
                int64_t m = y == -1 ? 0 : x % y;
                *out = int32 ? Int32(m) : Int64(m);
                return true;
            }
            return false;
        case Op::And:
        case Op::Or:
        case Op::Xor: {
            auto apply = [op](int64_t p, int64_t q) {
                return op == Op::And ? (p & q) : op == Op::Or ? (p | q) : (p ^ q);
            };
            // Doubles are truncated to int64 first and the result goes back to a real: 6.9 & 3
            // becomes 6 & 3 = 2.0.
            if (real) {
                *out = Real(
                    static_cast<double>(apply(L == kDouble ? TruncToInt64(a) : x, R == kDouble ? TruncToInt64(b) : y)));
                return true;
            }
            // Both payloads were sign-extended on loading, so the low 32 bits of the 64-bit result
            // are the int32 result.
            if (int32) {
                *out = Int32(apply(x, y));
                return true;
            }
            if (int64) {
                *out = Int64(apply(x, y));
                return true;
            }
            // Bools are compared as truth values, so a nonzero payload other than 1 still counts
            // as true and the result is 0 or 1.
            if (L == kBool && R == kBool) {
                bool p = x != 0, q = y != 0;
                bool r = op == Op::And ? (p && q) : op == Op::Or ? (p || q) : (p != q);
                *out = {Result::Bool, 0, r ? 1 : 0, nullptr};
                return true;
            }
            // A bool cell combined with a double gives a real; Xor has no such rule.
            if (op != Op::Xor && ((L == kBool && R == kDouble) || (L == kDouble && R == kBool))) {
                int64_t flag = L == kBool ? x : y;
                int64_t number = L == kBool ? TruncToInt64(b) : TruncToInt64(a);
                // And works on the flag's own bits, so true & 7.0 gives 1 and true & 6.0 gives 0.
                // Or takes 1 only for a flag of exactly 1: true | 6.0 gives 7.
                int64_t asInteger = op == Op::And ? static_cast<int32_t>(flag) : (flag == 1 ? 1 : 0);
                *out = Real(static_cast<double>(apply(asInteger, number)));
                return true;
            }
            return false;
        }
        case Op::Shl:
        case Op::Shr: {
            const bool right = op == Op::Shr;
            // This bit of the instruction word asks a right shift to clear the sign bit of its
            // result; left shifts ignore it.
            const bool clearSign = right && (word & 0x8000);
            // Has to stand before the general real rule, which would also match this pair but
            // shifts in 64 bits. Here the count wraps at 32: 1 << 33.0 shifts by 1 and gives 2.0.
            if (L == kInt32 && R == kDouble) {
                int32_t count = static_cast<int32_t>(TruncToInt64(b)) & 31;
                int32_t value = static_cast<int32_t>(x);
                if (!right) {
                    *out = Real(static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value) << count)));
                    return true;
                }
                // Going through uint32_t makes a negative result a large positive real: -8 >> 1.0
                // is -4, returned as 4294967292.0, or as 2147483644.0 with the sign bit cleared.
                uint32_t shifted = static_cast<uint32_t>(value >> count);
                if (clearSign) shifted &= 0x7FFFFFFFu;
                *out = Real(static_cast<double>(shifted));
                return true;
            }
            // The remaining pairs with a double shift in 64 bits, and their count is not wrapped:
            // a left shift by 64 gives 0.
            if (real) {
                int64_t value = L == kDouble ? TruncToInt64(a) : x;
                int64_t count = R == kDouble ? TruncToInt64(b) : y;
                if (!right) {
                    *out = Real(static_cast<double>(ShiftLeft64(value, count)));
                    return true;
                }
                // Read as unsigned like the 32-bit case, so a negative result becomes a real near
                // 2^64 unless the sign bit is cleared.
                uint64_t shifted = static_cast<uint64_t>(ShiftRight64(value, count));
                if (clearSign) shifted &= 0x7FFFFFFFFFFFFFFFull;
                *out = Real(static_cast<double>(shifted));
                return true;
            }
            if (int32) {
                int32_t count = static_cast<int32_t>(y) & 31;
                int32_t value = static_cast<int32_t>(x);
                // The result stays an int32, so without the sign-clearing bit -8 >> 1 is -4,
                // unlike the real rule above.
                int32_t r = right ? (value >> count) : static_cast<int32_t>(static_cast<uint32_t>(value) << count);
                if (clearSign) r &= 0x7FFFFFFF;
                *out = Int32(r);
                return true;
            }
            // As soon as one side is int64, counts outside 0 to 63 are answered by the shift
            // helpers instead of being wrapped.
            if (int64) {
                int64_t r = right ? ShiftRight64(x, y) : ShiftLeft64(x, y);
                if (clearSign) r &= 0x7FFFFFFFFFFFFFFFll;
                *out = Int64(r);
                return true;
            }
            return false;
        }
    }
    return false;
}

void ReleaseOperand(Operand& o, bool stringCell) {
    // Goes by how the operand arrived, not by its current type, because ParseString turns a string
    // operand's type into kDouble while the string is still owned.
    if (o.isValue)
        ScriptValue_Free(&o.value);
    else if (stringCell)
        RefString_Release(o.s);
}

// Pushes the result below sp. If either operand was a variable, the result is a variable too;
// otherwise it takes a plain cell of its own type.
uint8_t* WriteOutcome(uint8_t* sp, const Outcome& r, bool asValue) {
    if (asValue) {
        ScriptValue v;
        v.flags = 0;
        switch (r.kind) {
            case Result::Real:
            // An error still pushes a real 0, so the stack has the depth the following
            // instructions expect.
            case Result::Error:
                v.kind = VALUE_REAL;
                v.real = r.kind == Result::Real ? r.d : 0;
                break;
            case Result::Int32:
                v.kind = VALUE_INT32;
                v.v64 = 0;
                v.v32 = static_cast<int32_t>(r.l);
                break;
            case Result::Int64:
                v.kind = VALUE_INT64;
                v.v64 = r.l;
                break;
            case Result::Bool:
                v.kind = VALUE_BOOL;
                // Bools are stored as 1.0 or 0.0 in the real field, where Unbox reads them back.
                v.real = r.l ? 1.0 : 0.0;
                break;
            case Result::String:
                v.kind = VALUE_STRING;
                // The outcome's reference moves into the value, so it is not released here.
                v.str = r.s;
                break;
        }
        return PushValue(sp, v);
    }
    switch (r.kind) {
        case Result::Real:
        case Result::Error:
            // The stack grows downwards: the pointer drops by the 8 bytes of the cell before the
            // store.
            sp -= 8;
            Store(sp, r.kind == Result::Real ? r.d : 0.0);
            return sp;
        case Result::Int64:
            sp -= 8;
            Store(sp, r.l);
            return sp;
        case Result::Int32:
        // A plain bool result has no cell type of its own here and is pushed as an int32 of 0 or
        // 1.
        case Result::Bool: return PushInt32(sp, static_cast<int32_t>(r.l));
        case Result::String: return PushString(sp, r.s);
    }
    return sp;
}

// ---- Script-object semantics ----

// The texts of the script exceptions one binary instruction raises in the script-object modes: an
// unset operand (ReferenceError) and an operand that does not convert (TypeError), left and right.
struct ObjectTexts {
    const char* unsetLeft;
    const char* unsetRight;
    const char* convertLeft;
    const char* convertRight;
};

ObjectTexts ObjectTextsOf(Op op, uint32_t word) {
    switch (op) {
        case Op::Add:
            // Mode 1 is the addition that may join strings, mode 2 the purely numeric one; their
            // texts differ so that a message shows which of them ran.
            if (Mode(word) == 1)
                return {"could not find variable before '+' operator", "could not find variable after '+' operator",
                        "Could not convert left-hand-side of add operator to a number",
                        "Could not convert right-hand-side of add operator to a number"};
            return {"could not find variable before '+'", "could not find variable after '+'",
                    "Could not convert left-hand-side of add operator to a number # 2",
                    "Could not convert right-hand-side of add operator to a number # 2"};
        case Op::Sub:
            return {"could not find variable before '-'", "could not find variable after '-'",
                    "Could not convert left-hand-side of subtraction operator to a number",
                    "Could not convert right-hand-side of subtraction operator to a number"};
        case Op::Mul:
        case Op::Div: {
            const char* unset =
                op == Op::Mul ? "could not find lhs variable on multiply" : "could not find lhs variable on div";
            return {unset, unset, "Could not convert left-hand-side of '*' operator to a number",
                    "Could not convert right-hand-side of '*' operator to a number"};
        }
        case Op::Mod:
            return {"could not find lhs variable on mod", "could not find lhs variable on mod",
                    "Could not convert left-hand-side of '%' operator to a number",
                    "Could not convert right-hand-side of '%' operator to a number"};
        case Op::And:
            return {"could not find variable before '&'", "could not find variable after '&'",
                    "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number"};
        case Op::Or:
            return {"could not find variable before '|'", "could not find variable after '|'",
                    "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"};
        case Op::Xor:
            return {"could not find variable before '^'", "could not find variable after '^'",
                    "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"};
        case Op::Shl:
            return {"could not find variable before '<<'", "could not find variable after '<<'",
                    "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"};
        case Op::Shr:
            if (word & 0x8000)
                return {"could not find variable before '>>'", "could not find variable after '>>'",
                        "DoOr - could not convert lhs expr to a number #1",
                        "DoOr - could not convert rhs expr to a number #1"};
            return {"could not find variable before '>>'", "could not find variable after '>>'",
                    "DoOr - could not convert lhs expr to a number #2",
                    "DoOr - could not convert rhs expr to a number #2"};
        // Never asked for, since ClaimsMode turns Rem away in every mode.
        case Op::Rem: break;
    }
    return {"", "", "", ""};
}

// Runs one of the object model's conversions; a refused one raises the TypeError given. False when
// the conversion did not finish (an exception is pending either way).
bool Converted(int status, const char* typeError) {
    // Any other unfinished status has already left its own exception, so a second one must not
    // replace it.
    if (status == CONV_FAILED) JS_ThrowTypeError(typeError);
    return status == CONV_DONE;
}

bool ToNumber(const ScriptValue& v, double* out, const char* typeError) {
    ScriptValue number = ScriptValue::Real(0.0);
    // Leaves out untouched on failure, so callers must check the result before using the number.
    if (!Converted(F_JS_ToNumber(&number, &v), typeError)) return false;
    *out = ScriptValue_ToReal(number);
    ScriptValue_Free(&number);
    return true;
}

// The 32-bit integer of a value as the script bit operations read it (unsigned for >>>).
bool ToBits(const ScriptValue& v, bool asUnsigned, uint32_t* out, const char* typeError) {
    ScriptValue number = ScriptValue::Real(0.0);
    const int status = asUnsigned ? F_JS_ToUint32(&number, &v) : F_JS_ToInt32(&number, &v);
    if (!Converted(status, typeError)) return false;
    *out = asUnsigned ? static_cast<uint32_t>(number.real) : static_cast<uint32_t>(static_cast<int32_t>(number.real));
    return true;
}

// Script addition: both operands to primitives; a string on either side joins the two texts, else
// the two numbers are added. Returns false when an exception is pending.
bool ScriptAdd(const ScriptValue& left, const ScriptValue& right, ScriptValue* out) {
    static const char* const kPrimitive[] = {"Could not convert left-hand-side of add operator to a primitive",
                                             "Could not convert right-hand-side of add operator to a primitive"};
    static const char* const kText[] = {"Could not convert left-hand-side of add operator to a string",
                                        "Could not convert right-hand-side of add operator to a string"};
    ScriptValue primitive[2], text[2];
    const ScriptValue* operands[2] = {&left, &right};
    bool ok = true;
    // The left operand is converted first and the loop stops at the first failure, so at most one
    // exception is raised and the right operand's conversion does not run after a failed left one.
    for (int i = 0; i < 2 && ok; ++i)
        ok = Converted(F_JS_ToPrimitive(&primitive[i], operands[i], VALUE_UNDEFINED), kPrimitive[i]);
    // Checked only after both conversions, because an object may turn into a string as well: 1 +
    // "2" joins to "12", while 1 + 2 adds to 3.
    if (ok && (primitive[0].Kind() == VALUE_STRING || primitive[1].Kind() == VALUE_STRING)) {
        for (int i = 0; i < 2 && ok; ++i) ok = Converted(F_JS_ToString(&text[i], &primitive[i]), kText[i]);
        if (ok) {
            std::string joined = std::string(ScriptValue_GetCString(&text[0]) ? ScriptValue_GetCString(&text[0]) : "") +
                                 (ScriptValue_GetCString(&text[1]) ? ScriptValue_GetCString(&text[1]) : "");
            // A joined text beyond the string limit becomes empty, and the addition still counts
            // as done.
            if (!String_LengthAllowed(joined.size())) joined.clear();
            ScriptValue_InitString(out, joined.c_str());
        }
    } else if (ok) {
        // There is no instruction word at hand, so one is made up just to select the error texts.
        const ObjectTexts texts = ObjectTextsOf(Op::Add, 1u << 8);
        double a = 0, b = 0;
        ok = ToNumber(primitive[0], &a, texts.convertLeft) && ToNumber(primitive[1], &b, texts.convertRight);
        if (ok) *out = ScriptValue::Real(a + b);
    }
    // Runs on every path, so all four values are freed even if a conversion failed halfway and
    // some were never filled.
    for (int i = 0; i < 2; ++i) {
        ScriptValue_Free(&primitive[i]);
        ScriptValue_Free(&text[i]);
    }
    return ok;
}

uint8_t* ObjectBinary(Op op, uint32_t word, uint8_t* sp, VMCallFrame*) {
    ScriptValue right, left;
    // The right operand lies on top. Each load returns the address of the next cell, so base ends
    // up above both operands and the result goes there.
    const uint8_t* next = LoadStackCell(&right, T1(word), sp);
    next = LoadStackCell(&left, T2(word), next);
    uint8_t* base = const_cast<uint8_t*>(next);
    auto release = [&] {
        // Only variable and string cells hold something to give back; plain numbers are just
        // dropped.
        if (T1(word) == kVariable || T1(word) == kString) ScriptValue_Free(&right);
        if (T2(word) == kVariable || T2(word) == kString) ScriptValue_Free(&left);
    };
    const ObjectTexts texts = ObjectTextsOf(op, word);
    // Tested before any conversion. If both operands are unset, the left one is reported.
    if (left.Kind() == VALUE_UNSET || right.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError(left.Kind() == VALUE_UNSET ? texts.unsetLeft : texts.unsetRight);
        release();
        // With an exception pending, both operands are gone and no result is pushed; the failing
        // paths below do the same.
        return base;
    }
    // Mode 2 does not come this way: it falls through to the numeric branch, where strings are
    // converted instead of joined.
    if (op == Op::Add && Mode(word) == 1) {
        ScriptValue sum;
        const bool ok = ScriptAdd(left, right, &sum);
        release();
        return ok ? PushValue(base, sum) : base;
    }
    double r = 0;
    bool ok = true;
    if (op == Op::And || op == Op::Or || op == Op::Xor || op == Op::Shl || op == Op::Shr) {
        const bool logical = op == Op::Shr && (word & 0x8000);
        uint32_t a = 0, b = 0;
        // Stops at the first operand that fails. The switch below then works on zeros, and its
        // result is thrown away.
        ok = ToBits(left, logical, &a, texts.convertLeft) && ToBits(right, logical, &b, texts.convertRight);
        const auto signedA = static_cast<int32_t>(a);
        switch (op) {
            case Op::And: r = static_cast<int32_t>(a & b); break;
            case Op::Or: r = static_cast<int32_t>(a | b); break;
            case Op::Xor: r = static_cast<int32_t>(a ^ b); break;
            // Only the low five bits of the count are used, so a shift by 33 moves the bits by 1.
            case Op::Shl: r = static_cast<int32_t>(a << (b & 31)); break;
            // For -8 shifted by 1 the logical form reads 0xFFFFFFF8 and gives 2147483644; the
            // other keeps the sign and gives -4.
            default: r = logical ? static_cast<double>(a >> (b & 31)) : static_cast<double>(signedA >> (b & 31)); break;
        }
    } else {
        double a = 0, b = 0;
        ok = ToNumber(left, &a, texts.convertLeft) && ToNumber(right, &b, texts.convertRight);
        switch (op) {
            case Op::Add: r = a + b; break;
            case Op::Sub: r = a - b; break;
            case Op::Mul: r = a * b; break;
            // Plain IEEE division: a zero divisor gives infinity or NaN and raises nothing, unlike
            // the typed integer rules.
            case Op::Div: r = a / b; break;
            default: r = std::fmod(a, b); break;
        }
    }
    release();
    return ok ? PushReal(base, r) : base;
}

// Decides between ObjectBinary and the typed rules. The bit operations and shifts accept any
// nonzero mode; the arithmetic ones accept just those listed, and other modes fall back to the
// typed rules.
bool ClaimsMode(Op op, uint32_t mode) {
    if (mode == 0 || op == Op::Rem) return false;
    switch (op) {
        case Op::Add: return mode == 1 || mode == 2;
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod: return mode == 1;
        default: return true;
    }
}

// Two whole values that are both reals, under +, -, * or /: the common case, computed as the
// typed rules would (both unbox to doubles, the result is a real) without their bookkeeping. The
// result takes the left value's cell, which is recorded as a value already.
bool RealPair(Op op, uint32_t word, uint8_t* sp, uint8_t** top) {
    if (T1(word) != kVariable || T2(word) != kVariable || Mode(word) != 0) return false;
    if (op != Op::Add && op != Op::Sub && op != Op::Mul && op != Op::Div) return false;
    if (!AreTwoValueCells(sp)) return false;
    ScriptValue right, left;
    // A raw copy without taking ownership: reals hold no reference, and for other kinds the
    // function returns before the stack is changed, leaving Binary to load the cells properly.
    std::memcpy(static_cast<void*>(&right), sp, sizeof right);
    std::memcpy(static_cast<void*>(&left), sp + 16, sizeof left);
    // Nothing has been written up to here, so returning false leaves both cells as they were for
    // the general path.
    if (right.Kind() != VALUE_REAL || left.Kind() != VALUE_REAL) return false;
    const RealOp real = op == Op::Add   ? RealOp::Add
                        : op == Op::Sub ? RealOp::Sub
                        : op == Op::Mul ? RealOp::Mul
                                        : RealOp::Div;
    left.real = RealArithmetic(real, left.real, right.real);
    left.kind = VALUE_REAL;
    left.flags = 0;
    // Overwrites the left cell, 16 bytes above the right one; moving the top there pops a single
    // cell.
    std::memcpy(sp + 16, static_cast<const void*>(&left), sizeof left);
    *top = sp + 16;
    return true;
}

// Runs one binary instruction: first the shortcut for two reals, then the script-object modes,
// then the typed rules. The typed path loads both operands, converts them, computes, releases them
// and only then writes the result over their cells.
uint8_t* Binary(Op op, uint32_t word, uint8_t* sp, VMCallFrame* frame) {
    uint8_t* top = nullptr;
    if (RealPair(op, word, sp, &top)) return top;
    if (ClaimsMode(op, Mode(word))) return ObjectBinary(op, word, sp, frame);
    const OpTexts& texts = TextsOf(op);
    const uint32_t t1 = T1(word), t2 = T2(word);
    Operand right = ReadCell(t1, sp);
    // The right cell's size depends on its type, so it has to be skipped to reach the left
    // operand.
    Operand left = ReadCell(t2, sp + CellSize(t1));
    uint8_t* base = sp + CellSize(t1) + CellSize(t2);
    const bool asValue = t1 == kVariable || t2 == kVariable;
    const StringFailure cellFailure{texts.name};
    const bool keepsStrings = op == Op::Add || op == Op::Mul;
    const bool rightStringCell = t1 == kString, leftStringCell = t2 == kString;
    bool parsed = true;
    if (right.isValue) {
        // Div and Rem mark a boxed right operand with ":1:" in the string conversion message; the
        // other operations use "::".
        Unbox(right, op, texts.right, frame, {texts.name, op == Op::Div || op == Op::Rem});
    } else if (t1 == kString && !keepsStrings) {
        parsed = ParseString(right, frame, cellFailure);
    }
    // A left string cell is not parsed once a right string cell has failed, so such a pair reports
    // one conversion error. A boxed left operand is unboxed in any case.
    if (left.isValue)
        Unbox(left, op, texts.left, frame, cellFailure);
    else if (t2 == kString && !keepsStrings && parsed)
        ParseString(left, frame, cellFailure);

    Outcome outcome;
    // A type still at kVariable means unboxing failed. That was reported already, and the
    // operation's general text follows: adding an undefined variable on the right gives "DoAdd :1:
    // undefined value" and then "DoAdd :: Execution Error".
    bool matched = right.type != kVariable && left.type != kVariable && Compute(op, word, left, right, frame, &outcome);
    if (!matched) {
        VM_Fail(frame, "%s", texts.noRule);
        outcome = {};
    }
    // Must wait until Compute is done, which still reads the operands' texts when it joins or
    // repeats strings.
    ReleaseOperand(right, rightStringCell);
    ReleaseOperand(left, leftStringCell);
    return WriteOutcome(base, outcome, asValue);
}

// Gives each operation a function with the handler signature that the instruction table stores;
// the third parameter is not used.
#define BINARY(handlerName, op)                                                            \
    uint8_t* handlerName(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) { \
        return Binary(op, word, sp, frame);                                                \
    }
BINARY(DoMul, Op::Mul)
BINARY(DoDiv, Op::Div)
BINARY(DoRem, Op::Rem)
BINARY(DoMod, Op::Mod)
BINARY(DoAdd, Op::Add)
BINARY(DoSub, Op::Sub)
BINARY(DoAnd, Op::And)
BINARY(DoOr, Op::Or)
BINARY(DoXor, Op::Xor)
BINARY(DoShl, Op::Shl)
BINARY(DoShr, Op::Shr)
#undef BINARY

// ---- Unary ----

uint8_t* ObjectUnary(bool negate, uint32_t word, uint8_t* sp, VMCallFrame*) {
    ScriptValue v;
    uint8_t* base = const_cast<uint8_t*>(LoadStackCell(&v, T1(word), sp));
    bool owned = T1(word) == kVariable || T1(word) == kString;
    // Modes 1 and 2 differ in meaning. For negation, mode 1 flips the sign and mode 2 only
    // converts to a number; otherwise mode 1 is the logical not and mode 2 the bitwise one.
    const bool first = Mode(word) == 1;
    if (v.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError(
            negate
                ? (first ? "could not find lhs variable in unary-" : "could not find lhs variable in unary - #2")
                : (first ? "could not find lhs variable in logical not" : "could not find lhs variable in binary not"));
        return base;
    }
    if (!negate && first) {
        bool truth = JS_ToBoolean(&v);
        if (owned) ScriptValue_Free(&v);
        // The logical not pushes an int32 of 0 or 1, while the other results of this function are
        // reals.
        return PushInt32(base, truth ? 0 : 1);
    }
    double d = 0;
    uint32_t bits = 0;
    bool ok = negate ? ToNumber(v, &d, "Unary - could not convert expr to a number")
                     : ToBits(v, false, &bits, "Unary ~ could not convert expr to a number");
    if (owned) ScriptValue_Free(&v);
    if (!ok) return base;
    if (negate) {
        if (first) {
            if (std::isnan(d)) {
                // A NaN is replaced by one fixed bit pattern, so the result does not depend on
                // which NaN came in.
                uint64_t nanBits = 0x7FFFFFFFFFFFFFFFull;
                std::memcpy(&d, &nanBits, sizeof d);
            } else {
                d = -d;
            }
        }
        return PushReal(base, d);
    }
    // Inverted in 32 bits and read as signed: 5 becomes -6, pushed as -6.0.
    return PushReal(base, static_cast<double>(static_cast<int32_t>(~bits)));
}

// Negates or inverts the top cell. Numeric cells and variables are rewritten in place and keep
// their size, so sp comes back unchanged; a string cell is popped and a real pushed instead.
uint8_t* Unary(bool negate, uint32_t word, uint8_t* sp, VMCallFrame* frame) {
    if (Mode(word) == 1 || Mode(word) == 2) return ObjectUnary(negate, word, sp, frame);
    const StringFailure failure{negate ? "DoNeg" : "DoNot"};
    switch (T1(word)) {
        case kDouble: {
            double d = Load<double>(sp);
            // The inversion works on the truncated integer: 5.7 becomes 5, and ~5 gives -6.0.
            Store(sp, negate ? -d : static_cast<double>(~Real_TruncToInt64(d)));
            return sp;
        }
        case kFloat: {
            float f = Load<float>(sp);
            Store(sp, negate ? -f : static_cast<float>(~Real_TruncToInt32(f)));
            return sp;
        }
        case kInt32: {
            uint32_t i = Load<uint32_t>(sp);
            // Computed as unsigned, so negating -2147483648 wraps to itself instead of
            // overflowing.
            Store(sp, negate ? 0u - i : ~i);
            return sp;
        }
        case kInt64: {
            uint64_t l = Load<uint64_t>(sp);
            Store(sp, negate ? 0ull - l : ~l);
            return sp;
        }
        case kBool: {
            int32_t b = Load<int32_t>(sp);
            // Not on a bool cell is logical, giving 0 or 1, unlike the bitwise inversion of the
            // integer types.
            Store(sp, negate ? static_cast<int32_t>(0u - static_cast<uint32_t>(b)) : (b == 0 ? 1 : 0));
            return sp;
        }
        case kString: {
            Operand o = ReadCell(kString, sp);
            uint8_t* base = sp + CellSize(kString);
            bool ok = ParseString(o, frame, failure);
            RefString_Release(o.s);
            // Text that does not parse counts as 0, so there is still a result to push: -0.0 for
            // negation and -1.0 for not.
            double d = ok ? o.d : 0;
            return PushReal(base, negate ? -d : static_cast<double>(~Real_TruncToInt64(d)));
        }
        case kVariable: {
            ScriptValue v = LoadValue(sp);
            const char* prefix = "DoNeg :1: ";
            switch (v.Kind()) {
                case VALUE_REAL:
                case VALUE_BOOL: v.real = negate ? -v.real : static_cast<double>(~Real_TruncToInt64(v.real)); break;
                case VALUE_INT32:
                    v.v32 = negate ? static_cast<int32_t>(0u - static_cast<uint32_t>(v.v32)) : ~v.v32;
                    break;
                case VALUE_INT64:
                    v.v64 = negate ? static_cast<int64_t>(0ull - static_cast<uint64_t>(v.v64)) : ~v.v64;
                    break;
                case VALUE_STRING: {
                    Operand o;
                    // Only borrows the string, so the value is freed after parsing and the record
                    // is not released separately.
                    o.s = v.str;
                    bool ok = ParseString(o, frame, failure);
                    ScriptValue_Free(&v);
                    double d = ok ? o.d : 0;
                    v = ScriptValue::Real(negate ? -d : static_cast<double>(~Real_TruncToInt64(d)));
                    break;
                }
                case VALUE_PTR:
                    if (negate)
                        VM_Fail(frame, "%sillegal pointer use", prefix);
                    else
                        VM_Fail(frame, "DoNot :: Malformed variable");
                    break;
                case VALUE_UNDEFINED:
                    if (negate)
                        VM_Fail(frame, "%sundefined value", prefix);
                    else
                        VM_Fail(frame, "DoNot :: Malformed variable");
                    break;
                case VALUE_ARRAY:
                    VM_Fail(frame, negate ? "DoNeg :1: illegal array use" : "DoNot :: illegal array use");
                    break;
                default: VM_Fail(frame, negate ? "DoNeg :1: Malformed variable" : "DoNot :: Malformed variable"); break;
            }
            // After a failure the loaded value goes back as it was, so the cell still holds a
            // valid variable.
            StoreValue(sp, v);
            return sp;
        }
        default: return sp;
    }
}

uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) { return Unary(true, word, sp, frame); }
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) { return Unary(false, word, sp, frame); }

}  // namespace

RefString* VM_JoinStrings(const RefString* left, const RefString* right) {
    // Both lengths are passed along with the texts, and a null operand joins as an empty text.
    RefString* joined =
        RefString_Joined(TextOf(left), RefString_TextLength(left), TextOf(right), RefString_TextLength(right));
    return joined ? joined : RefString_FromText("");  // longer than a string may be
}

// Fills slots 8 to 20 of the instruction table. Negation and not sit between Xor and Shl, so a
// slot is not simply the Op value plus 8 from there on: Xor is 8 and goes to 16, but Shl is 9 and
// goes to 19.
void VM_InstallArithmetic(VMInstructionHandler* table) {
    table[8] = DoMul;
    table[9] = DoDiv;
    table[10] = DoRem;
    table[11] = DoMod;
    table[12] = DoAdd;
    table[13] = DoSub;
    table[14] = DoAnd;
    table[15] = DoOr;
    table[16] = DoXor;
    table[17] = DoNeg;
    table[18] = DoNot;
    table[19] = DoShl;
    table[20] = DoShr;
}
