#pragma once
// Array.prototype and the Array constructor: the methods that work on an Array's element store
// directly, the ones that reach elements through named properties (and so work on any object with
// a "length"), and the quicksort behind sort.

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"

class VLObjectBase;

// The constructor's call and construct routine (Array(...) and new Array(...)).
void JS_Array_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Sort codes: 0 done, -4 a script exception is pending, -5 a value could not be compared.
constexpr int JS_SORT_EXCEPTION = -4;
constexpr int JS_SORT_FAILED = -5;
// (comparison function value, x, y) -> -1, 0 or 1, or one of the codes above.
using JS_SortCompare = int (*)(const ScriptValue* comparefn, const ScriptValue* x, const ScriptValue* y);
int JS_Array_SortCompareDefault(const ScriptValue* ignored, const ScriptValue* x, const ScriptValue* y);
int JS_Array_SortCompareFn(const ScriptValue* comparefn, const ScriptValue* x, const ScriptValue* y);
// Sorts values[lo..hi] in place. It recurses into the smaller part and loops over the larger, so
// its native stack depth stays logarithmic in the count whatever the input.
int JS_Array_QuickSort(ScriptValue* values, int32_t lo, int32_t hi, const ScriptValue* comparefn,
                       JS_SortCompare compare);
// The deepest recursion the last sort reached (1 for a sort that never recursed).
int32_t JS_Array_LastSortDepth();
