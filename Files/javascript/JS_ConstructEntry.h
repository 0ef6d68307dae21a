#pragma once
// The call and construct routines of the Array, Boolean, String and RegExp constructors. Each has
// the built-in signature; self is the constructor when it is constructed.

#include <cstdint>

#include "Files/Code/Code_Function.h"

struct ScriptValue;
class CInstance;

// Array(...) and new Array(...): one number is the length (a whole number up to 2^32 - 1, else
// RangeError "NoMessage"); anything else lists the elements.
void JS_Array_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// An Array holding copies of the values as elements 0 .. count - 1 (attributes 6), whatever
// their kinds: the element list of Array() without the one-number length form.
void JS_Array_FromValues(ScriptValue* result, int32_t count, const ScriptValue* values);

void JS_BooleanCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_BooleanConstruct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// String(value): the text of the value, "" without one.
void JS_StringCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// RegExp called as a function behaves as new RegExp.
void JS_RegExpCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExpConstruct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

class VLObjectBase;
class CScriptRef;
// An error constructor whose call and construct routine is routine; its new prototype (parent as
// its prototype) is stored where keep points.
CScriptRef* JS_CreateErrorConstructor(const char* name, TRoutine routine, VLObjectBase** keep, VLObjectBase* parent);
