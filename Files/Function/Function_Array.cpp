// The array built-ins of the "Math.." group. Element accesses go through the value layer, which
// records a failed access in g_ArrayIndexError; these built-ins turn that record, wrong argument
// counts and arguments that are not arrays into fatal script errors.
//
// One index addresses row 0; a two-index access packs (i, j) into i * 32000 + j. The setters
// write into the array record the argument refers to, so every value sharing it sees the change.
#include <algorithm>
#include <cstdint>
#include <new>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Function/Function_Math.h"
#include "Files/Support/Support_Math.h"
#include "Platform/MemoryManager.h"

#define BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, ScriptValue* args)

namespace {

// Only a plain array value passes: the whole kind word is tested.
bool IsArray(const ScriptValue& value) { return value.kind == VALUE_ARRAY; }
bool IsArrayWithoutRecord(const ScriptValue& value) { return IsArray(value) && value.arr == nullptr; }

// The fatal out-of-range error, filled from the record of the failed access.
void IndexError(const char* format) {
    const ArrayIndexError& e = g_ArrayIndexError;
    Error_Fatal(format, e.row, e.column, e.rowCount, e.rowLength);
}

// Records an access that is out of range before it is tried: negative positions (which the value
// layer would take for "the whole array") and pairs that do not pack into an index.
void RecordOutOfRange(const ScriptValue& array, int64_t row, int64_t column) {
    const RefArray* a = array.arr;
    bool rowExists = a && row >= 0 && row < a->rowCount;
    g_ArrayIndexError = {true, static_cast<int32_t>(row), static_cast<int32_t>(column), a ? a->rowCount : 0,
                         rowExists ? a->rows[row].length : -1};
}

// Packs a two-index access; false when the pair is negative or does not fit an index.
bool Pack(int64_t i, int64_t j, int32_t* packed) {
    int64_t p = i * ARRAY_ROW_STRIDE + j;
    if (i < 0 || j < 0 || p > INT32_MAX) return false;
    *packed = static_cast<int32_t>(p);
    return true;
}

// result := a copy of the element; false (with g_ArrayIndexError set) when it does not exist.
bool ReadElement(ScriptValue& result, ScriptValue& array, int64_t row, int64_t column) {
    g_ArrayIndexError.set = false;
    int32_t packed;
    if (!Pack(row, column, &packed)) {
        RecordOutOfRange(array, row, column);
        return false;
    }
    return ScriptValue_GetElement(&result, &array, packed);
}

// Stores a copy of value into the element, growing the row; false when the write failed.
bool WriteElement(ScriptValue& array, const ScriptValue& value, int64_t row, int64_t column) {
    g_ArrayIndexError.set = false;
    int32_t packed;
    if (!Pack(row, column, &packed)) {
        RecordOutOfRange(array, row, column);
        return false;
    }
    Array_SetValue(&array, &value, packed);
    return !g_ArrayIndexError.set;
}

// A one-index position as a (row, column) pair.
void Split(int32_t index, int64_t* row, int64_t* column) {
    if (index < 0) {  // never "the whole array", never an address: always out of range
        *row = 0;
        *column = index;
        return;
    }
    *row = index / ARRAY_ROW_STRIDE;
    *column = index % ARRAY_ROW_STRIDE;
}

// ---- creating and measuring -----------------------------------------------------------------

BUILTIN(F_ArrayCreate) {
    int32_t size = argc > 0 ? VLGetInt32(args, 0) : 0;
    ScriptValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.arr = RefArray_Create(&result);
    if (size <= 0) return;
    // One row of size elements: zero bytes read as the real 0, then each takes a copy of the
    // value, last first.
    RefArray* array = result.arr;
    auto* items = static_cast<ScriptValue*>(Mem_Alloc(sizeof(ScriptValue) * static_cast<size_t>(size)));
    if (!items) return;  // the memory manager has reported it; the array stays empty
    array->rows = static_cast<ArrayRow*>(Mem_Alloc(sizeof(ArrayRow)));
    array->rowCount = 1;
    array->rows[0].items = items;
    array->rows[0].length = size;
    if (argc > 1) {
        for (int32_t i = size - 1; i >= 0; --i) new (&array->rows[0].items[i]) ScriptValue(args[1]);
    }
}

BUILTIN(F_ArrayLength1D) {
    const ScriptValue& a = args[0];
    bool hasRow = a.Kind() == VALUE_ARRAY && a.arr && a.arr->rowCount > 0;
    Result_SetReal(result, hasRow ? a.arr->rows[0].length : 0);
}

BUILTIN(F_ArrayHeight2D) {
    bool one = argc == 1 && args[0].Kind() == VALUE_ARRAY && args[0].arr;
    Result_SetReal(result, one ? args[0].arr->rowCount : 0);
}

BUILTIN(F_ArrayLength2D) {
    const ScriptValue& a = args[0];
    int32_t n = VLGetInt32(args, 1);
    bool hasRow = a.Kind() == VALUE_ARRAY && a.arr && n >= 0 && n < a.arr->rowCount;
    Result_SetReal(result, hasRow ? a.arr->rows[n].length : 0);
}

// ---- comparing ------------------------------------------------------------------------------

BUILTIN(F_ArrayEquals) {
    if (argc != 2 || IsArrayWithoutRecord(args[0]) || IsArrayWithoutRecord(args[1])) {
        Error_Fatal("array_equals :: takes 2 arguments");
        return;
    }
    if (!IsArray(args[0])) {
        Error_Fatal("array_equals :: argument 0 is not an array");
        return;
    }
    if (!IsArray(args[1])) {
        Error_Fatal("array_equals :: argument 1 is not an array");
        return;
    }
    const RefArray* a = args[0].arr;
    const RefArray* b = args[1].arr;
    bool equal = a->rowCount == b->rowCount;
    for (int32_t r = 0; equal && r < a->rowCount; ++r) {
        const ArrayRow& ra = a->rows[r];
        const ArrayRow& rb = b->rows[r];
        equal = ra.length == rb.length;
        for (int32_t i = 0; equal && i < ra.length; ++i) {
            equal = ScriptValue_Compare(ra.items[i], rb.items[i], g_MathEpsilon, 0) == 0;
        }
    }
    result = ScriptValue::Bool(equal);
}

// ---- reading --------------------------------------------------------------------------------

BUILTIN(F_ArrayGet) {
    if (IsArrayWithoutRecord(args[0])) {
        Error_Fatal("array_get :: takes 2 arguments");
        return;
    }
    if (!IsArray(args[0])) {
        Error_Fatal("array_get :: argument 0 is not an array");
        return;
    }
    int64_t row, column;
    Split(VLGetInt32(args, 1), &row, &column);
    if (!ReadElement(result, args[0], row, column)) IndexError("array_get :: Index [%d,%d] out of range [%d,%d]");
}

BUILTIN(F_ArrayGet2D) {
    if (argc != 3 || IsArrayWithoutRecord(args[0])) {
        Error_Fatal("array_get_2D :: takes 3 arguments");
        return;
    }
    if (!IsArray(args[0])) {
        Error_Fatal("array_get_2D :: argument 0 is not an array");
        return;
    }
    if (!ReadElement(result, args[0], VLGetInt32(args, 1), VLGetInt32(args, 2))) {
        IndexError("array_get_2d :: variable Index [%d,%d] out of range [%d,%d]");
    }
}

// ---- writing --------------------------------------------------------------------------------

enum class SetResult { None, New, Old };

// The argument checks of a setter; false after a reported error.
bool CheckSetter(int argc, ScriptValue* args, int expected, const char* countError, const char* kindError) {
    if (argc != expected || IsArrayWithoutRecord(args[0])) {
        Error_Fatal("%s", countError);
        return false;
    }
    if (!IsArray(args[0])) {
        Error_Fatal("%s", kindError);
        return false;
    }
    return true;
}

// Sets the element; the result becomes nothing, the new value, or the old value (read first, so
// an element that does not exist yet fails).
void SetElement(ScriptValue& result, ScriptValue* args, int64_t row, int64_t column, const ScriptValue& value,
                SetResult what, const char* indexError) {
    if (what == SetResult::Old) {
        if (!ReadElement(result, args[0], row, column)) {
            IndexError(indexError);
            return;
        }
    }
    if (!WriteElement(args[0], value, row, column)) {
        IndexError(indexError);
        return;
    }
    if (what == SetResult::New) result = value;
}

void Set1D(ScriptValue& result, int argc, ScriptValue* args, SetResult what, const char* indexError) {
    int64_t row, column;
    Split(VLGetInt32(args, 1), &row, &column);
    if (what == SetResult::Old) {
        // No argument checks of its own; the read of the old value still needs an array record.
        if (args[0].Kind() != VALUE_ARRAY) {
            ScriptValue_GetElement(&result, &args[0], 0);  // "trying to index a variable which is not an array"
            return;
        }
        if (!args[0].arr) {
            RecordOutOfRange(args[0], row, column);
            IndexError(indexError);
            return;
        }
    } else if (!CheckSetter(argc, args, 3, "array_set :: takes 3 arguments",
                            "array_set :: argument 0 is not an array")) {
        return;
    }
    SetElement(result, args, row, column, args[2], what, indexError);
}

void Set2D(ScriptValue& result, int argc, ScriptValue* args, SetResult what, const char* indexError) {
    if (!CheckSetter(argc, args, 4, "array_set_2d :: takes 4 arguments",
                     "array_set_2d :: argument 0 is not an array")) {
        return;
    }
    SetElement(result, args, VLGetInt32(args, 1), VLGetInt32(args, 2), args[3], what, indexError);
}

BUILTIN(F_ArraySet) {
    Set1D(result, argc, args, SetResult::None, "array_set :: variable Index [%d,%d] out of range [%d,%d]");
}
BUILTIN(F_ArraySetPre) {
    Set1D(result, argc, args, SetResult::New, "array_set_pre :: variable Index [%d,%d] out of range [%d,%d]");
}
BUILTIN(F_ArraySetPost) {
    Set1D(result, argc, args, SetResult::Old, "array_set_post :: variable Index [%d,%d] out of range [%d,%d]");
}
BUILTIN(F_ArraySet2D) {
    Set2D(result, argc, args, SetResult::None, "array_set_2d :: variable Index [%d,%d] out of range [%d,%d]");
}
BUILTIN(F_ArraySet2DPre) {
    Set2D(result, argc, args, SetResult::New, "array_set_2d_pre :: variable Index [%d,%d] out of range [%d,%d]");
}
BUILTIN(F_ArraySet2DPost) {
    Set2D(result, argc, args, SetResult::Old, "array_set_2d_post :: variable Index [%d,%d] out of range [%d,%d]");
}

// ---- copying --------------------------------------------------------------------------------

// The largest packed index at which the array has an element, or -1.
int64_t LastPackedIndex(const RefArray* array) {
    int64_t last = -1;
    for (int32_t r = 0; r < array->rowCount; ++r) {
        int32_t reachable = std::min(array->rows[r].length, ARRAY_ROW_STRIDE);
        if (reachable > 0) last = std::max<int64_t>(last, int64_t{r} * ARRAY_ROW_STRIDE + reachable - 1);
    }
    return last;
}

BUILTIN(F_ArrayCopy) {
    if (argc != 5 || IsArrayWithoutRecord(args[0]) || IsArrayWithoutRecord(args[2])) {
        Error_Fatal("array_copy :: takes 5 arguments");
        return;
    }
    if (!IsArray(args[0])) {
        Error_Fatal("array_copy :: argument 0 is not an array");
        return;
    }
    if (!IsArray(args[2])) {
        Error_Fatal("array_copy :: argument 2 is not an array");
        return;
    }
    const int64_t destinationIndex = VLGetInt32(args, 1);
    const int64_t sourceIndex = VLGetInt32(args, 3);
    const int64_t length = VLGetInt32(args, 4);
    // Only source positions that hold an element take part; the rest leave the destination alone,
    // so the loop is bounded by the source, not by the length the script asked for.
    const int64_t last = std::min(length - 1, LastPackedIndex(args[2].arr) - sourceIndex);
    const int64_t first = std::max<int64_t>(0, -sourceIndex);
    // Last first, so a copy within one array towards higher indices reads each source before it
    // is overwritten.
    for (int64_t k = last; k >= first; --k) {
        ScriptValue* slot = ScriptValue_ArraySlotForRead(&args[2], static_cast<int32_t>(sourceIndex + k));
        int64_t target = destinationIndex + k;
        if (!slot || target < 0 || target > INT32_MAX) continue;
        Array_SetValue(&args[0], slot, static_cast<int32_t>(target));
    }
}

}  // namespace

constexpr BuiltinRow kArrayBuiltins[] = {
    {"array_create", F_ArrayCreate, -1},        {"array_length_1d", F_ArrayLength1D, 1},
    {"array_height_2d", F_ArrayHeight2D, 1},    {"array_length_2d", F_ArrayLength2D, 2},
    {"array_equals", F_ArrayEquals, 2},         {"array_get", F_ArrayGet, 2},
    {"array_get_2D", F_ArrayGet2D, 3},          {"array_set", F_ArraySet, 3},
    {"array_set_pre", F_ArraySetPre, 3},        {"array_set_post", F_ArraySetPost, 3},
    {"array_set_2D", F_ArraySet2D, 4},          {"array_set_2D_pre", F_ArraySet2DPre, 4},
    {"array_set_2D_post", F_ArraySet2DPost, 4}, {"array_copy", F_ArrayCopy, 5},
};
const BuiltinTable Array_Builtins = kArrayBuiltins;
