#pragma once
// Array.prototype and the Array constructor: the methods that work on an Array's element store
// directly and the ones that reach elements through named properties (and so work on any object
// with a "length"); the sort is in JS_ArraySort.h.

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"

class VLObjectBase;

// The constructor's call and construct routine (Array(...) and new Array(...)).
void JS_Array_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
