// Constructor entry points of Array, Boolean, String and RegExp.
#include "Files/javascript/JS_ConstructEntry.h"

#include <cmath>

#include "Files/Code/GarbageCollector.h"
#include "Files/javascript/JS_Build.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"

namespace {

// A new Array of the length given, its elements unset (they read as undefined). The length is
// checked by the caller against the largest store.
void ArrayOfLength(ScriptValue* result, uint32_t length) {
    JS_NewArrayObject(result, nullptr, nullptr, static_cast<int32_t>(length), nullptr);
    // The store is created without values, so the count is set by hand; it is what gives the array
    // its length.
    JS_ElementStore(result->obj)->slotCount = static_cast<int32_t>(length);
}

// True with the length for a whole number from 0 to 2^32 - 1; RangeError "NoMessage" otherwise
// and for a length no element store can hold.
bool LengthOf(const ScriptValue& value, uint32_t* length) {
    double n = 0;
    switch (value.Kind()) {
        case VALUE_REAL: n = value.real; break;
        case VALUE_INT32: n = value.v32; break;
        // Reads the 64-bit payload for any remaining kind, so the caller must pass only real,
        // int32 or int64 values.
        default: n = static_cast<double>(value.v64); break;
    }
    // The range test is negated so that NaN, which fails both comparisons, is refused as well. 3
    // passes, -1 fails the range and 2.5 differs from its floor.
    if (!(n >= 0 && n <= 4294967295.0) || n != std::floor(n) || n > JS_MaxElementStore) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    *length = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

void JS_Array_FromValues(ScriptValue* result, int32_t count, const ScriptValue* values) {
    ScriptValue_Clear(result);
    JS_NewArrayObject(result, nullptr, nullptr, count, nullptr);
    VLObjectBase* array = result->obj;
    // Filling the cells may allocate, so the array is held for the collector until the function
    // returns; the store gets its own hold below.
    ContextStackScope keep(array);
    VLObjectBase* store = JS_ElementStore(array);
    ContextStackScope container(store);
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(i));
        *cell = values[i];
        // Set after the assignment, so the cell ends with the element attributes whatever the
        // copied value carried.
        cell->flags = JS_ElementAttributes;
    }
    // A count of zero skips the loop and leaves an empty array.
    store->slotCount = count;
}

void JS_Array_Construct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A single argument is ambiguous: the number 3 asks for three unset elements, while the string
    // "3" becomes the only element. No argument, or two and more, go to JS_Array_FromValues.
    if (argc == 1) {
        const uint32_t kind = args[0].Kind();
        if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) {
            uint32_t length = 0;
            // Returns before the result is cleared, so a refused length leaves it as it was, with
            // the RangeError raised.
            if (!LengthOf(args[0], &length)) return;
            ScriptValue_Clear(&result);
            ArrayOfLength(&result, length);
            return;
        }
        // One value of another kind is the only element.
        ScriptValue_Clear(&result);
        JS_NewArrayObject(&result, nullptr, nullptr, 1, nullptr);
        ContextStackScope keep(result.obj);
        VLObjectBase* store = JS_ElementStore(result.obj);
        ContextStackScope container(store);
        ScriptValue* cell = JS_ElementAt(store, 0);
        *cell = args[0];
        cell->flags = JS_ElementAttributes;
        store->slotCount = 1;
        return;
    }
    JS_Array_FromValues(&result, argc, args);
}

void JS_BooleanCall(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The count is tested first, so args is not read for an empty call, which gives false.
    const bool value = argc > 0 && JS_ToBoolean(&args[0]);
    ScriptValue_Clear(&result);
    result = ScriptValue::Bool(value);
}

void JS_BooleanConstruct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const bool value = argc > 0 && JS_ToBoolean(&args[0]);
    ScriptValue_Clear(&result);
    VLObjectBase* wrapper = JS_MakePlainObject(&result);
    ContextStackScope keep(wrapper);
    wrapper->prototype = g_JSPrototypes.boolean;
    // The prototype was stored directly in the field, so the collector has to be told of the new
    // reference.
    GC_WriteBarrier(wrapper, wrapper->prototype);
    wrapper->className = "Boolean";
    const ScriptValue primitive = ScriptValue::Bool(value);
    JS_DefineValue(wrapper, "[[PrimitiveValue]]", &primitive, 0);

    ScriptValue holderValue;
    VLObjectBase* holder = JS_MakePlainObject(&holderValue);
    // Nothing refers to the holder until it is stored in the wrapper's slot at the end, so it
    // needs a hold of its own while the property is defined.
    ContextStackScope keepHolder(holder);
    const ScriptValue self = JS_ObjectValue(wrapper);
    JS_DefineValue(holder, "constructor", &self, PROP_METHOD);
    // Closes a loop: the wrapper's slot leads to the holder, whose constructor property leads back
    // to the wrapper.
    JS_SetInternalSlot(wrapper, JS_InternalSlot_Prototype, &holderValue, PROP_METHOD);
}

void JS_StringCall(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A missing or unset argument gives the empty text. An explicit undefined is a different kind
    // and goes through the conversion below.
    if (argc < 1 || args[0].Kind() == VALUE_UNSET) {
        JS_ResultText(&result, "");
        return;
    }
    // The conversion writes to a temporary, so the result keeps its old value unless the
    // conversion finishes.
    ScriptValue text;
    const int status = F_JS_ToString(&text, &args[0]);
    if (status == CONV_DONE) {
        ScriptValue_Clear(&result);
        result = std::move(text);
        return;
    }
    ScriptValue_Free(&text);
    // Other unfinished statuses return without raising anything here.
    if (status == CONV_FAILED) JS_ThrowTypeError("NoMessage");
}

// Calling RegExp as a function does the same as constructing one, since every argument is passed
// on unchanged.
void JS_RegExpCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    JS_RegExpConstruct(result, self, other, argc, args);
}
