#pragma once
// Services the value code calls: the garbage collector, the context stack, the built-in registry and
// the kinds of objects the value code tells apart.

#include <cstdint>

class VLObjectBase;
struct ScriptValue;

// Garbage collector: called whenever an object reference is stored into a value or a container.
void GC_WriteBarrier(VLObjectBase* container, VLObjectBase* stored);
// Context stack: the object whose code is running (the container that value copies name), or null.
VLObjectBase* ContextStack_Top();

// Built-in registry: the name of the built-in being called, for the argument fetchers' messages.
const char* Builtin_CurrentName();
void Builtin_SetCurrentName(const char* name);

// True for a function object (its kind name is "method").
bool JS_IsScriptFunction(VLObjectBase* object);
// The visit stamp that stops the text form at objects already printed; null when the object has none.
uint32_t* JS_ObjectVisitStamp(VLObjectBase* object);
