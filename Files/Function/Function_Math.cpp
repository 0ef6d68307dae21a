// The number built-ins of the "Math.." group: trigonometry, arithmetic, geometry, statistics,
// random numbers, type tests and conversions. The number model itself is Support_Math.
#include "Files/Function/Function_Math.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Support/Support_Math.h"
#include "Files/Support/Support_Random.h"
#include "Platform/Timing.h"
#include "host/os/RunSeams.h"
#include "Files/Function/Function_MathValues.h"

// Adapts script calls to C++ number functions: a built-in reads its arguments from args, computes
// or hands over to the Math and Random helpers, and stores one value in result. Trigonometry,
// distances, directions and normalised products read floats, while plain arithmetic reads doubles.
// The table at the end binds script names to these functions and gives their argument counts, on
// which the fixed-count ones rely, as they index args without looking at argc. State that outlives
// a call is the comparison epsilon and the random generator's seed and mode; the error flags are
// changed only during a probe and then put back.
#define BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, ScriptValue* args)

namespace {

// ---- trigonometry: single precision, tiny results snapped to 0 --------------------------------

template <double (*Fn)(double)>
BUILTIN(F_TrigRadians) {
    // Fn runs in double, but on an argument already rounded to float: the sine of pi comes out
    // near -8.7e-8 before the snap.
    Result_SetReal(result, Math_SnapTiny(Fn(VLGetFloat(args, 0))));
}

template <double (*Fn)(double)>
BUILTIN(F_TrigDegrees) {
    // The angle becomes radians before Fn sees it, so dcos(90) takes the cosine of a rounded half
    // pi, which is not exactly 0 until snapped.
    Result_SetReal(result, Math_SnapTiny(Fn(Math_DegreesToRadiansF(VLGetFloat(args, 0)))));
}

// std::sin and its kin are overloaded for several types; these wrappers pin the double version and
// give the templates one plain function to take as argument.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Atan(double x) { return std::atan(x); }

// Arc sine and arc cosine accept -1..1; outside it they report and leave 0.
template <double (*Fn)(double)>
void InverseTrig(ScriptValue& result, ScriptValue* args, bool degrees, const char* message) {
    float x = VLGetFloat(args, 0);
    Result_SetReal(result, 0.0);
    // The check works on the float, so 1.00000001 rounds to 1 and is accepted. NaN fails both
    // comparisons and goes on to Fn.
    if (x < -1.0f || x > 1.0f) {
        Error_Report(message, false);
        return;
    }
    double r = Fn(x);
    // The snap comes after the conversion, so it judges the size of the result in the unit the
    // script receives.
    Result_SetReal(result, Math_SnapTiny(degrees ? Math_RadiansToDegreesF(r) : r));
}

double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }

BUILTIN(F_Arcsin) { InverseTrig<Asin>(result, args, false, "Error in function arcsin()."); }
BUILTIN(F_Arccos) { InverseTrig<Acos>(result, args, false, "Error in function arccos()."); }
BUILTIN(F_DArcsin) { InverseTrig<Asin>(result, args, true, "Error in function arcsin()."); }
BUILTIN(F_DArccos) { InverseTrig<Acos>(result, args, true, "Error in function arccos()."); }
BUILTIN(F_Arctan) { Result_SetReal(result, Math_SnapTiny(Atan(VLGetFloat(args, 0)))); }
BUILTIN(F_DArctan) { Result_SetReal(result, Math_SnapTiny(Math_RadiansToDegreesF(Atan(VLGetFloat(args, 0))))); }

BUILTIN(F_Arctan2) {
    // The vertical part comes first: arctan2(1, 0) is half pi. std::atan2 takes both parts instead
    // of their quotient, so x = 0 needs no special case and the signs pick the quadrant.
    double y = VLGetFloat(args, 0), x = VLGetFloat(args, 1);
    Result_SetReal(result, Math_SnapTiny(std::atan2(y, x)));
}

BUILTIN(F_DArctan2) {
    double y = VLGetFloat(args, 0), x = VLGetFloat(args, 1);
    Result_SetReal(result, Math_SnapTiny(Math_RadiansToDegreesF(std::atan2(y, x))));
}

// ---- arithmetic ---------------------------------------------------------------------------------

BUILTIN(F_Abs) { Result_SetReal(result, Math_Abs(VLGetReal(args, 0))); }
BUILTIN(F_Sign) { Result_SetReal(result, Math_Sign(VLGetReal(args, 0))); }
BUILTIN(F_Round) { Result_SetReal(result, Math_Round(VLGetReal(args, 0))); }
BUILTIN(F_Floor) { Result_SetReal(result, std::floor(VLGetReal(args, 0))); }
BUILTIN(F_Ceil) { Result_SetReal(result, std::ceil(VLGetReal(args, 0))); }
BUILTIN(F_Frac) { Result_SetReal(result, Math_Frac(VLGetReal(args, 0))); }

BUILTIN(F_Sqr) {
    double x = VLGetReal(args, 0);
    Result_SetReal(result, x * x);
}

BUILTIN(F_Sqrt) {
    double x = VLGetReal(args, 0);
    // Stored before the check so that the error path leaves a number behind. NaN and -0 are not
    // below 0 and go on to std::sqrt.
    Result_SetReal(result, 0.0);
    if (x < 0.0) {
        Error_Report("Cannot apply sqrt to negative number.", false);
        return;
    }
    Result_SetReal(result, std::sqrt(x));
}

// From here to logn there is no range check as in sqrt; the library's answer goes through without
// a report. power(-8, 0.5) and ln(-1) give NaN, ln(0) gives minus infinity.
BUILTIN(F_Power) { Result_SetReal(result, std::pow(VLGetReal(args, 0), VLGetReal(args, 1))); }
BUILTIN(F_Exp) { Result_SetReal(result, std::exp(VLGetReal(args, 0))); }
BUILTIN(F_Ln) { Result_SetReal(result, std::log(VLGetReal(args, 0))); }
BUILTIN(F_Log10) { Result_SetReal(result, std::log10(VLGetReal(args, 0))); }
// A quotient of two rounded logarithms, which can miss a whole result by a rounding step.
BUILTIN(F_Log2) { Result_SetReal(result, std::log(VLGetReal(args, 0)) / std::log(2.0)); }
// The base is the first argument: logn(2, 8) is ln 8 / ln 2 = 3. A base of 1 makes the divisor 0.
BUILTIN(F_LogN) { Result_SetReal(result, std::log(VLGetReal(args, 1)) / std::log(VLGetReal(args, 0))); }
BUILTIN(F_DegToRad) { Result_SetReal(result, Math_DegToRad(VLGetReal(args, 0))); }
BUILTIN(F_RadToDeg) { Result_SetReal(result, VLGetReal(args, 0) * 180.0 / kMathPi); }

BUILTIN(F_Clamp) { Result_SetReal(result, Math_Clamp(VLGetReal(args, 0), VLGetReal(args, 1), VLGetReal(args, 2))); }

BUILTIN(F_Lerp) {
    double a = VLGetReal(args, 0), b = VLGetReal(args, 1), t = VLGetReal(args, 2);
    // t is not limited to 0..1: lerp(10, 20, 0.25) is 12.5, and t = 1.5 runs past the end to 25.
    Result_SetReal(result, (b - a) * t + a);
}

// ---- vectors and geometry -----------------------------------------------------------------------

BUILTIN(F_DotProduct) {
    // The arguments are two whole vectors one after the other, so partners lie two apart: (1, 2,
    // 3, 4) gives 1 * 3 + 2 * 4 = 11. In the 3D form they lie three apart.
    Result_SetReal(result, VLGetReal(args, 0) * VLGetReal(args, 2) + VLGetReal(args, 1) * VLGetReal(args, 3));
}

BUILTIN(F_DotProduct3D) {
    Result_SetReal(result, VLGetReal(args, 0) * VLGetReal(args, 3) + VLGetReal(args, 1) * VLGetReal(args, 4) +
                               VLGetReal(args, 2) * VLGetReal(args, 5));
}

BUILTIN(F_DotProductNormalised) {
    Result_SetReal(result, Math_DotProductNormalised(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                                     VLGetFloat(args, 3)));
}

BUILTIN(F_DotProduct3DNormalised) {
    Result_SetReal(result, Math_DotProductNormalised3D(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                                       VLGetFloat(args, 3), VLGetFloat(args, 4), VLGetFloat(args, 5)));
}

// Coordinates are narrowed to float, which holds whole numbers exactly up to 16777216; beyond
// that, neighbouring positions can fall together.
BUILTIN(F_PointDistance) {
    Result_SetReal(
        result, Math_PointDistance(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3)));
}

BUILTIN(F_PointDistance3D) {
    Result_SetReal(result, Math_PointDistance3D(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                                VLGetFloat(args, 3), VLGetFloat(args, 4), VLGetFloat(args, 5)));
}

BUILTIN(F_PointDirection) {
    Result_SetReal(result, Math_PointDirection(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                               VLGetFloat(args, 3)));
}

BUILTIN(F_LengthDirX) { Result_SetReal(result, Math_LengthDirX(VLGetFloat(args, 0), VLGetFloat(args, 1))); }
BUILTIN(F_LengthDirY) { Result_SetReal(result, Math_LengthDirY(VLGetFloat(args, 0), VLGetFloat(args, 1))); }

BUILTIN(F_AngleDifference) { Result_SetReal(result, Math_AngleDifference(VLGetFloat(args, 0), VLGetFloat(args, 1))); }

// ---- statistics over any number of arguments ----------------------------------------------------

std::vector<ScriptValue*> Pointers(int argc, ScriptValue* args) {
    // A count of zero or less gives an empty list, and the loop then does not run; a negative
    // count cast straight to size_t would ask for a huge one.
    std::vector<ScriptValue*> values(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int i = 0; i < argc; ++i) values[static_cast<size_t>(i)] = &args[i];
    return values;
}

BUILTIN(F_Max) {
    auto values = Pointers(argc, args);
    // With no arguments the count is 0 and data() may be null, so the callee has to go by the
    // count.
    Math_Max(&result, argc, values.data());
}

BUILTIN(F_Min) {
    auto values = Pointers(argc, args);
    Math_Min(&result, argc, values.data());
}

BUILTIN(F_Mean) {
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += VLGetReal(args, i);
    // The sum is a double, so the division keeps the fraction: mean(1, 2) is 1.5. The test on argc
    // avoids 0 / 0 for an empty call.
    Result_SetReal(result, argc > 0 ? sum / argc : 0.0);
}

// Gives Math_CompareReals the signature qsort needs; the array sorted with it must hold doubles.
int CompareRealsForSort(const void* a, const void* b) {
    return Math_CompareReals(static_cast<const double*>(a), static_cast<const double*>(b));
}

BUILTIN(F_Median) {
    // Without this return an empty call would index an empty vector below.
    if (argc <= 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    // Sorting a converted copy leaves the script's arguments in their order and reads each of them
    // once.
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) values[static_cast<size_t>(i)] = VLGetReal(args, i);
    // qsort stays within the array even when NaN makes the order inconsistent.
    std::qsort(values.data(), values.size(), sizeof(double), CompareRealsForSort);
    // Three values give index 1, the middle one. An even count takes the upper of the two middle
    // values, not their mean: for 1, 2, 3, 4 index 2 gives 3.
    Result_SetReal(result, values[static_cast<size_t>(argc / 2)]);
}

BUILTIN(F_MathGetEpsilon) { Result_SetReal(result, g_MathEpsilon); }

BUILTIN(F_MathSetEpsilon) {
    Math_SetEpsilon(VLGetReal(args, 0));
    Result_SetReal(result, 0.0);
}

// ---- random numbers -----------------------------------------------------------------------------

BUILTIN(F_Random) { Result_SetReal(result, Math_Random(VLGetReal(args, 0))); }
BUILTIN(F_RandomRange) { Result_SetReal(result, Math_RandomRange(VLGetReal(args, 0), VLGetReal(args, 1))); }
// The pick is made in 64-bit integers and returned as a double, which is exact up to 2^53.
BUILTIN(F_IRandom) { Result_SetReal(result, static_cast<double>(Math_IRandom(VLGetInt64(args, 0)))); }

BUILTIN(F_IRandomRange) {
    Result_SetReal(result, static_cast<double>(Math_IRandomRange(VLGetInt64(args, 0), VLGetInt64(args, 1))));
}

BUILTIN(F_Choose) {
    auto values = Pointers(argc, args);
    Math_Choose(&result, argc, values.data());
}

BUILTIN(F_RandomSetSeed) {
    // The cast keeps the 32 bits, so a seed of 4294967295 is stored as -1; random_get_seed turns
    // it back.
    Random_SetSeed(static_cast<int32_t>(VLGetUint32(args, 0)));
    Result_SetReal(result, 0.0);
}

// The step through uint32_t undoes the signed storage; without it a seed with its top bit set
// would come back negative.
BUILTIN(F_RandomGetSeed) { Result_SetReal(result, static_cast<uint32_t>(Random_GetSeed())); }

BUILTIN(F_Randomize) {
    uint64_t t = static_cast<uint64_t>(Timing_Time() + Timing_Base());
    uint32_t lo = static_cast<uint32_t>(t);
    uint32_t hi = static_cast<uint32_t>(t >> 32);
    // Folds the 64-bit time into 32 bits and crosses the halves of lo, so its fast-changing low
    // bits also reach the top. With hi = 0 and lo = 0x00010002 the terms are 0x00010002,
    // 0x00000001 and 0x00020000, giving 0x00030003. Unsigned addition may wrap without harm.
    uint32_t seed = (lo + hi) ^ (lo >> 16) ^ (lo << 16);
    // Placed after the mixing and before the seed is set, so the generator and the returned value
    // both get the fixed seed.
    if (HostTestSeams_Get().seedFixed) seed = HostTestSeams_Get().seed;  // reproducible test runs
    Random_SetSeed(static_cast<int32_t>(seed));
    // Returned unsigned, as random_get_seed does, so a script can keep the number and pass it to
    // random_set_seed later.
    Result_SetReal(result, seed);
}

BUILTIN(F_RandomUseOldVersion) {
    // Anything above 0 selects the old version; 0 and negative numbers select the current one.
    Random_UseOldVersion(VLGetInt32(args, 0) > 0 ? 1 : 0);
    Result_SetReal(result, 0.0);
}

// ---- type tests and conversions -----------------------------------------------------------------

// The whole kind word must match: a number carrying a data-structure marker bit is no real.
template <uint32_t Kind>
BUILTIN(F_IsKind) {
    Result_SetReal(result, args[0].kind == Kind ? 1.0 : 0.0);
}

// Reads the argument as a real without raising an error for a value that is no number.
double ProbeReal(ScriptValue* args) {
    // Both flags return to their former values, not to false: an error seen earlier must stay
    // recorded, one raised by this read must not, and a probe already under way must stay quiet.
    bool quiet = g_ErrorQuietProbe, seen = g_ErrorSeen;
    g_ErrorQuietProbe = true;
    double x = VLGetReal(args, 0);
    g_ErrorQuietProbe = quiet;
    g_ErrorSeen = seen;
    return x;
}

BUILTIN(F_IsNaN) { Result_SetReal(result, std::isnan(ProbeReal(args)) ? 1.0 : 0.0); }
// True for both plus and minus infinity.
BUILTIN(F_IsInfinity) { Result_SetReal(result, std::isinf(ProbeReal(args)) ? 1.0 : 0.0); }

BUILTIN(F_Real) {
    // A real is passed on unchanged, and a plain assignment is enough because a number owns no
    // storage. Other kinds go through the general conversion.
    if (args[0].Kind() == VALUE_REAL) {
        result = args[0];
        return;
    }
    Result_SetReal(result, ScriptValue_ToReal(args[0]));
}

BUILTIN(F_Bool) { result = ScriptValue::Bool(ScriptValue_ToBool(args[0])); }
BUILTIN(F_Int64) { result = ScriptValue::Int64(ScriptValue_ToInt64(args[0])); }
// Only the address is carried over into the new value; nothing is read through it.
BUILTIN(F_Ptr) { result = ScriptValue::Ptr(reinterpret_cast<void*>(ScriptValue_ToPtr(args[0]))); }
BUILTIN(F_TypeOf) { Result_SetString(result, ScriptValue_KindName(args[0])); }

}  // namespace

// A row holds the script name, the function and the argument count, where -1 means any number and
// the function must go by argc. A fixed count has to cover the highest index its function reads:
// dot_product_3d reads args[5], so it needs 6. Names may share a function, as the two spellings of
// randomise do, or max and max3, which differ only in their count.
constexpr BuiltinRow kMathNumberBuiltins[] = {
    {"sin", F_TrigRadians<Sin>, 1},
    {"cos", F_TrigRadians<Cos>, 1},
    {"tan", F_TrigRadians<Tan>, 1},
    {"dsin", F_TrigDegrees<Sin>, 1},
    {"dcos", F_TrigDegrees<Cos>, 1},
    {"dtan", F_TrigDegrees<Tan>, 1},
    {"arcsin", F_Arcsin, 1},
    {"arccos", F_Arccos, 1},
    {"darcsin", F_DArcsin, 1},
    {"darccos", F_DArccos, 1},
    {"arctan", F_Arctan, 1},
    {"darctan", F_DArctan, 1},
    {"arctan2", F_Arctan2, 2},
    {"darctan2", F_DArctan2, 2},

    {"abs", F_Abs, 1},
    {"sign", F_Sign, 1},
    {"round", F_Round, 1},
    {"floor", F_Floor, 1},
    {"ceil", F_Ceil, 1},
    {"frac", F_Frac, 1},
    {"sqr", F_Sqr, 1},
    {"sqrt", F_Sqrt, 1},
    {"power", F_Power, 2},
    {"exp", F_Exp, 1},
    {"ln", F_Ln, 1},
    {"log10", F_Log10, 1},
    {"log2", F_Log2, 1},
    {"logn", F_LogN, 2},
    {"degtorad", F_DegToRad, 1},
    {"radtodeg", F_RadToDeg, 1},
    {"clamp", F_Clamp, 3},
    {"lerp", F_Lerp, 3},
    {"dot_product", F_DotProduct, 4},
    {"dot_product_3d", F_DotProduct3D, 6},
    {"dot_product_normalised", F_DotProductNormalised, 4},
    {"dot_product_normalized", F_DotProductNormalised, 4},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6},
    {"dot_product_3d_normalized", F_DotProduct3DNormalised, 6},
    {"point_distance", F_PointDistance, 4},
    {"point_distance_3d", F_PointDistance3D, 6},
    {"point_direction", F_PointDirection, 4},
    {"lengthdir_x", F_LengthDirX, 2},
    {"lengthdir_y", F_LengthDirY, 2},
    {"angle_difference", F_AngleDifference, 2},
    {"max", F_Max, -1},
    {"min", F_Min, -1},
    {"max3", F_Max, 3},
    {"min3", F_Min, 3},
    {"mean", F_Mean, -1},
    {"median", F_Median, -1},
    {"math_get_epsilon", F_MathGetEpsilon, 0},
    {"math_set_epsilon", F_MathSetEpsilon, 1},

    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", F_IRandomRange, 2},
    {"choose", F_Choose, -1},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},
    {"randomise", F_Randomize, 0},
    {"random_use_old_version", F_RandomUseOldVersion, 1},

    {"is_real", F_IsKind<VALUE_REAL>, 1},
    {"is_string", F_IsKind<VALUE_STRING>, 1},
    {"is_array", F_IsKind<VALUE_ARRAY>, 1},
    {"is_ptr", F_IsKind<VALUE_PTR>, 1},
    {"is_vec3", F_IsKind<VALUE_VEC3>, 1},
    {"is_undefined", F_IsKind<VALUE_UNDEFINED>, 1},
    {"is_int32", F_IsKind<VALUE_INT32>, 1},
    {"is_vec4", F_IsKind<VALUE_VEC4>, 1},
    {"is_matrix", F_IsKind<VALUE_VEC44>, 1},
    {"is_int64", F_IsKind<VALUE_INT64>, 1},
    {"is_bool", F_IsKind<VALUE_BOOL>, 1},
    {"is_nan", F_IsNaN, 1},
    {"is_infinity", F_IsInfinity, 1},
    {"real", F_Real, 1},
    {"bool", F_Bool, 1},
    {"int64", F_Int64, 1},
    {"ptr", F_Ptr, 1},
    {"typeof", F_TypeOf, 1},
};
// A constexpr array is visible only in its own source file, so other code reaches the rows through
// this table.
const BuiltinTable Math_NumberBuiltins = kMathNumberBuiltins;
