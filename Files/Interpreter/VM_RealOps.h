#pragma once
// What the typed rules do with two reals, shared by the handlers' short paths and the decoded run
// loop so that both give the same bits: + - * / of two reals, and the six comparisons, which
// allow the math epsilon.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Support/Support_Math.h"

namespace vm {

enum class RealOp : unsigned char { Add, Sub, Mul, Div };

inline double RealArithmetic(RealOp op, double a, double b) {
    switch (op) {
        case RealOp::Add: return a + b;
        case RealOp::Sub: return a - b;
        case RealOp::Mul: return a * b;
        case RealOp::Div: return a / b;
    }
    return 0;
}

// Comparison kinds 1..6 (<, <=, ==, !=, >=, >) of a difference within epsilon.
inline bool Relation(int kind, double difference, double epsilon) {
    switch (kind) {
        case 1: return difference < -epsilon;
        case 2: return difference <= epsilon;
        case 3: return difference >= -epsilon && difference <= epsilon;
        case 4: return difference < -epsilon || difference > epsilon;
        case 5: return difference >= -epsilon;
        case 6: return difference > epsilon;
        default: return false;
    }
}

// The difference of two reals as the comparisons take it: two infinities of one sign are equal.
inline double RealDifference(double left, double right) {
    double difference = left - right;
    if (__builtin_expect(std::isnan(difference), 0) && std::isinf(left) && std::isinf(right)) difference = 0;
    return difference;
}

// left <kind> right for two reals.
inline bool RealRelation(int kind, double left, double right) {
    return Relation(kind, RealDifference(left, right), g_MathEpsilon);
}

// Relation as one test, for a run loop that knows the kind beforehand: the difference d becomes d,
// -d or |d| (its sign bit flipped, then kept or cleared), which is then either above epsilon or at
// most epsilon. Both tests fail for NaN, as every comparison does, and negating a difference is
// exact, so each kind gives Relation's result for every difference and every epsilon.
struct RelationTest {
    uint64_t flip = 0;      // the sign bit to negate, or none
    uint64_t keep = ~0ull;  // the bits kept: all, or all but the sign for the magnitude
    bool atMost = false;    // the test: folded <= epsilon, else folded > epsilon
};

constexpr uint64_t kSignBit = 1ull << 63;

constexpr RelationTest RelationTestOf(int kind) {
    switch (kind) {
        case 1: return {kSignBit, ~0ull, false};  // d < -e  as  -d > e
        case 2: return {0, ~0ull, true};          // d <= e
        case 3: return {0, ~kSignBit, true};      // -e <= d <= e  as  |d| <= e
        case 4: return {0, ~kSignBit, false};     // d < -e or d > e  as  |d| > e
        case 5: return {kSignBit, ~0ull, true};   // d >= -e  as  -d <= e
        case 6: return {0, ~0ull, false};         // d > e
        default: return {0, 0, false};            // no comparison: never decoded into a group
    }
}

inline double FoldDifference(double difference, uint64_t flip, uint64_t keep) {
    uint64_t bits;
    std::memcpy(&bits, &difference, 8);
    bits = (bits ^ flip) & keep;
    std::memcpy(&difference, &bits, 8);
    return difference;
}

}  // namespace vm
