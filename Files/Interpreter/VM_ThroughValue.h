#pragma once
// Reads, writes and deletes of a variable through a value taken off the interpreter stack: the
// instances -9 (the property of an object, struct or instance) and -10 (an element or named
// property of a container, by key). Objects of the script object model are searched along their
// prototype chain and accessors run with the object as receiver; instances keep their own
// variables, built-in ones included. Errors raise script exceptions (TypeError, ReferenceError).

#include <cstdint>

#include "Files/Code/ScriptValue.h"

// What the error texts name: the object name shown, the variable name, its id and array index.
struct ThroughValueRef {
    const char* objectName;
    const char* variableName;
    int32_t id;
    int32_t arrayIndex;
};

// push through -9. *out is set (undefined when nothing is found); it stays unset only when an
// unset value was read through. Returns false when an exception was raised.
bool VM_GetThroughValue(const ScriptValue* holder, const ThroughValueRef& ref, ScriptValue* out);
// pop through -9. False when an exception was raised.
bool VM_SetThroughValue(const ScriptValue* holder, const ThroughValueRef& ref, const ScriptValue* value);

// push through -10: the container's element or named property by key.
bool VM_GetByKey(const ScriptValue* container, const ScriptValue* key, const ThroughValueRef& ref, ScriptValue* out);
// pop through -10.
bool VM_SetByKey(const ScriptValue* container, const ScriptValue* key, const ThroughValueRef& ref,
                 const ScriptValue* value);

// The delete forms of -9 (key null: the reference's variable) and -10: the result of the
// object's delete operation (a bool value) into *out. False when an exception was raised.
bool VM_DeleteThroughValue(const ScriptValue* holder, const ScriptValue* key, const ThroughValueRef& ref,
                           ScriptValue* out);
