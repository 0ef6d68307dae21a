#pragma once
// What the typed rules do with two reals, shared by the handlers' short paths and the decoded run
// loop so that both give the same bits: + - * / of two reals, and the six comparisons, which
// allow the math epsilon.

#include <cmath>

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

// left <kind> right for two reals: two infinities of one sign are equal.
inline bool RealRelation(int kind, double left, double right) {
    double difference = left - right;
    if (std::isnan(difference) && std::isinf(left) && std::isinf(right)) difference = 0;
    return Relation(kind, difference, g_MathEpsilon);
}

}  // namespace vm
