#pragma once
// Building blocks of the standard objects: native methods, constructors and the properties the
// initialisers put on the global object.

#include <cstdint>

#include "Files/javascript/JS_Object.h"

// Attributes of prototype methods (writable and configurable, not enumerable).
constexpr uint32_t PROP_METHOD = PROP_CONFIGURABLE | PROP_WRITABLE;

// A native function object for entry with the "length" given, defined on target under name.
CScriptRef* JS_DefineNativeMethod(VLObjectBase* target, const char* name, TRoutine entry, int32_t length,
                                  uint32_t attributes = PROP_METHOD);

// A native constructor: call entry and construct routine, "length", and its prototype object held
// in its prototype slot (attributes 6) whose "constructor" refers back to it.
CScriptRef* JS_MakeNativeConstructor(TRoutine call, TRoutine construct, int32_t length, VLObjectBase* prototype,
                                     uint32_t constructorAttributes);

// Defines a property of the global object (nothing while there is no global object).
void JS_DefineGlobal(const char* name, const ScriptValue* value, uint32_t attributes);
void JS_DefineGlobalObject(const char* name, VLObjectBase* object, uint32_t attributes);

// Argument n, or undefined when the call passed fewer.
const ScriptValue* JS_ArgumentAt(int argc, const ScriptValue* args, int n);
// The argument as an object, or null when it is not one.
VLObjectBase* JS_ArgumentAsObject(int argc, const ScriptValue* args, int n);

// The receiver of a native method as an object (null when called without one).
inline VLObjectBase* JS_ReceiverObject(CInstance* self) { return reinterpret_cast<VLObjectBase*>(self); }

// Makes result a new string holding text (the old contents are released).
void JS_ResultText(ScriptValue* result, const char* text);
