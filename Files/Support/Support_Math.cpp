/*
 * Provides the arithmetic behind the maths built-ins: conversion to integers, rounding, angles and
 * distances, and random numbers. Conversions deal with NaN and oversized values before casting,
 * since such a cast is undefined. The geometry works in float and tidies small errors in some
 * results. The random functions draw from the generator in Support_Random, so each call moves on
 * the sequence that later calls see.
 */
#include "Files/Support/Support_Math.h"

#include <cmath>
#include <cstdlib>

#include "Files/Support/Support_Random.h"

double g_MathEpsilon = kMathDefaultEpsilon;

// A value outside 0 to 1, or 1 itself, leaves the old setting in place; 0 is replaced by a tiny
// positive number, so the epsilon stays above zero.
void Math_SetEpsilon(double x) {
    if (!(x >= 0.0 && x < 1.0)) return;  // also rejects NaN
    g_MathEpsilon = x == 0.0 ? 0.00000000001 : x;
}

int64_t Real_TruncToInt64(double value) {
    if (std::isnan(value)) return 0;
    // Compared with 2^63 because a double can hold it exactly, unlike INT64_MAX.
    if (value >= 9223372036854775808.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// Limits to 64 bits, then keeps the low 32, so large values wrap: 4294967297 gives 1, and 1e30
// becomes INT64_MAX and then -1.
int32_t Real_TruncToInt32(double value) {
    return static_cast<int32_t>(static_cast<uint32_t>(Real_TruncToInt64(value)));
}

namespace {

// x already whole (or NaN, or infinite).
int32_t CoordinateOfWhole(double x) {
    if (std::isnan(x)) return 0;
    if (x >= kMathCoordinateLimit) return kMathCoordinateLimit;
    if (x <= -kMathCoordinateLimit) return -kMathCoordinateLimit;
    return static_cast<int32_t>(x);
}

}  // namespace

int32_t Math_CoordinateTrunc(double x) { return CoordinateOfWhole(std::trunc(x)); }
int32_t Math_CoordinateRound(double x) { return CoordinateOfWhole(std::nearbyint(x)); }
int32_t Math_CoordinateCeil(double x) { return CoordinateOfWhole(std::ceil(x)); }
int32_t Math_CoordinateFloor(double x) { return CoordinateOfWhole(std::floor(x)); }

namespace {

// 0.00001 as a float (9.99999974738e-06): the threshold below which a float result snaps to 0.
constexpr float kTinyFloat = 0.00001f;

// Negates in unsigned arithmetic, because -INT64_MIN doesn't fit a signed 64-bit integer.
uint64_t Magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

}  // namespace

float Math_SnapTiny(double value) {
    float f = static_cast<float>(value);
    return std::fabs(f) < kTinyFloat ? 0.0f : f;
}

float Math_DegreesToRadiansF(double degrees) { return static_cast<float>(degrees * kMathPi / 180.0); }
float Math_RadiansToDegreesF(double radians) { return static_cast<float>(radians * 180.0 / kMathPi); }

double Math_Round(double x) {
    // nearbyint rounds in the current (default: to nearest, ties to even) mode.
    double r = std::nearbyint(x);
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0) return 0.0;
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Passing through an integer
    // also turns the -0 that -0.3 rounds to into plain 0.
    return static_cast<double>(static_cast<int64_t>(r));
}

// Keeps the sign: -2.25 gives -0.25.
double Math_Frac(double x) { return x - std::trunc(x); }

double Math_Sign(double x) {
    if (x > 0.0) return 1.0;
    if (x == 0.0) return 0.0;
    return -1.0;  // negative or NaN
}

// The upper limit is applied last and wins when the limits are swapped: clamping 5 to low 10 and
// high 3 gives 3. A NaN x gives low, since fmax ignores it.
double Math_Clamp(double x, double low, double high) { return std::fmin(high, std::fmax(low, x)); }

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float d = Math_RadiansToDegreesF(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    // Turns the atan2 angle round, as y grows downwards: dx = 1, dy = -1 gives d = -45 and
    // direction 45, while dy = 1 gives 315.
    return d <= 0.0f ? 0.0f - d : 360.0f - d;  // 0 - d: a direction of -0 reads as 0
}

float Math_PointDistance(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

float Math_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    float dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {
// A result within 0.0001 of a whole number becomes that whole number, so lengthdir_x(10, 90) is
// 0 and not -4.37e-7.
float SnapNearWhole(float v) {
    float whole = std::trunc(v);
    return std::fabs(v - whole) < 0.0001f ? whole : v;
}
}  // namespace

float Math_LengthDirX(float length, float direction) {
    float v = static_cast<float>(std::cos(static_cast<double>(Math_DegreesToRadiansF(direction)))) * length;
    return SnapNearWhole(v);
}

float Math_LengthDirY(float length, float direction) {
    // Negated for the same downward y: length 10 in direction 90 gives -10.
    float v = -(static_cast<float>(std::sin(static_cast<double>(Math_DegreesToRadiansF(direction)))) * length);
    return SnapNearWhole(v);
}

// The result lies from -180 up to but not including 180. Adding 540 keeps the second remainder
// positive: for 10 and 350, -340 + 540 = 200, and 200 - 180 = 20.
float Math_AngleDifference(float a, float b) { return std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f; }

float Math_DotProductNormalised(float x1, float y1, float x2, float y2) {
    float length1 = std::sqrt(x1 * x1 + y1 * y1);
    float length2 = std::sqrt(x2 * x2 + y2 * y2);
    return (x1 * x2 + y1 * y2) / (length1 * length2);
}

float Math_DotProductNormalised3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    float length1 = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1);
    float length2 = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
    return (x1 * x2 + y1 * y2 + z1 * z2) / (length1 * length2);
}

double Math_Abs(double x) { return std::fabs(x); }
double Math_DegToRad(double x) { return x * kMathPi / 180.0; }
double Math_Random(double x) { return Random_Random(1.0) * x; }
// The bounds may come in either order, because the width is absolute and the smaller one is the
// start.
double Math_RandomRange(double a, double b) { return Random_Random(1.0) * std::fabs(b - a) + std::fmin(a, b); }

int64_t Random_Int64Below(int64_t n) {
    // Both draws are made even when n is 0, so the sequence advances equally for any n.
    uint64_t low = Random_Next();
    uint64_t high = Random_Next() & 0x7FFFFFFFu;
    uint64_t r = (high << 32) | low;
    uint64_t magnitude = Magnitude(n);
    if (magnitude == 0) return 0;
    uint64_t m = r % magnitude;
    // The result takes the sign of n and excludes n itself: 5 gives 0 to 4, and -5 gives -4 to 0.
    return n < 0 ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
}

namespace {
// A number below bound (a magnitude up to 2^64 - 1; 0 stands for 2^64) drawn from 63 random bits.
uint64_t UnsignedBelow(uint64_t bound) {
    uint64_t low = Random_Next();
    uint64_t high = Random_Next() & 0x7FFFFFFFu;
    uint64_t r = (high << 32) | low;
    return bound == 0 ? r : r % bound;
}
}  // namespace

int64_t Math_IRandom(int64_t n) {
    // n + 1 (or n - 1) as a magnitude, computed without signed overflow at the ends of the range.
    uint64_t bound = Magnitude(n) + 1;
    // Unlike Random_Int64Below, n itself can come up: 5 gives a bound of 6 and so 0 to 5, and -5
    // gives -5 to 0.
    uint64_t m = UnsignedBelow(bound);
    return n < 0 ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
}

int64_t Math_IRandomRange(int64_t a, int64_t b) {
    int64_t low = a < b ? a : b;
    // Unsigned, so the widest range doesn't overflow: its span is 2^64 - 1, and adding 1 wraps to
    // the 0 that UnsignedBelow takes as 2^64. For 3 and 1 the span is 2, giving 1 to 3.
    uint64_t span = static_cast<uint64_t>(a < b ? b : a) - static_cast<uint64_t>(low);
    return static_cast<int64_t>(static_cast<uint64_t>(low) + UnsignedBelow(span + 1));
}

int Math_CompareReals(const double* a, const double* b) {
    // If either value is NaN the difference is NaN, both tests fail and the two count as equal.
    double d = *a - *b;
    if (d < 0.0) return -1;
    if (d > 0.0) return 1;
    return 0;
}
