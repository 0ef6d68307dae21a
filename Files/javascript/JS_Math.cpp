// The Math object: eight read-only constants and eighteen functions over doubles.
#include <cmath>
#include <cstdint>
#include <limits>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Support/Support_Random.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"

namespace {

// Implements the script-visible Math functions and publishes them, with the constants, as one
// global object. Each native routine converts its arguments through NumberArg, computes in doubles
// and stores through SetNumber; when a conversion fails it returns with the result untouched and
// the exception pending. One-argument functions share the Unary template, max and min share
// Extreme, and pow goes through Power, which settles the special cases before the C library is
// asked. JS_InitMath walks the two tables and needs the function prototype to exist already.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

void SetNumber(ScriptValue& result, double x) {
    ScriptValue_Clear(&result);
    result = ScriptValue::Real(x);
}

// Argument i as a number; false (a TypeError raised, or an exception passed on) when it has none.
bool NumberArg(const ScriptValue* args, int i, double* out) {
    ScriptValue number;
    const int status = F_JS_ToNumber(&number, &args[i]);
    // Only CONV_FAILED raises an error here; with the other unsuccessful statuses an exception is
    // already on its way.
    if (status == CONV_FAILED) JS_ThrowTypeError("NoMessage");
    if (status != CONV_DONE) {
        ScriptValue_Free(&number);
        return false;
    }
    // The conversion may deliver an integer kind, so the matching field has to be read.
    switch (number.Kind()) {
        case VALUE_INT32: *out = number.v32; break;
        case VALUE_INT64: *out = static_cast<double>(number.v64); break;
        default: *out = number.real; break;
    }
    return true;
}

// Taking F as a template argument gives each function its own routine with the TRoutine signature,
// so the table needs no extra data. A call without arguments yields NaN.
template <double (*F)(double)>
void Unary(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) {
        SetNumber(result, kNaN);
        return;
    }
    double x = 0;
    if (NumberArg(args, 0, &x)) SetNumber(result, F(x));
}

double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

// Halves away from zero, through a 32-bit integer: anything outside that range gives 0.
double Round(double x) {
    const double r = std::round(x);
    // Written as a negated range test so that NaN fails it too. 3e9 rounds to itself, lies outside
    // and gives 0.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    // The integer step also drops the sign of zero: -0.4 rounds to -0.0 and comes back as 0.0.
    return static_cast<double>(static_cast<int32_t>(r));
}

void Atan2(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) {
        SetNumber(result, kNaN);
        return;
    }
    double y = 0, x = 0;
    // The first argument is y. If it fails to convert, x is not converted at all.
    if (NumberArg(args, 0, &y) && NumberArg(args, 1, &x)) SetNumber(result, std::atan2(y, x));
}

void Extreme(bool max, ScriptValue& result, int argc, ScriptValue* args) {
    // Starting from the opposite infinity makes it the answer for an empty argument list: max() is
    // -Infinity.
    double best = max ? -kInfinity : kInfinity;
    for (int i = 0; i < argc; ++i) {
        double x = 0;
        if (!NumberArg(args, i, &x)) return;
        // A NaN sticks, because later comparisons with it are false: 1, NaN, 3 leaves best at 1,
        // NaN, NaN. Equal values keep the earlier one, so max(-0, 0) is -0.
        if (std::isnan(x) || (max ? x > best : x < best)) best = x;
    }
    SetNumber(result, best);
}

void Max(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Extreme(true, result, argc, args);
}
void Min(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Extreme(false, result, argc, args);
}

// The range test comes first because casting a double outside the int32 range is undefined. Whole
// numbers beyond it, such as 4294967296, count as non-integers.
bool IsInteger(double v) { return v >= -2147483648.0 && v <= 2147483647.0 && v == static_cast<int32_t>(v); }
bool IsOddInteger(double v) { return IsInteger(v) && (static_cast<int32_t>(v) & 1) != 0; }
// Tells -0.0 from 0.0, which a comparison with zero cannot.
bool IsSignPositive(double v) { return !std::signbit(v); }

// The order of the tests matters, since each one relies on the earlier cases being gone.
double Power(double x, double y) {
    if (std::isnan(y)) return kNaN;
    // Tested before x is checked for NaN, so pow(NaN, 0) is 1.
    if (y == 0) return 1;
    if (std::isnan(x)) return kNaN;
    if (std::isinf(y)) {
        const double a = std::fabs(x);
        if (a > 1) return y > 0 ? kInfinity : 0.0;
        // std::pow would return 1 for a base of 1 or -1 with an infinite exponent; here it is NaN.
        if (a == 1) return kNaN;
        return y > 0 ? 0.0 : kInfinity;
    }
    if (x == kInfinity) return y > 0 ? kInfinity : 0.0;
    if (x == -kInfinity) {
        // An odd exponent keeps the minus sign: -Infinity to the power 3 is -Infinity, to the
        // power -3 it is -0.
        if (y > 0) return IsOddInteger(y) ? -kInfinity : kInfinity;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    if (x == 0 && IsSignPositive(x)) return y > 0 ? 0.0 : kInfinity;
    // Only negative zero gets here.
    if (x == 0) {
        if (y > 0) return IsOddInteger(y) ? -0.0 : 0.0;
        return IsOddInteger(y) ? -kInfinity : kInfinity;
    }
    // A negative base needs a whole exponent: (-2)^3 is -8, while (-8)^(1/3) falls through to NaN.
    if (IsSignPositive(x) || IsInteger(y)) return std::pow(x, y);
    return kNaN;
}

void Pow(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) {
        SetNumber(result, kNaN);
        return;
    }
    double y = 0, x = 0;
    // The exponent is converted before the base, so its error is the one raised when both would
    // fail.
    if (NumberArg(args, 1, &y) && NumberArg(args, 0, &x)) SetNumber(result, Power(x, y));
}

// A real in [0, 32767) from the runner's shared generator.
void RandomNumber(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetNumber(result, Random_Random(32767.0));
}

struct Constant {
    const char* name;
    double value;
};

constexpr Constant kConstants[] = {
    {"E", 2.718281828459045},        {"LN10", 2.302585092994046},    {"LN2", 0.6931471805599453},
    {"LOG2E", 1.4426950408889634},   {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};

struct Function {
    const char* name;
    TRoutine entry;
};

const Function kFunctions[] = {
    {"abs", Unary<Abs>},
    {"acos", Unary<Acos>},
    {"asin", Unary<Asin>},
    {"atan", Unary<Atan>},
    {"atan2", Atan2},
    {"ceil", Unary<Ceil>},
    {"cos", Unary<Cos>},
    {"exp", Unary<Exp>},
    {"floor", Unary<Floor>},
    {"log", Unary<Log>},
    {"max", Max},
    {"min", Min},
    {"pow", Pow},
    {"random", RandomNumber},
    {"round", Unary<Round>},
    {"sin", Unary<Sin>},
    {"sqrt", Unary<Sqrt>},
    {"tan", Unary<Tan>},
};

}  // namespace

void JS_InitMath() {
    ScriptValue mathValue;
    VLObjectBase* math = JS_MakePlainObject(&mathValue);
    ContextStackScope keep(math);
    math->className = "Math";
    for (const Constant& constant : kConstants) {
        const ScriptValue value = ScriptValue::Real(constant.value);
        // Attributes of 0 make the property read-only; a later put is refused.
        JS_DefineValue(math, constant.name, &value, 0);
    }
    for (const Function& function : kFunctions) {
        const ScriptValue value = JS_ObjectValue(JS_NewNativeFunction(function.entry, 0));
        JS_DefineValue(math, function.name, &value, 0);
    }
    // Until this point only the scope above keeps the object reachable.
    if (g_GlobalObject) g_GlobalObject->AddValue("Math", &mathValue, 0);
}
