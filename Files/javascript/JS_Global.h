#pragma once
// The global functions of the object model.

#include "Files/Code/Code_Function.h"

struct ScriptValue;
class CInstance;

// parseInt(text, radix): digits accumulated in 32 bits that wrap as written.
void JS_ParseInt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// parseFloat(text): the decimal prefix of the text in the "C" locale.
void JS_ParseFloat(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The body of every standard function declared but not provided: ReferenceError
// "unimplemented function".
void JS_Unimplemented(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
