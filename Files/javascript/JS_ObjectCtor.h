#pragma once
// The Object constructor's call and construct routines.

#include "Files/Code/Code_Function.h"

struct ScriptValue;
class CInstance;

// Object(value): a primitive wrapped, an object itself; a new plain object for undefined or null.
void JS_ObjectCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// new Object(value): the same, with a new plain object for values of the runner's other kinds.
void JS_ObjectConstruct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
