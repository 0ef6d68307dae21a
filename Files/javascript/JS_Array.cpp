// Array.prototype and the Array constructor object.
//
// Two families of methods: the store-bound ones index the element store of an Array directly
// (a hole is a cell of kind unset), and refuse any other `this`; the others reach elements only
// through "length" and decimal index names, so they work on any object.
#include "Files/javascript/JS_Array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Object/Instance.h"
#include "Files/Support/Support_StringBuilder.h"
#include "Files/javascript/JS_ArraySort.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "Platform/MemoryManager.h"

namespace {

// Array methods are native routines listed in kMethods; JS_InitArray turns them into function
// objects on the shared prototype and publishes the constructor. A method first resolves its this
// through StoreOfThis or ThisObject, which raise the TypeError themselves, so the method just
// returns on null. Failures travel as a pending exception, and helpers report them by a status, by
// false or through JS_Unwinding. Loops that run callbacks fix the length at the start and fetch
// the store again before each element, because script code can change the array meanwhile.
const ScriptValue kUndefined = ScriptValue::Undefined();

VLObjectBase* AsObject(CInstance* self) { return Routine_Object(self); }

// An Array is known by its class name. The prototype made in JS_InitArray is named "[[Array]]", so
// it does not pass, and the store-bound methods refuse it as this.
bool IsArrayObject(const VLObjectBase* object) {
    return object && object->className && std::strcmp(object->className, "Array") == 0;
}

const ScriptValue& Arg(int argc, const ScriptValue* args, int i) { return i < argc ? args[i] : kUndefined; }

// A null cell counts as a hole too, so a position past the end and an unset cell take the same
// path.
bool IsHole(const ScriptValue* cell) { return !cell || cell->Kind() == VALUE_UNSET; }

// The element store of `this`; null, with TypeError "NoMessage" raised, when `this` is no Array.
VLObjectBase* StoreOfThis(CInstance* self) {
    VLObjectBase* object = AsObject(self);
    VLObjectBase* store = IsArrayObject(object) ? JS_ElementStore(object) : nullptr;
    if (!store) JS_ThrowTypeError("NoMessage");
    return store;
}

// slotCount is the number of slots in use, holes included; slotCapacity is the room allocated.
uint32_t UsedLength(const VLObjectBase* store) { return static_cast<uint32_t>(store->slotCount); }

// The capacity a store that must hold `needed` slots grows to: half as much again as it has, or
// what is needed when that is more, within the largest store.
uint32_t GrownCapacity(const VLObjectBase* store, uint32_t needed) {
    // Held in 64 bits, so that the multiplication by 3 below cannot overflow.
    const uint64_t capacity = static_cast<uint32_t>(store->slotCapacity);
    if (needed <= capacity) return static_cast<uint32_t>(capacity);
    // With capacity 8, a need of 9 grows to 12, while a need of 20 gives 20.
    const uint64_t grown = std::max<uint64_t>(capacity * 3 / 2, needed);
    // The limit is raised to needed when needed is larger, so the answer is never less than what
    // was asked for; refusing an oversized store is left to the caller.
    return static_cast<uint32_t>(std::min<uint64_t>(grown, std::max(JS_MaxElementStore, needed)));
}

// Calls a function value; 2 when an exception is unwinding.
int CallValue(VLObjectBase* self, ScriptValue* result, const ScriptValue* function, int argc, ScriptValue* args) {
    // The object is cast without a check, so a caller must have passed the value through
    // JS_IsCallable first.
    return JS_CallFunction(self, result, static_cast<CScriptRef*>(function->obj), argc, args);
}

// Expects a value of some number kind, since anything but the two integer kinds is read as a real.
// A 64-bit integer beyond 2^53 may be rounded.
double NumberOf(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_INT32: return value.v32;
        case VALUE_INT64: return static_cast<double>(value.v64);
        default: return value.real;
    }
}

// Strict equality (===) of two primitive or object values.
bool StrictEquals(const ScriptValue& a, const ScriptValue& b) {
    // Null is settled before the type names are compared, because typeof gives null the same name
    // as an object.
    const bool aNull = a.Kind() == VALUE_NULL, bNull = b.Kind() == VALUE_NULL;
    if (aNull || bNull) return aNull && bNull;
    const char* type = JS_TypeName(&a);
    // Comparing type names and not kinds lets the integer 5 equal the real 5.0, as both are
    // "number".
    if (std::strcmp(type, JS_TypeName(&b)) != 0) return false;
    if (std::strcmp(type, "undefined") == 0) return true;
    // The comparison is done on doubles, so NaN differs from itself, as === requires.
    if (std::strcmp(type, "number") == 0) return NumberOf(a) == NumberOf(b);
    if (std::strcmp(type, "boolean") == 0) return a.real == b.real;
    if (std::strcmp(type, "string") == 0) {
        const char* x = ScriptValue_GetCString(&a);
        const char* y = ScriptValue_GetCString(&b);
        return std::strcmp(x ? x : "", y ? y : "") == 0;
    }
    // Objects are equal only when they are the same object; their contents are not compared.
    if (a.Kind() == VALUE_OBJECT && b.Kind() == VALUE_OBJECT) return a.obj == b.obj;
    return false;
}

// The largest index, 4294967295, takes 10 digits and a terminator, so the callers' 16-byte buffers
// always suffice.
void IndexName(char* text, size_t size, uint32_t index) { std::snprintf(text, size, "%u", index); }

// ---- store-bound methods --------------------------------------------------------------------------

enum class Visit { Every, Some, ForEach, Map, Filter };

// The shared loop of every, some, forEach, map and filter. The visit kind decides the starting
// result, what is done with each answer, and the final result.
void Iterate(Visit visit, const char* message, ScriptValue& result, CInstance* self, int argc, ScriptValue* args) {
    VLObjectBase* store = StoreOfThis(self);
    if (!store) return;
    VLObjectBase* array = AsObject(self);
    const uint32_t length = UsedLength(store);
    if (argc < 1 || !JS_IsCallable(&args[0])) {
        JS_ThrowTypeError(message);
        return;
    }
    // A second argument that is not an object is ignored, and the callback then runs with a null
    // this.
    VLObjectBase* thisArg = argc > 1 && args[1].Kind() == VALUE_OBJECT ? args[1].obj : nullptr;
    VLObjectBase* made = nullptr;
    ScriptValue_Clear(&result);
    switch (visit) {
        // The starting value is the answer for an early stop: a failing element leaves every at
        // false, a matching one leaves some at true. Only a loop that runs to its end flips it.
        case Visit::Every: result = ScriptValue::Bool(false); break;
        case Visit::Some: result = ScriptValue::Bool(true); break;
        case Visit::ForEach: break;
        case Visit::Map:
        case Visit::Filter:
            // The new array sits in result from the start, and made is merely a pointer to it.
            JS_NewArrayObject(&result, nullptr, nullptr, 0, nullptr);
            made = result.obj;
            break;
    }
    // For the kinds that build no array made is null, and the scope is then opened on null.
    ContextStackScope keepMade(made);
    ContextStackScope keepArray(array);
    for (uint32_t i = 0; i < length; ++i) {
        // The store is read afresh at each step: a callback may have changed it.
        store = JS_ElementStore(array);
        const ScriptValue* cell = store && i < UsedLength(store) ? JS_ElementAt(store, i) : nullptr;
        if (IsHole(cell)) {
            if (visit == Visit::Map) {
                const ScriptValue hole = ScriptValue::Unset();
                // Map writes the hole at the same index, so the results stay lined up with the
                // source: a hole at 1 in a three-element array is a hole at 1 in the new one. The
                // other kinds just skip it.
                JS_Array_SetElement(JS_ElementStore(made), i, &hole);
            }
            continue;
        }
        // The callback gets the value, its index and the array, in that order. The value is a
        // copy, so filter can still store it after the callback has changed the array.
        ScriptValue call[3];
        call[0] = *cell;
        call[1] = ScriptValue::Real(i);
        call[2] = JS_ObjectValue(array);
        ScriptValue answer;
        const int status = CallValue(thisArg, &answer, &args[0], 3, call);
        // The exception is already on its way, so the copies are released and nothing more is
        // stored.
        if (status == 2) {
            ScriptValue_Free(&answer);
            ScriptValue_Free(&call[0]);
            return;
        }
        char name[16];
        bool done = false;
        switch (visit) {
            case Visit::Every:
                if (!JS_ToBoolean(&answer)) done = true;
                break;
            case Visit::Some:
                if (JS_ToBoolean(&answer)) done = true;
                break;
            case Visit::ForEach: break;
            case Visit::Map:
                // Stored as an element store keeps its elements, whatever flags the answer had.
                IndexName(name, sizeof name, i);
                answer.flags = JS_ElementAttributes;
                JS_Array_PutByName(made, &answer, name, false);
                break;
            case Visit::Filter:
                if (JS_ToBoolean(&answer)) {
                    // The next free position is the current length of the new array, so kept
                    // values close up: elements from indexes 2 and 6 land at 0 and 1.
                    IndexName(name, sizeof name, UsedLength(JS_ElementStore(made)));
                    call[0].flags = JS_ElementAttributes;
                    JS_Array_PutByName(made, &call[0], name, false);
                }
                break;
        }
        ScriptValue_Free(&answer);
        ScriptValue_Free(&call[0]);
        if (done) return;
    }
    // Reached only when no element stopped the loop, so an empty array gives true for every and
    // false for some.
    if (visit == Visit::Every) result = ScriptValue::Bool(true);
    if (visit == Visit::Some) result = ScriptValue::Bool(false);
}

void Every(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Iterate(Visit::Every, "Could not call comparison function from Array.prototype.every", r, self, argc, args);
}
void Some(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Iterate(Visit::Some, "Could not call comparison function from Array.prototype.some", r, self, argc, args);
}
void ForEach(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Iterate(Visit::ForEach, "Could not call comparison function from Array.prototype.forEach", r, self, argc, args);
}
void Map(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Iterate(Visit::Map, "Could not call comparison function from Array.prototype.map", r, self, argc, args);
}
void Filter(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Iterate(Visit::Filter, "Could not call comparison function from Array.prototype.filter", r, self, argc, args);
}

// Folds the array from either end, with the running value held in result between calls. The length
// is fixed at the start, so elements appended by the callback are not visited.
void Reduce(bool fromRight, ScriptValue& result, CInstance* self, int argc, ScriptValue* args) {
    VLObjectBase* store = StoreOfThis(self);
    if (!store) return;
    VLObjectBase* array = AsObject(self);
    const uint32_t length = UsedLength(store);
    if (argc < 1 || !JS_IsCallable(&args[0])) {
        JS_ThrowTypeError(fromRight ? "Could not call comparison function from Array.prototype.reduceRight"
                                    : "Could not call comparison function from Array.prototype.reduce");
        return;
    }
    ScriptValue_Clear(&result);
    // An empty array without a first value reduces to undefined.
    int64_t at = fromRight ? static_cast<int64_t>(length) - 1 : 0;
    if (argc >= 2) {
        result = args[1];
    } else if (length > 0) {
        const ScriptValue* first = JS_ElementAt(store, static_cast<uint32_t>(at));
        if (!IsHole(first)) result = *first;
        // The element taken as the starting value is stepped over. For [1, 2, 3] from the right,
        // the start is 3 and the first call is for index 1.
        at += fromRight ? -1 : 1;
    }
    ContextStackScope keepArray(array);
    // The position is a signed 64-bit number so that a run from the right can reach -1 and stop;
    // an unsigned one would wrap round.
    for (; fromRight ? at >= 0 : at < static_cast<int64_t>(length); at += fromRight ? -1 : 1) {
        store = JS_ElementStore(array);
        const uint32_t i = static_cast<uint32_t>(at);
        const ScriptValue* cell = store && i < UsedLength(store) ? JS_ElementAt(store, i) : nullptr;
        if (IsHole(cell)) continue;
        ScriptValue call[4];
        // The callback of a reduction takes four arguments, the running value before the usual
        // three.
        call[0] = result;
        call[1] = *cell;
        call[2] = ScriptValue::Real(i);
        call[3] = JS_ObjectValue(array);
        ScriptValue answer;
        const int status = CallValue(nullptr, &answer, &args[0], 4, call);
        ScriptValue_Free(&call[0]);
        ScriptValue_Free(&call[1]);
        if (status == 2) {
            ScriptValue_Free(&answer);
            return;
        }
        // Replaced only after a call that did not throw; the answer becomes the running value for
        // the next element.
        result = std::move(answer);
    }
}

void ReduceLeft(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Reduce(false, r, self, argc, args);
}
void ReduceRight(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Reduce(true, r, self, argc, args);
}

void IndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* store = StoreOfThis(self);
    if (!store) return;
    ScriptValue_Clear(&result);
    // Minus one is the answer unless a match replaces it.
    result = ScriptValue::Real(-1);
    const int64_t length = UsedLength(store);
    if (length == 0) return;
    const ScriptValue& search = Arg(argc, args, 0);
    const int64_t from = argc >= 2 ? VLGetInt32(args, 1) : 0;
    if (from < 0 || from >= length) return;
    for (int64_t i = from; i < length; ++i) {
        const ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(i));
        // Holes are tested first, so a search for undefined does not match one.
        if (!IsHole(cell) && StrictEquals(search, *cell)) {
            result = ScriptValue::Real(static_cast<double>(i));
            return;
        }
    }
}

void LastIndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* store = StoreOfThis(self);
    if (!store) return;
    ScriptValue_Clear(&result);
    result = ScriptValue::Real(-1);
    const int64_t length = UsedLength(store);
    if (length == 0) return;
    const ScriptValue& search = Arg(argc, args, 0);
    int64_t from = argc >= 2 ? VLGetInt32(args, 1) : length - 1;
    if (from < 0) return;
    // A start past the end is brought back to the last element: with 3 elements, a start of 10
    // searches from index 2.
    if (from >= length) from = length - 1;
    for (int64_t i = from; i >= 0; --i) {
        const ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(i));
        if (!IsHole(cell) && StrictEquals(search, *cell)) {
            result = ScriptValue::Real(static_cast<double>(i));
            return;
        }
    }
}

// ---- sort -----------------------------------------------------------------------------------------

void Sort(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* store = StoreOfThis(self);
    if (!store) return;
    VLObjectBase* array = AsObject(self);
    JS_SortCompare compare = JS_Array_SortCompareDefault;
    if (argc >= 1) {
        if (!JS_IsCallable(&args[0])) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        compare = JS_Array_SortCompareFn;
    }
    const uint32_t length = UsedLength(store);
    ContextStackScope keepArray(array);
    ContextStackScope keepStore(store);
    // The values are sorted in a copy of their own: a comparison function that grows the array
    // would move its slot vector under the sort. The sorted order is written back even when a
    // comparison throws, so the array always holds the values it held.
    std::vector<ScriptValue> values(store->slots, store->slots + length);
    // Sorts only the copy; the code is kept aside until the values have been written back, and the
    // errors are reported after that.
    const int code = JS_Array_Sort(values.data(), length, argc >= 1 ? &args[0] : nullptr, compare);
    // Fetched again because a comparison function may have changed the array during the sort.
    store = JS_ElementStore(array);
    if (store) {
        ContextStackScope container(store);
        // Writes no further than the array now reaches. If 5 values were sorted and the array
        // shrank to 3, only the first 3 go back; elements added meanwhile stay behind the sorted
        // ones.
        const uint32_t kept = length < UsedLength(store) ? length : UsedLength(store);
        for (uint32_t i = 0; i < kept; ++i) {
            const uint32_t flags = values[i].flags;
            store->slots[i] = values[i];
            // The flags are put back explicitly, so they travel with the value whatever the
            // assignment does with them.
            store->slots[i].flags = flags;
        }
    }
    for (ScriptValue& value : values) ScriptValue_Free(&value);
    values.clear();
    // An exception from the comparison is already pending. JS_SORT_FAILED comes without one, so
    // the TypeError has to be raised here.
    if (code == JS_SORT_EXCEPTION) return;
    if (code == JS_SORT_FAILED) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    ScriptValue_Clear(&result);
    result = JS_ObjectValue(array);
}

void ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* store = StoreOfThis(self);
    if (!store) return;
    VLObjectBase* array = AsObject(self);
    ScriptValue join;
    // Looks join up as a property, so a script that replaces join changes toString as well. When
    // it is not callable, the text is "[object Array]".
    if (JS_Get(array, &join, "join") != CONV_DONE) {
        ScriptValue_Free(&join);
        return;
    }
    if (!JS_IsCallable(&join)) {
        ScriptValue_Free(&join);
        std::string text = std::string("[object ") + (array->className ? array->className : "Object") + "]";
        ScriptValue_SetString(&result, text.c_str());
        return;
    }
    ScriptValue_Clear(&result);
    // Called without arguments, which makes join use its comma.
    CallValue(array, &result, &join, 0, nullptr);
    ScriptValue_Free(&join);
}

void Unshift(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* store = StoreOfThis(self);
    if (!store) return;
    const uint32_t length = UsedLength(store);
    ScriptValue_Clear(&result);
    result = ScriptValue::Real(static_cast<double>(length) + argc);
    if (argc <= 0) return;
    // Summed in 64 bits, so the limit is checked against the true total and not against one that
    // wrapped.
    const uint64_t total = static_cast<uint64_t>(length) + static_cast<uint64_t>(argc);
    if (total > JS_MaxElementStore) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    ContextStackScope keep(store);
    // The store grows by half its capacity at a time, as an element write grows it: grown to
    // exactly the new length, a run of unshifts reallocated and copied the whole store each call.
    if (!JS_ElementStore_Reserve(store, GrownCapacity(store, static_cast<uint32_t>(total)))) return;
    // The slots past the used length are holes (kind unset) and hold nothing to release.
    std::memmove(static_cast<void*>(store->slots + argc), store->slots, sizeof(ScriptValue) * length);
    for (int i = 0; i < argc; ++i) {
        ScriptValue* cell = &store->slots[i];
        // After the move, the front slots still hold the old bits of values that now live further
        // up. With length 3 and argc 2, slots 0 and 1 repeat slots 2 and 3. They are blanked
        // without a release, because assigning over them could release values the moved slots own.
        cell->v64 = 0;
        cell->flags = 0;
        cell->kind = VALUE_UNDEFINED;
        *cell = args[i];
        cell->flags = JS_ElementAttributes;
    }
    // The used length is raised last, once every new slot holds a value.
    store->slotCount = static_cast<int32_t>(total);
}

void Concat(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (!StoreOfThis(self)) return;
    ScriptValue made;
    JS_NewArrayObject(&made, nullptr, nullptr, 0, nullptr);
    ContextStackScope keep(made.obj);
    VLObjectBase* target = JS_ElementStore(made.obj);
    uint32_t n = 0;
    // Item -1 stands for the array the method was called on, so it goes through the same code as
    // the arguments. The index n runs on across the items: with two elements in this, the first
    // element of the next array is stored at 2.
    for (int item = -1; item < argc; ++item) {
        const ScriptValue thisValue = JS_ObjectValue(AsObject(self));
        const ScriptValue& value = item < 0 ? thisValue : args[item];
        if (value.Kind() == VALUE_OBJECT && IsArrayObject(value.obj)) {
            VLObjectBase* source = JS_ElementStore(value.obj);
            const uint32_t length = source ? UsedLength(source) : 0;
            for (uint32_t i = 0; i < length; ++i) {
                const ScriptValue* cell = JS_ElementAt(source, i);
                if (IsHole(cell)) continue;
                if (!JS_Array_SetElement(target, n++, cell)) return;
            }
            continue;
        }
        ScriptValue text;
        const int status = F_JS_ToString(&text, &value);
        if (status != CONV_DONE) {
            ScriptValue_Free(&text);
            // Only a plain failure needs an exception raised here; otherwise one is already
            // pending.
            if (status == CONV_FAILED) JS_ThrowTypeError("Array.concat : toString on element caused exception");
            return;
        }
        const bool stored = JS_Array_SetElement(target, n++, &text);
        ScriptValue_Free(&text);
        if (!stored) return;
    }
    ScriptValue_Clear(&result);
    // Handed over only when every item is stored, so a failure on the way leaves result as it was.
    result = std::move(made);
}

// ---- methods over named properties ---------------------------------------------------------------

// "length" as an unsigned 32-bit count (an absent or undefined length counts as 0). False when a
// getter threw.
bool LengthOf(VLObjectBase* object, uint32_t* length) {
    ScriptValue value;
    const int status = JS_Get(object, &value, "length");
    *length = 0;
    if (status == CONV_DONE && value.Kind() != VALUE_UNSET && value.Kind() != VALUE_UNDEFINED &&
        value.Kind() != VALUE_NULL) {
        *length = VLGetUint32(&value, 0);
    }
    ScriptValue_Free(&value);
    // False means the exception is already raised, so callers return without throwing another.
    return status == CONV_DONE;
}

// An element with its presence kept apart from its value, because an element holding undefined
// exists while a hole does not. The loops reuse one of these for many elements.
struct Element {
    ScriptValue value;
    bool exists = false;
};

// Element k through its name; false when a getter threw.
bool GetElement(VLObjectBase* object, uint32_t k, Element* out) {
    char name[16];
    IndexName(name, sizeof name, k);
    // The same Element is passed in again and again, so the value from the last use is dropped
    // first.
    ScriptValue_Clear(&out->value);
    ScriptValue found;
    // This lookup only settles whether the property exists. The value itself is read by JS_Get
    // below, which can run a getter and fail.
    JS_GetProperty(object, &found, name);
    out->exists = found.Kind() != VALUE_UNSET;
    if (!out->exists) {
        out->value.kind = VALUE_UNSET;
        return true;
    }
    return JS_Get(object, &out->value, name) == CONV_DONE;
}

// Gives no status back, so a loop that must stop after a failed write has to ask JS_Unwinding, as
// Reverse, Shift and MoveElement do.
void PutElement(VLObjectBase* object, uint32_t k, const ScriptValue* value) {
    char name[16];
    IndexName(name, sizeof name, k);
    JS_Put(object, value, name, false);
}

void DeleteElement(VLObjectBase* object, uint32_t k) {
    char name[16];
    IndexName(name, sizeof name, k);
    ScriptValue done;
    JS_Delete(object, &done, name, true);
}

void PutLength(VLObjectBase* object, uint32_t n) {
    // Stored as a real because an unsigned 32-bit length can exceed what a signed 32-bit integer
    // holds.
    const ScriptValue length = ScriptValue::Real(n);
    JS_Put(object, &length, "length", false);
}

// The object `this` names, or null (with TypeError "NoMessage") for a primitive this.
VLObjectBase* ThisObject(CInstance* self) {
    VLObjectBase* object = AsObject(self);
    if (!object) JS_ThrowTypeError("NoMessage");
    return object;
}

// The arrays whose join is under way, outermost first. An array met again inside its own join
// (it holds itself, directly or further down) gives the empty text there, as JSON output does
// for a cycle, instead of recursing until the native stack runs out.
std::vector<const VLObjectBase*>& JoinsUnderWay() {
    static std::vector<const VLObjectBase*> joining;
    return joining;
}

// Enters the object in the list of running joins for the length of a scope. The destructor takes
// it out again, so each early return in JoinWith leaves the list right.
class JoinVisit {
public:
    explicit JoinVisit(const VLObjectBase* object) {
        auto& joining = JoinsUnderWay();
        m_again = std::find(joining.begin(), joining.end(), object) != joining.end();
        if (!m_again) joining.push_back(object);
    }
    ~JoinVisit() {
        // Only the visit that added an entry removes it. Visits end in the reverse order of their
        // start, so the last entry is its own.
        if (!m_again) JoinsUnderWay().pop_back();
    }
    // A copy would remove the same entry a second time.
    JoinVisit(const JoinVisit&) = delete;
    JoinVisit& operator=(const JoinVisit&) = delete;
    bool Again() const { return m_again; }

private:
    bool m_again;
};

// Shared by join and toLocaleString, and it works on any object with a length. result is written
// only on success or when the object is already being joined.
void JoinWith(bool locale, ScriptValue& result, CInstance* self, int argc, ScriptValue* args) {
    VLObjectBase* object = ThisObject(self);
    if (!object) return;
    // For an array a holding 1 and itself, the outer join appends "1" and a comma, then the
    // conversion of the inner a comes back here and gives the empty text, so the result is "1,".
    JoinVisit visit(object);
    if (visit.Again()) {
        ScriptValue_SetString(&result, "");
        return;
    }
    ContextStackScope keep(object);
    ScriptValue separator;
    // The locale form always uses a comma and ignores its arguments.
    if (locale || argc < 1) {
        ScriptValue_InitString(&separator, ",");
    } else if (F_JS_ToString(&separator, &args[0]) != CONV_DONE) {
        ScriptValue_Free(&separator);
        // An exception thrown by the conversion itself is kept; the general TypeError is raised
        // only when none is unwinding.
        if (!JS_Unwinding()) JS_ThrowTypeError("Array.join : toString on seperator caused exception");
        return;
    }
    const char* separatorText = ScriptValue_GetCString(&separator);
    uint32_t length = 0;
    if (!LengthOf(object, &length)) {
        ScriptValue_Free(&separator);
        return;
    }
    StringBuilder text;
    bool previousMissing = false;
    bool failed = false;
    Element element;
    for (uint32_t k = 0; k < length && !failed; ++k) {
        if (k > 0 && !previousMissing && separatorText) text.Append(separatorText);
        if (!GetElement(object, k, &element)) {
            failed = true;
            break;
        }
        previousMissing = !element.exists;
        const uint32_t kind = element.value.Kind();
        // Undefined and null add no text but keep their separators: 1, null, 2 joins to "1,,2".
        if (!element.exists || kind == VALUE_UNDEFINED || kind == VALUE_NULL) continue;
        ScriptValue piece;
        if (!locale) {
            if (F_JS_ToString(&piece, &element.value) != CONV_DONE) {
                if (!JS_Unwinding()) JS_ThrowTypeError("Array.join : toString on element caused exception");
                failed = true;
            } else if (const char* part = ScriptValue_GetCString(&piece)) {
                text.Append(part);
            }
            ScriptValue_Free(&piece);
            continue;
        }
        ScriptValue wrapped;
        // A primitive is wrapped in an object so that its toLocaleString can be looked up like any
        // other property.
        if (F_JS_ToObject(&wrapped, &element.value) != CONV_DONE || wrapped.Kind() != VALUE_OBJECT) {
            ScriptValue_Free(&wrapped);
            if (!JS_Unwinding()) JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            failed = true;
            continue;
        }
        ContextStackScope keepWrapped(wrapped.obj);
        ScriptValue method;
        if (JS_Get(wrapped.obj, &method, "toLocaleString") != CONV_DONE) {
            failed = true;
        } else if (JS_IsCallable(&method)) {
            if (CallValue(wrapped.obj, &piece, &method, 0, nullptr) == 2 || JS_Unwinding()) {
                failed = true;
            } else if (F_JS_ToString(&wrapped, &piece) == CONV_DONE) {
                // wrapped has been reused by now: it holds the text of the method's answer and no
                // longer the object.
                if (const char* part = ScriptValue_GetCString(&wrapped)) text.Append(part);
            }
        }
        ScriptValue_Free(&method);
        ScriptValue_Free(&piece);
        ScriptValue_Free(&wrapped);
    }
    ScriptValue_Free(&element.value);
    ScriptValue_Free(&separator);
    if (failed) {
        text.Free();
        return;
    }
    // The builder is freed only after its text has been read into result.
    ScriptValue_SetString(&result, text.Text());
    text.Free();
}

void Join(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    JoinWith(false, r, self, argc, args);
}
void ToLocaleString(ScriptValue& r, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    JoinWith(true, r, self, argc, args);
}

void Pop(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = ThisObject(self);
    if (!object) return;
    ContextStackScope keep(object);
    uint32_t length = 0;
    if (!LengthOf(object, &length)) return;
    ScriptValue_Clear(&result);
    if (length == 0) return;
    Element element;
    // Read before the deletion below, which would lose the value.
    if (!GetElement(object, length - 1, &element)) return;
    DeleteElement(object, length - 1);
    // The length is written by hand because on an object that is not an Array nothing else
    // shortens it.
    PutLength(object, length - 1);
    if (element.exists) result = std::move(element.value);
    ScriptValue_Free(&element.value);
}

void Push(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = ThisObject(self);
    if (!object) return;
    ContextStackScope keep(object);
    // A single value pushed on an Array goes straight into the store at its used length, without
    // building names or looking up "length".
    if (IsArrayObject(object) && argc == 1) {
        if (VLObjectBase* store = JS_ElementStore(object)) {
            if (!JS_Array_SetElement(store, UsedLength(store), &args[0])) return;
            ScriptValue_Clear(&result);
            result = ScriptValue::Real(UsedLength(store));
            return;
        }
    }
    uint32_t n = 0;
    if (!LengthOf(object, &n)) return;
    // The general path writes by name and sets the length last: an object of length 2 given two
    // values gets "2" and "3", then length 4.
    for (int i = 0; i < argc; ++i) PutElement(object, n++, &args[i]);
    PutLength(object, n);
    ScriptValue_Clear(&result);
    result = ScriptValue::Real(n);
}

void Reverse(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = ThisObject(self);
    if (!object) return;
    ContextStackScope keep(object);
    uint32_t length = 0;
    if (!LengthOf(object, &length)) return;
    Element lower, upper;
    // Swaps pairs from the outside inwards. With length 5 the pairs are 0 and 4, then 1 and 3, and
    // the middle element stays in place.
    for (uint32_t low = 0; length > 1 && low != length / 2; ++low) {
        const uint32_t high = length - low - 1;
        // Both elements are read before either is written, since the first write would destroy the
        // other.
        if (!GetElement(object, low, &lower) || !GetElement(object, high, &upper)) break;
        if (lower.exists && upper.exists) {
            PutElement(object, high, &lower.value);
            PutElement(object, low, &upper.value);
        } else if (lower.exists) {
            PutElement(object, high, &lower.value);
            // A hole changes sides too: the present value is put opposite and its old place is
            // deleted.
            DeleteElement(object, low);
        } else if (upper.exists) {
            PutElement(object, low, &upper.value);
            DeleteElement(object, high);
        }
        if (JS_Unwinding()) break;
    }
    ScriptValue_Free(&lower.value);
    ScriptValue_Free(&upper.value);
    ScriptValue_Clear(&result);
    result = JS_ObjectValue(object);
}

void Shift(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = ThisObject(self);
    if (!object) return;
    ContextStackScope keep(object);
    uint32_t length = 0;
    if (!LengthOf(object, &length)) return;
    ScriptValue_Clear(&result);
    if (length == 0) {
        // Even with nothing to remove the length is written, so an object that had none gets a
        // length of 0.
        PutLength(object, 0);
        return;
    }
    Element first, element;
    if (!GetElement(object, 0, &first)) return;
    // Moves each element down by one, lowest first, so that a place is read before it is
    // overwritten. For a, b, c this gives b at 0 and c at 1, and the leftover at 2 is deleted
    // after the loop.
    for (uint32_t k = 1; k < length; ++k) {
        if (!GetElement(object, k, &element)) break;
        if (element.exists) {
            PutElement(object, k - 1, &element.value);
        } else {
            DeleteElement(object, k - 1);
        }
        if (JS_Unwinding()) break;
    }
    ScriptValue_Free(&element.value);
    DeleteElement(object, length - 1);
    PutLength(object, length - 1);
    if (first.exists) result = std::move(first.value);
    ScriptValue_Free(&first.value);
}

// A relative position argument clamped into 0 .. length.
uint32_t Clamp(int argc, ScriptValue* args, int i, uint32_t length, uint32_t absent) {
    if (argc <= i) return absent;
    const int64_t position = VLGetInt32(args, i);
    // Negative positions count from the end: with length 5, -2 gives 3 and -9 gives 0, while a
    // position of 8 gives 5 below. The 64-bit type keeps the sum from wrapping.
    if (position < 0) return static_cast<uint32_t>(position + length < 0 ? 0 : position + length);
    return static_cast<uint32_t>(position < length ? position : length);
}

// Defines value on a new Array under the decimal name of n (attributes 7).
void DefineElement(VLObjectBase* array, uint32_t n, const ScriptValue* value) {
    char name[16];
    IndexName(name, sizeof name, n);
    JS_DefineValue(array, name, value, PROP_ATTRIBUTES);
}

void Slice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = ThisObject(self);
    if (!object) return;
    ContextStackScope keep(object);
    ScriptValue made;
    JS_NewArrayObject(&made, nullptr, nullptr, 0, nullptr);
    ContextStackScope keepMade(made.obj);
    uint32_t length = 0;
    if (!LengthOf(object, &length)) return;
    const uint32_t start = Clamp(argc, args, 0, length, 0);
    // Without an end argument the slice runs to the end of the object.
    const uint32_t end = Clamp(argc, args, 1, length, length);
    Element element;
    uint32_t n = 0;
    // n advances over holes as well, so gaps keep their relative place. slice(1, 3) copies
    // elements 1 and 2 to 0 and 1; a start at or after the end copies none.
    for (uint32_t k = start; k < end; ++k, ++n) {
        if (!GetElement(object, k, &element)) break;
        if (element.exists) DefineElement(made.obj, n, &element.value);
    }
    ScriptValue_Free(&element.value);
    // Covers both a getter that threw, which ended the loop, and a failed definition; result is
    // then left alone.
    if (JS_Unwinding()) return;
    ScriptValue_Clear(&result);
    result = std::move(made);
}

// Moves element from to position to: put when it exists, else the target is deleted.
bool MoveElement(VLObjectBase* object, uint32_t from, uint32_t to, Element* scratch) {
    if (!GetElement(object, from, scratch)) return false;
    if (scratch->exists) {
        PutElement(object, to, &scratch->value);
    } else {
        DeleteElement(object, to);
    }
    return !JS_Unwinding();
}

// Works in a fixed order: copy out the removed elements, shift the tail, write the new items, then
// set the length. The tail has to move before the items are written, or they would overwrite it.
void Splice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* object = ThisObject(self);
    if (!object) return;
    ContextStackScope keep(object);
    ScriptValue made;
    JS_NewArrayObject(&made, nullptr, nullptr, 0, nullptr);
    ContextStackScope keepMade(made.obj);
    uint32_t length = 0;
    if (!LengthOf(object, &length)) return;
    const uint32_t start = Clamp(argc, args, 0, length, 0);
    // Without a count nothing is deleted.
    int64_t deleteCount = argc >= 2 ? VLGetInt32(args, 1) : 0;
    if (deleteCount < 0) deleteCount = 0;
    // Clamp keeps start within the length, so this subtraction cannot go below zero.
    if (deleteCount > static_cast<int64_t>(length - start)) deleteCount = length - start;
    const uint32_t removed = static_cast<uint32_t>(deleteCount);
    const uint32_t items = argc > 2 ? static_cast<uint32_t>(argc - 2) : 0;
    Element element;
    bool ok = true;
    for (uint32_t k = 0; k < removed && ok; ++k) {
        ok = GetElement(object, start + k, &element);
        if (ok && element.exists) DefineElement(made.obj, k, &element.value);
    }
    // The tail moves down, lowest first. With length 5, start 1, 3 removed and 1 inserted, element
    // 4 moves to 2, then places 4 and 3 are deleted and the length becomes 3. Equal counts need no
    // move at all.
    if (ok && items < removed) {
        for (uint32_t k = start; k < length - removed && ok; ++k)
            ok = MoveElement(object, k + removed, k + items, &element);
        // k is signed because the bound can be 0, when everything is removed; an unsigned k would
        // wrap and never end the loop.
        for (int64_t k = static_cast<int64_t>(length) - 1; ok && k >= static_cast<int64_t>(length - removed + items);
             --k) {
            DeleteElement(object, static_cast<uint32_t>(k));
            ok = !JS_Unwinding();
        }
    } else if (ok && items > removed) {
        // The tail moves up, so it is walked from its end; starting low would overwrite elements
        // not yet moved. With length 3, start 1, none removed and 2 inserted, element 2 goes to 4
        // and then element 1 to 3.
        for (int64_t k = static_cast<int64_t>(length) - removed; k > static_cast<int64_t>(start) && ok; --k) {
            ok = MoveElement(object, static_cast<uint32_t>(k + removed - 1), static_cast<uint32_t>(k + items - 1),
                             &element);
        }
    }
    ScriptValue_Free(&element.value);
    // After a failure the items and the length are not written, but elements already moved stay
    // where they are.
    if (!ok) return;
    // The first two arguments are the position and the count, so the items begin at args[2].
    for (uint32_t i = 0; i < items; ++i) PutElement(object, start + i, &args[i + 2]);
    PutLength(object, length - removed + items);
    ScriptValue_Clear(&result);
    result = std::move(made);
}

struct Method {
    const char* name;
    TRoutine entry;
    int32_t length;
};

// JS_InitArray walks this table, so a new method needs only a row here. An entry is a plain
// function pointer, which is why the shared loops have small wrappers that fix their mode.
constexpr Method kMethods[] = {
    {"toString", ToString, 0},
    {"toLocaleString", ToLocaleString, 0},
    {"concat", Concat, 1},
    {"join", Join, 0},
    {"pop", Pop, 0},
    {"push", Push, 1},
    {"reverse", Reverse, 0},
    {"shift", Shift, 0},
    {"slice", Slice, 2},
    {"sort", Sort, 1},
    {"splice", Splice, 2},
    {"unshift", Unshift, 1},
    {"indexOf", IndexOf, 1},
    {"lastIndexOf", LastIndexOf, 1},
    {"every", Every, 1},
    {"some", Some, 1},
    {"forEach", ForEach, 1},
    {"map", Map, 1},
    {"filter", Filter, 1},
    {"reduce", ReduceLeft, 1},
    {"reduceRight", ReduceRight, 1},
};

void AddFunction(VLObjectBase* holder, const char* name, TRoutine entry, int32_t length, uint32_t attributes) {
    ScriptValue function = JS_ObjectValue(JS_NewNativeFunction(entry, length));
    JS_DefineValue(holder, name, &function, attributes);
}

}  // namespace

// Builds the prototype with its methods, then the constructor, and links the two in both
// directions before the global name is added.
void JS_InitArray() {
    ScriptValue prototypeValue;
    VLObjectBase* prototype = JS_MakePlainObject(&prototypeValue);
    ContextStackScope keep(prototype);
    prototype->className = "[[Array]]";
    g_JSPrototypes.array = prototype;
    for (const Method& method : kMethods)
        AddFunction(prototype, method.name, method.entry, method.length, PROP_CONFIGURABLE | PROP_WRITABLE);

    CScriptRef* constructor = JS_NewNativeFunction(JS_Array_Construct, 0);
    ContextStackScope keepConstructor(constructor);
    // The same routine serves a plain call and construction; F_JS_New refuses a function whose
    // construct is not set.
    constructor->construct = JS_Array_Construct;
    AddFunction(constructor, "isArray", JS_Array_IsArray, 0, 0);
    ScriptValue constructorValue = JS_ObjectValue(constructor);
    JS_DefineValue(prototype, "constructor", &constructorValue, 0);
    JS_SetInternalSlot(constructor, JS_InternalSlot_Prototype, &prototypeValue, 0);
    // Without a global object the constructor is still reachable through the prototype, but no
    // global name is added.
    if (g_GlobalObject) g_GlobalObject->AddValue("Array", &constructorValue, 0);
}
