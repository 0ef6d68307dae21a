#pragma once
// The object model's internal built-ins ("@@...@@"), through which compiled and interpreted code
// creates functions, objects, arrays and accessor pairs, constructs objects, tests instances and
// throws and catches exceptions (Function_JSInternal.cpp).

#include "Files/Code/Code_Function.h"

void F_JS_ScriptRef(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_New(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_InstanceOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_NewObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_NewArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_NewProperty(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_NewZSLArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_Throw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_TryHook(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_TryUnhook(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_FinishCatch(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_FinishFinally(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "$PRINT" writes its text to the console; "$FAIL" (and its aliases) ends the game with its text.
void F_JS_Print(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_Fail(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_TypeOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_DeleteValue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_This(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_Other(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_Null(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_GlobalScope(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// for-in: an iterator over an object's enumerable names, its next name, and its release.
void F_JS_ForInIterator(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_ForInIteratorGetNext(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_ForInIteratorDelete(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The internal built-ins, in registration order with their registered argument counts; the
// start-up of the standard objects registers them.
extern const BuiltinTable JavaScript_InternalBuiltins;
