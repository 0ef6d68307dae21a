#pragma once
// The object model's answers to the runtime hooks (JS_Runtime.cpp registers them as its defaults).

#include "Files/Code/ScriptValue.h"
#include "Files/javascript/JavaScript_Module.h"

class VLObjectBase;
class CInstance;

// The object's "toString" result as a new text from the memory manager; null when its "toString"
// gave no string; "[object <class>]" when it has no callable "toString".
char* JS_ObjectToStringText(VLObjectBase* object);
// The object's callable "dispose" property into out; false when it has none.
bool JS_FindDispose(VLObjectBase* object, ScriptValue* out);
// Calls a function value with self and no arguments; the result is dropped.
void JS_CallWithNoArguments(VLObjectBase* self, const ScriptValue* function);
// Reads through an accessor pair held by receiver, and writes through the pair a slot holds.
void JS_CallGetterOf(VLObjectBase* receiver, ScriptValue* out, VLObjectBase* accessor);
void JS_CallSetterIn(VLObjectBase* receiver, const ScriptValue* value, ScriptValue* accessorSlot);
// script_execute of a method value.
void JS_CallMethod(CInstance* self, ScriptValue* result, const ScriptValue* function, int argc, ScriptValue* args);

// The object model's state back to program start: no pending exception, no standard prototypes.
void JavaScript_Reset();
