#pragma once
// The sort behind Array.prototype.sort: a stable merge sort of the runs the input already holds.
// Its number of comparisons is O(n log n) whatever the comparison answers (many ties, or answers
// that contradict each other), and about n for input already in order or in reverse order.

#include <cstdint>

#include "Files/Code/ScriptValue.h"

// Sort codes: 0 done, -4 a script exception is pending, -5 a value could not be compared.
constexpr int JS_SORT_EXCEPTION = -4;
constexpr int JS_SORT_FAILED = -5;
// (comparison function value, x, y) -> -1, 0 or 1, or one of the codes above.
using JS_SortCompare = int (*)(const ScriptValue* comparefn, const ScriptValue* x, const ScriptValue* y);
int JS_Array_SortCompareDefault(const ScriptValue* ignored, const ScriptValue* x, const ScriptValue* y);
int JS_Array_SortCompareFn(const ScriptValue* comparefn, const ScriptValue* x, const ScriptValue* y);

// Sorts values[0..count) in place: y goes before x only when compare(x, y) is below 0, so values
// that compare equal keep their order. A code below stops the sort at once and is returned; the
// values are then still all there, in some order. Values are moved as whole values (no reference
// counts change).
int JS_Array_Sort(ScriptValue* values, uint32_t count, const ScriptValue* comparefn, JS_SortCompare compare);
// The comparisons the last sort made.
uint64_t JS_Array_LastSortComparisons();
