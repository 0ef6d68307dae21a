#pragma once
// Three-way comparison of two script values of any kinds: what compiled code uses for ==, <, <= and
// the like, and what the data structures use to find and sort values.

#include "Files/Code/ScriptValue.h"

// -1, 0 or 1. Numbers within epsilon of each other are equal. A string that does not read as the
// other side's kind compares as 1; the failure is a fatal script error only when reportErrors is set.
// Pairs without a rule compare as -1 when a is a number, else 1 (so an object never equals itself).
int ScriptValue_Compare(const ScriptValue& a, const ScriptValue& b, double epsilon, int reportErrors);
