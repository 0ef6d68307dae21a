#pragma once
// Three-way comparison of two script values of any kinds: what compiled code uses for ==, <, <= and
// the like, and what the data structures use to find and sort values.

#include <cmath>

#include "Files/Code/ScriptValue.h"

// -1, 0 or 1. Numbers within epsilon of each other are equal. A string that does not read as the
// other side's kind compares as 1; the failure is a fatal script error only when reportErrors is set.
// Pairs without a rule compare as -1 when a is a number, else 1 (so an object never equals itself).
// Two reals, what compiled code compares most, are decided inline.
int ScriptValue_CompareValues(const ScriptValue& a, const ScriptValue& b, double epsilon, int reportErrors);

// Two numbers (reals or bools): within epsilon they are equal; the NaN difference of two
// infinities counts as 0, any other NaN difference as 1.
inline int ScriptValue_CompareNumbers(double a, double b, double epsilon) {
    double d = a - b;
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0;
    if (epsilon >= std::fabs(d)) return 0;
    return d < 0 ? -1 : 1;
}

inline int ScriptValue_Compare(const ScriptValue& a, const ScriptValue& b, double epsilon, int reportErrors) {
    if (a.kind == VALUE_REAL && b.kind == VALUE_REAL) return ScriptValue_CompareNumbers(a.real, b.real, epsilon);
    return ScriptValue_CompareValues(a, b, epsilon, reportErrors);
}
