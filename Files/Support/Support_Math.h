#pragma once
// The runner's number model: the math epsilon that value comparisons use, the single-precision
// geometry that scripts see (directions, distances, trigonometry snapped near zero), integer
// random numbers, and the direct entry points that compiled game code calls instead of going
// through the built-in table.

#include <cstdint>

struct ScriptValue;

// Two numbers that differ by no more than this compare equal. 0.00001 at start.
extern double g_MathEpsilon;
constexpr double kMathDefaultEpsilon = 0.00001;
// Sets the epsilon when 0 <= x < 1 (0 becomes 0.00000000001); any other value is ignored.
void Math_SetEpsilon(double x);

// π as the single-precision value every degree/radian conversion uses (also in double arithmetic).
constexpr double kMathPi = 3.1415927410125732;

// A float result whose magnitude is below 0.00001 becomes 0 (sin(π) is 0, not -8.7e-8).
float Math_SnapTiny(double value);
// Degrees to radians, and back, rounded to float as the trigonometric built-ins do.
float Math_DegreesToRadiansF(double degrees);
float Math_RadiansToDegreesF(double radians);

// Round half to even; NaN, infinities and values outside the 64-bit range give 0.
double Math_Round(double x);
// A float that becomes an integer coordinate or size (boxes, masks, radii, tiles, views): NaN gives
// 0 and values beyond +-kMathCoordinateLimit give the limit, where a plain cast would be undefined.
// The limit leaves room for the box arithmetic (+1, -1, a width) that follows in int32_t.
constexpr int32_t kMathCoordinateLimit = 1 << 30;
int32_t Math_CoordinateTrunc(double x);  // toward zero
int32_t Math_CoordinateRound(double x);  // to nearest, ties to even
int32_t Math_CoordinateCeil(double x);
int32_t Math_CoordinateFloor(double x);
// Truncation toward zero without undefined behaviour: NaN gives 0, values beyond the range
// saturate. The int32 form keeps the low 32 bits of the int64 truncation.
int64_t Real_TruncToInt64(double value);
int32_t Real_TruncToInt32(double value);
// The fractional part with the sign of x.
double Math_Frac(double x);
// -1 for a negative x or NaN, 0 for 0, 1 for a positive x.
double Math_Sign(double x);
// min(high, max(low, x)): when low > high the result is high.
double Math_Clamp(double x, double low, double high);

// Single-precision geometry. Directions are degrees counter-clockwise with y pointing down.
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_PointDistance(float x1, float y1, float x2, float y2);
float Math_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
float Math_AngleDifference(float a, float b);
float Math_DotProductNormalised(float x1, float y1, float x2, float y2);
float Math_DotProductNormalised3D(float x1, float y1, float z1, float x2, float y2, float z2);

// Direct entries for compiled code.
double Math_Abs(double x);
double Math_DegToRad(double x);
double Math_Random(double x);                     // as random(x)
double Math_RandomRange(double a, double b);      // as random_range(a, b)
int64_t Math_IRandom(int64_t n);                  // as irandom(n): 0..n inclusive (n..0 for n < 0)
int64_t Math_IRandomRange(int64_t a, int64_t b);  // as irandom_range(a, b)
// A uniformly drawn number below |n| with the sign of n (63 random bits); n is never 0.
int64_t Random_Int64Below(int64_t n);
// -1, 0 or 1: the sort order of median; 0 only when a - b is exactly 0.
int Math_CompareReals(const double* a, const double* b);
