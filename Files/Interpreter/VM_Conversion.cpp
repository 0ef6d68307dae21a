// conv turns the top cell into another data type; set compares the two top cells and pushes a
// bool. Numbers compare within the math epsilon.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/StringParse.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/ValueText.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_RealOps.h"
#include "Files/Support/Support_Math.h"
#include "Files/javascript/JS_Compare.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Platform/MemoryManager.h"

using namespace vm;

namespace {

// Output longer than 63 characters is cut by vsnprintf. The formats used here stay below that: the
// longest, %lld of the lowest int64, takes 20 characters. The attribute lets the compiler check
// the arguments against the format.
RefString* NewText(const char* format, ...) __attribute__((format(printf, 1, 2)));
RefString* NewText(const char* format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return RefString_FromText(text);
}

// A null record and a record without text both read as "", so the result can go straight to strcmp
// or a parser.
const char* TextOf(const RefString* record) { return record && record->text ? record->text : ""; }

// Writes a destination cell of type `to` below base; returns the new top.
struct Converted {
    // DoConv fills only the field that the destination type reads: d for double and float, l for
    // the integers and bool, s for a string, v for a value. The others keep their defaults.
    double d = 0;
    int64_t l = 0;
    RefString* s = nullptr;
    ScriptValue v;
};

// The stack grows down and base is the first byte past the popped source, so each case lowers it
// by the size of the new cell. DoConv gives up before this call on a type it has no rule for, so
// it does not rely on the default case.
uint8_t* WriteCell(uint8_t* base, uint32_t to, const Converted& c) {
    switch (to) {
        case kDouble:
            base -= 8;
            Store(base, c.d);
            return base;
        case kFloat:
            base -= 4;
            Store(base, static_cast<float>(c.d));
            return base;
        case kInt32:
        // A bool is stored as an int32 cell, 0 or 1.
        case kBool: return PushInt32(base, static_cast<int32_t>(c.l));
        case kInt64:
            base -= 8;
            Store(base, c.l);
            return base;
        case kString: return PushString(base, c.s);
        case kVariable: return PushValue(base, c.v);
        default: return base;
    }
}

uint8_t* ObjectConv(uint32_t word, uint8_t* sp, VMCallFrame*) {
    ScriptValue v;
    uint8_t* base = const_cast<uint8_t*>(LoadStackCell(&v, T1(word), sp));
    // Of the cell types, these two are the ones whose loaded value is treated as holding a
    // reference that must be given back.
    bool owned = T1(word) == kVariable || T1(word) == kString;
    // As with the failures further down, the operand is popped and nothing is pushed once an
    // exception has been thrown.
    if (v.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("could not find lhs variable on conv");
        return base;
    }
    // Bit 0 is tested first, so mode 3, which has both bits, also yields the truth and not the
    // number.
    if (Mode(word) & 1) {
        bool truth = JS_ToBoolean(&v);
        if (owned) ScriptValue_Free(&v);
        return PushInt32(base, truth ? 1 : 0);
    }
    ScriptValue number = ScriptValue::Real(0.0);
    int status = F_JS_ToNumber(&number, &v);
    // Freed before the status is looked at, so success and failure both release the operand.
    if (owned) ScriptValue_Free(&v);
    // Only CONV_FAILED throws the TypeError here; another status that is not CONV_DONE leaves
    // without raising a second one.
    if (status != CONV_DONE) {
        if (status == CONV_FAILED) JS_ThrowTypeError("DoConv - could not convert expr to a number");
        return base;
    }
    double d = ScriptValue_ToReal(number);
    ScriptValue_Free(&number);
    return PushReal(base, d);
}

// Works in three stages: a value cell is unboxed so that `from` names what it holds, the source is
// read into d, l or s, and the pair (from, to) picks the rule that fills c. WriteCell runs last,
// once the source has been read and released.
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    // Odd modes ask for the truth of the value, modes with bit 1 (and bit 0 clear) for its number;
    // the others convert by the typed rules.
    if (Mode(word) & 3) return ObjectConv(word, sp, frame);
    uint32_t from = T1(word);
    const uint32_t to = T2(word);
    // Taken before unboxing changes `from`: a value that holds an int32 must still pop its whole
    // 16-byte cell, not 4 bytes.
    const int32_t sourceSize = CellSize(from);
    ScriptValue value;
    if (from == kVariable) {
        value = LoadValue(sp);
        switch (value.Kind()) {
            case VALUE_REAL:
            // A bool inside a value is read through its real field and follows the double rules.
            // With 1 in that field, conversion to a string gives "1", while a bool cell gives
            // "true".
            case VALUE_BOOL: from = kDouble; break;
            case VALUE_STRING: from = kString; break;
            case VALUE_INT32: from = kInt32; break;
            case VALUE_INT64: from = kInt64; break;
            case VALUE_UNDEFINED:
            case VALUE_NULL:
                // Only a conversion to bool accepts undefined or null. For other targets `from`
                // stays kVariable, so after the error is reported the fallback case for kVariable
                // supplies the result.
                if (to == kBool)
                    from = kBool;
                else
                    VM_Fail(frame, "DoConv :1: illegal undefined/null use");
                break;
            case VALUE_PTR: VM_Fail(frame, "DoConv :1: illegal pointer use"); break;
            case VALUE_ARRAY: VM_Fail(frame, "DoConv :1: illegal array use"); break;
            // The one kind that returns at once, with the source cell still on the stack; the
            // other errors go on to the fallback readings.
            case VALUE_UNSET: VM_Fail(frame, "DoConv :1: Could not find variable"); return sp;
            // Kinds without a case above, objects among them, end here.
            default: VM_Fail(frame, "DoConv :1: Malformed variable"); break;
        }
    }
    // The source as plain numbers.
    double d = 0;
    int64_t l = 0;
    RefString* s = nullptr;
    const uint8_t* cell = sp;
    // Asked of the instruction word because `from` may have been rewritten. It decides whether the
    // payload comes from the unboxed copy or from the raw cell, and later who owns the string
    // reference.
    const bool fromValue = T1(word) == kVariable;
    switch (from) {
        case kDouble: d = fromValue ? value.real : Load<double>(cell); break;
        case kFloat: d = Load<float>(cell); break;
        case kInt32: l = fromValue ? value.v32 : Load<int32_t>(cell); break;
        case kInt64: l = fromValue ? value.v64 : Load<int64_t>(cell); break;
        case kBool: l = fromValue ? static_cast<int64_t>(value.real) : Load<int32_t>(cell); break;
        case kString: s = fromValue ? value.str : Load<RefString*>(cell); break;
        default: break;
    }
    // The result is written downward from here and may cover the source. With an int32 at address
    // 100, base is 104 and a double result fills 96 to 103, so the source has to be read before
    // WriteCell.
    uint8_t* base = sp + sourceSize;
    Converted c;
    bool done = true;
    bool releaseString = false;
    switch (from) {
        case kDouble:
        case kFloat:
            switch (to) {
                case kDouble: c.d = from == kFloat ? std::trunc(d) : d; break;
                case kFloat: c.d = d; break;
                case kInt32: c.l = Real_TruncToInt32(d); break;
                case kInt64: c.l = Real_TruncToInt64(d); break;
                // The threshold is one half, not zero: 0.6 gives true, while 0.5, -1 and NaN give
                // false.
                case kBool: c.l = d > 0.5; break;
                // %g keeps six significant digits: 0.1 gives "0.1" and 1234567 gives
                // "1.23457e+06".
                case kString: c.s = NewText("%g", d); break;
                case kVariable: c.v = ScriptValue::Real(d); break;
                default: done = false;
            }
            break;
        case kInt32:
        case kInt64:
            switch (to) {
                case kDouble:
                case kFloat: c.d = static_cast<double>(l); break;
                // An int64 keeps its low 32 bits, so 4294967297 becomes 1.
                case kInt32: c.l = static_cast<int32_t>(l); break;
                case kInt64: c.l = l; break;
                // Only positive integers are true; -1 gives false.
                case kBool: c.l = l > 0; break;
                case kString:
                    c.s = from == kInt32 ? NewText("%d", static_cast<int32_t>(l))
                                         : NewText("%lld", static_cast<long long>(l));
                    break;
                case kVariable:
                    // A double holds every int32 exactly, so an int32 becomes a real. An int64
                    // keeps its own kind, since a double cannot hold all integers beyond 2^53.
                    c.v = from == kInt32 ? ScriptValue::Real(static_cast<double>(l)) : ScriptValue::Int64(l);
                    break;
                default: done = false;
            }
            break;
        case kBool:
            switch (to) {
                case kDouble:
                // Whatever nonzero number the bool cell holds, the result is normalized to 1.
                case kFloat: c.d = l ? 1.0 : 0.0; break;
                case kInt32:
                case kInt64:
                case kBool: c.l = l ? 1 : 0; break;
                case kString: c.s = RefString_FromText(l ? "true" : "false"); break;
                case kVariable: c.v = ScriptValue::Bool(l != 0); break;
                default: done = false;
            }
            break;
        case kString: {
            const char* text = TextOf(s);
            bool failed = false;
            // A string cell's reference ends here; a value's goes with the value, freed below.
            releaseString = !fromValue && to != kString && to != kVariable;
            switch (to) {
                case kDouble:
                case kFloat: c.d = String_ToRealChecked(text, true, &failed); break;
                // Parsed as an int64 first and then cut to the low 32 bits: a text that parses to
                // 4294967296 gives 0.
                case kInt32: c.l = static_cast<int32_t>(String_ToInt64Checked(text, true, &failed)); break;
                case kInt64: c.l = String_ToInt64Checked(text, true, &failed); break;
                case kBool: {
                    bool parsed = String_ToBoolChecked(text, true, &failed);
                    c.l = parsed ? 1 : 0;
                    break;
                }
                // The record passes to the new cell together with its reference, which is why
                // neither release below runs for this case.
                case kString: c.s = s; break;
                case kVariable:
                    // Builds a string value around the same record and takes over its reference,
                    // with no new one added.
                    c.v.kind = VALUE_STRING;
                    c.v.flags = 0;
                    c.v.str = s;
                    break;
                default: done = false;
            }
            break;
        }
        case kVariable: {
            // After an unboxing error: the argument fetchers' readings of the value.
            switch (to) {
                case kDouble: c.d = VLGetReal(&value, 0); break;
                case kFloat: c.d = VLGetFloat(&value, 0); break;
                case kInt32: c.l = VLGetInt32(&value, 0); break;
                case kInt64: c.l = VLGetInt64(&value, 0); break;
                case kBool: c.l = VLGetBool(&value, 0); break;
                case kString: {
                    // A null text becomes an empty string. The buffer is separate from the record
                    // and is freed here.
                    char* text = ScriptValue_ToNewText(value, 32);
                    c.s = RefString_FromText(text ? text : "");
                    Mem_Free(text);
                    break;
                }
                default: done = false;
            }
            break;
        }
        // Reached when the source type has no rule. Like an unknown destination, it ends in the
        // execution error below, with the source left on the stack.
        default: done = false;
    }
    if (!done) {
        VM_Fail(frame, "DoConv :: Execution Error");
        return sp;
    }
    // Waits until after the parsing, because `text` points into this record.
    if (releaseString) RefString_Release(s);
    // A value is freed here unless its string moved into c; freeing it then would drop the
    // reference that the new cell now holds.
    if (fromValue && !(from == kString && (to == kString || to == kVariable))) ScriptValue_Free(&value);
    return WriteCell(base, to, c);
}

// ---- set ----

struct Side {
    // The type the operand is compared as. For a value cell ReadSide replaces it with the type of
    // the content, so a value holding a string compares like a string cell.
    uint32_t type;
    double d = 0;
    int64_t l = 0;
    RefString* s = nullptr;
    // Remembers that the cell was a value after `type` has changed, so that DoSet releases the
    // operand once and in the right way.
    bool isValue = false;
    ScriptValue value{};
};

// Reads one operand without popping it. The side then stands for the cell's reference, which DoSet
// gives back after the comparison. `malformed` tells the two operands apart in the error text.
Side ReadSide(uint32_t type, const uint8_t* at, VMCallFrame* frame, const char* malformed) {
    Side side{type};
    switch (type) {
        case kDouble: side.d = Load<double>(at); break;
        case kFloat: side.d = Load<float>(at); break;
        case kInt32:
        case kBool: side.l = Load<int32_t>(at); break;
        case kInt64: side.l = Load<int64_t>(at); break;
        case kString: side.s = Load<RefString*>(at); break;
        case kVariable: {
            side.isValue = true;
            side.value = LoadValue(at);
            const ScriptValue& v = side.value;
            switch (v.Kind()) {
                // A bool inside a value compares as a double, unlike a bool cell, which keeps its
                // own type and rules.
                case VALUE_REAL:
                case VALUE_BOOL:
                    side.type = kDouble;
                    side.d = v.real;
                    break;
                case VALUE_STRING:
                    side.type = kString;
                    side.s = v.str;
                    break;
                case VALUE_INT32:
                    side.type = kInt32;
                    side.l = v.v32;
                    break;
                // These end as an int64 with the address, so two of them compare by identity and
                // not by content.
                case VALUE_ARRAY:
                case VALUE_PTR:
                case VALUE_OBJECT:
                    side.type = kInt32;
                    side.l = static_cast<int32_t>(reinterpret_cast<intptr_t>(v.ptr));
                    side.d = static_cast<double>(reinterpret_cast<intptr_t>(v.ptr));
                    side.type = kInt64;
                    side.l = reinterpret_cast<intptr_t>(v.ptr);
                    break;
                case VALUE_INT64:
                    side.type = kInt64;
                    side.l = v.v64;
                    break;
                // kImmediate serves as the mark for undefined, which Compare looks for on both
                // sides.
                case VALUE_UNDEFINED: side.type = kImmediate; break;
                // The type stays kVariable, which none of Compare's rules accept, so if VM_Fail
                // returns the pair counts as unequal.
                default: VM_Fail(frame, "%s", malformed); break;
            }
            break;
        }
        default: break;
    }
    return side;
}

// Bool is left out because it has a rule of its own beside a double.
bool IsNumeric(uint32_t t) { return t == kDouble || t == kInt32 || t == kInt64; }

// Takes kinds 1 to 6 and tries the rules in order: numbers, a double beside a bool, two strings, a
// string beside a number, two undefined. Most rules reduce the pair to left minus right and let
// Relation judge that against the epsilon. Kind 3 is equality, 4 inequality, and 2 and 5 are the
// orderings that include equality.
bool Compare(int kind, Side& left, Side& right) {
    const double epsilon = g_MathEpsilon;
    const uint32_t L = left.type, R = right.type;
    auto asReal = [](const Side& s) { return s.type == kDouble ? s.d : static_cast<double>(s.l); };
    bool intLike = (L == kInt32 || L == kBool) && (R == kInt32 || R == kBool);
    if ((IsNumeric(L) && IsNumeric(R) && !((L == kBool) || (R == kBool))) || intLike) {
        double difference;
        if (L == kDouble || R == kDouble) {
            double a = asReal(left), b = asReal(right);
            difference = a - b;
            // Infinity minus infinity of the same sign is NaN, yet the two must count as equal.
            // Opposite signs give an infinite difference, and a NaN operand keeps its NaN.
            if (std::isnan(difference) && std::isinf(a) && std::isinf(b)) difference = 0;
        } else {
            // Subtracted as unsigned because signed overflow is undefined in C++. For 5 and 7 the
            // unsigned result wraps and reads back as -2.
            difference = static_cast<double>(
                static_cast<int64_t>(static_cast<uint64_t>(left.l) - static_cast<uint64_t>(right.l)));
        }
        return Relation(kind, difference, epsilon);
    }
    if ((L == kDouble && R == kBool) || (L == kBool && R == kDouble)) {
        // The fraction of the difference is dropped: 1.5 against true gives 0.5, which becomes 0
        // and counts as equal, while 2 against true gives 1.
        return Relation(kind, std::trunc(asReal(left) - asReal(right)), epsilon);
    }
    if (L == kString && R == kString) {
        int order;
        // A missing record or text compares as the empty string.
        if (!left.s || !right.s || !left.s->text || !right.s->text) {
            const char* a = TextOf(left.s);
            const char* b = TextOf(right.s);
            order = std::strcmp(a, b);
        } else {
            order = std::strcmp(left.s->text, right.s->text);
        }
        // strcmp yields a whole number by byte order, so the epsilon is 0 and only identical texts
        // are equal.
        return Relation(kind, order, 0);
    }
    if ((L == kString && (IsNumeric(R) || R == kBool || R == kFloat)) ||
        (R == kString && (IsNumeric(L) || L == kBool || L == kFloat))) {
        Side& text = L == kString ? left : right;
        bool failed = false;
        double parsed = String_ToRealChecked(TextOf(text.s), false, &failed);
        // A text that is no number is unequal to every number, so kinds 3 and 4 have an answer. An
        // ordering has none and is a fatal error.
        if (failed) {
            if (kind == 3) return false;
            if (kind == 4) return true;
            Error_Fatal("unable to convert string \"%s\" to float", TextOf(text.s));
            return false;
        }
        // The string may be on either side; putting the parsed number back in its own place keeps
        // the sign of a - b right.
        double a = L == kString ? parsed : asReal(left);
        double b = R == kString ? parsed : asReal(right);
        return Relation(kind, a - b, epsilon);
    }
    // Two undefined operands are equal, so the kinds that include equality hold. Pairs that
    // matched no rule, such as undefined and 5, satisfy only inequality.
    if (L == kImmediate && R == kImmediate) return kind == 3 || kind == 2 || kind == 5;
    return kind == 4;
}

// A comparison operand that is a real: a double cell, or a value cell holding a real.
bool RealOperand(uint32_t type, const uint8_t* at, double* out) {
    if (type == kDouble) {
        *out = Load<double>(at);
        return true;
    }
    if (type != kVariable || !IsValueCell(at)) return false;
    ScriptValue value;
    // A plain copy of the bytes that takes no reference. The output is written even when the kind
    // turns out not to be a real, so it may be used only after a true result.
    std::memcpy(static_cast<void*>(&value), at, sizeof value);
    *out = value.real;
    return value.Kind() == VALUE_REAL;
}

// The relation a comparison of kinds 7 to 10 asks for, as the script's <, >, <= and >= give it:
// x < y itself, y < x, and the negations of y < x and x < y; a comparison with NaN is false.
// Returns false when an exception is pending.
bool ScriptRelation(int kind, const ScriptValue& left, const ScriptValue& right, bool* result) {
    // Kind 9 on 2 and 3 computes 3 < 2, which is false, and negates it to true. The last argument
    // tells the comparison which operand to convert first, so that the script's left operand still
    // goes first after the swap.
    const bool swapped = kind == 8 || kind == 9;
    ScriptValue less;
    const int status = swapped ? JS_AbstractRelationalCompare(&less, &right, &left, false)
                               : JS_AbstractRelationalCompare(&less, &left, &right, true);
    if (status != CONV_DONE) return false;
    // Undefined stands for a comparison with NaN. It is tested before the negation below, which
    // could otherwise turn NaN into true for kinds 9 and 10.
    if (less.Kind() == VALUE_UNDEFINED)
        *result = false;
    else
        *result = (less.real != 0) != (kind == 9 || kind == 10);
    return true;
}

// `in`: whether the object on the right, or an object along its prototype chain, has a property
// named by the left operand's text. Returns false when an exception is pending.
bool ScriptIn(const ScriptValue& left, const ScriptValue& right, bool* result) {
    if (right.Kind() != VALUE_OBJECT || !right.obj) {
        JS_ThrowTypeError("right-hand side of in operator must be an object");
        return false;
    }
    ScriptValue name;
    const int status = F_JS_ToString(&name, &left);
    if (status != CONV_DONE) {
        if (status == CONV_FAILED) JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
        ScriptValue_Free(&name);
        return false;
    }
    ScriptValue found;
    const char* text = ScriptValue_GetCString(&name);
    // A missing property leaves VALUE_UNSET, so one that exists but holds undefined still counts
    // as found. The name is freed only after the lookup has used its text.
    JS_GetProperty(right.obj, &found, text ? text : "");
    *result = found.Kind() != VALUE_UNSET;
    ScriptValue_Free(&name);
    return true;
}

// Kinds 7 to 15: the script comparisons of two values. An unset operand is a ReferenceError; after
// an exception both operands are popped and nothing is pushed.
uint8_t* ScriptCompare(int kind, uint32_t word, uint8_t* sp, uint8_t* base) {
    const uint32_t t1 = T1(word), t2 = T2(word);
    ScriptValue right, left;
    // The right operand was pushed last and lies at sp; the left one lies just above it, past a
    // cell of t1's size.
    LoadStackCell(&right, t1, sp);
    LoadStackCell(&left, t2, sp + CellSize(t1));
    // Each way out runs this exactly once, and only for cell types that hold references.
    auto release = [&] {
        if (t1 == kVariable || t1 == kString) ScriptValue_Free(&right);
        if (t2 == kVariable || t2 == kString) ScriptValue_Free(&left);
    };
    const bool leftUnset = left.Kind() == VALUE_UNSET;
    if (leftUnset || right.Kind() == VALUE_UNSET) {
        const char* message;
        if (kind <= 10)
            message = "could not find lhs variable on assignment";
        else if (kind == 11)
            message = leftUnset ? "could not find variable before 'in'" : "could not find variable after 'in'";
        else if (kind <= 13)
            message =
                leftUnset ? "could not find variable before comparison" : "could not find variable after comparison";
        else if (kind == 14)
            message = leftUnset ? "could not find variable before '==='" : "could not find variable after '==='";
        else
            message = leftUnset ? "could not find variable before '!=='" : "could not find variable after '!=='";
        JS_ThrowReferenceError(message);
        release();
        return base;
    }
    bool result = false;
    bool ok = true;
    if (kind <= 10) {
        ok = ScriptRelation(kind, left, right, &result);
    } else if (kind == 11) {
        ok = ScriptIn(left, right, &result);
    } else if (kind <= 13) {
        // Kind 12 asks for loose equality and 13 for its negation. When the comparison throws,
        // `result` is ignored because ok is false.
        ScriptValue equal = ScriptValue::Real(0.0);
        ok = JS_AbstractEquals(&equal, &left, &right) == CONV_DONE;
        result = (equal.real != 0) == (kind == 12);
    } else {
        result = JS_StrictEquals(&left, &right) == (kind == 14);
    }
    release();
    // The result goes below base, over the operands' place, so they are released first.
    return ok ? PushInt32(base, result ? 1 : 0) : base;
}

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    const int kind = static_cast<int>(Mode(word));
    const uint32_t t1 = T1(word), t2 = T2(word);
    // The stack top once both operands are popped.
    uint8_t* base = sp + CellSize(t1) + CellSize(t2);
    double a = 0, b = 0;
    // Tried before ReadSide. Reals hold no references, so the cells can be dropped without a
    // release, and an operand that is no real falls through with nothing changed.
    if (kind >= 1 && kind <= 6 && RealOperand(t1, sp, &b) && RealOperand(t2, sp + CellSize(t1), &a)) {
        // Two reals (a value or a double cell each), the common case: compared as the typed rules
        // compare two doubles.
        return PushInt32(base, RealRelation(kind, a, b) ? 1 : 0);
    }
    if (kind >= 7) return ScriptCompare(kind, word, sp, base);
    Side right = ReadSide(t1, sp, frame, "DoSet :1: Malformed variable");
    Side left = ReadSide(t2, sp + CellSize(t1), frame, "DoSet :2: Malformed variable");
    // Kind 0 names no relation and gives false.
    bool result = kind >= 1 && kind <= 6 && Compare(kind, left, right);
    for (Side* side : {&left, &right}) {
        // Tested before the string type: a value holding a string also has type kString, and its
        // reference must be released only once, through the value.
        if (side->isValue)
            ScriptValue_Free(&side->value);
        else if (side->type == kString)
            RefString_Release(side->s);
    }
    return PushInt32(base, result ? 1 : 0);
}

}  // namespace

// The indices are the five-bit dispatch field of the instruction word; VM_Decode.cpp uses the same
// numbers as kConvOp and kCompareOp, so they must change together.
void VM_InstallConversion(VMInstructionHandler* table) {
    table[7] = DoConv;
    table[21] = DoSet;
}
