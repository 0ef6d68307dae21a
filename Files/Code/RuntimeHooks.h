#pragma once
// Services that the values, the collector, instances, variables and scripts call but that areas
// above them own (the script object model, data structures, the interpreter, instances). The
// script object model and the instances register their entries as the table's defaults when the
// program starts; the data structures and the interpreter install theirs at start-up. Until an
// owner fills an entry, its default keeps the caller working on its own: no data structures, no
// code run.

#include <cstdint>

class VLObjectBase;
class CInstance;
struct ScriptValue;
struct CCode;

using BuiltinGetter = bool (*)(VLObjectBase* self, int32_t arrayIndex, ScriptValue* out);
using BuiltinSetter = bool (*)(VLObjectBase* self, int32_t arrayIndex, const ScriptValue* value);

// Called once for every object that a root source holds.
using GCVisit = void (*)(VLObjectBase* object, void* context);

struct RuntimeHooks {
    // Script object model.
    // The object's callable "dispose" property into out (kind object); false when it has none.
    bool (*findDispose)(VLObjectBase* object, ScriptValue* out);
    // Calls a function value with self and no arguments.
    void (*callFunction)(VLObjectBase* self, const ScriptValue* function);
    // An accessor object (object kind 2) whose reads and writes go to a built-in variable.
    VLObjectBase* (*createAccessor)(BuiltinGetter getter, BuiltinSetter setter);
    // Reads or writes through an accessor object held in a slot of receiver.
    void (*callGetter)(VLObjectBase* receiver, ScriptValue* out, VLObjectBase* accessor);
    void (*callSetter)(VLObjectBase* receiver, const ScriptValue* value, ScriptValue* accessorSlot);
    // Hands script_execute's call of a method value to the object model.
    void (*callMethod)(CInstance* self, ScriptValue* result, const ScriptValue* function, int argc, ScriptValue* args);

    // The object's "toString" result as a new text from the memory manager; null when its
    // "toString" gave no string; "[object <class>]" when it has no callable "toString".
    char* (*objectToStringText)(VLObjectBase* object);
    // ToNumber of the object model (0 done, 1 failed, 2 a script exception is pending).
    int (*toNumber)(ScriptValue* out, const ScriptValue* value);

    // Collector roots kept by other subsystems: every object any data structure holds.
    void (*visitDataStructureObjects)(GCVisit visit, void* context);

    // Builds the standard JSON object on the global object (the data structures' JSON writes it);
    // null until they start, and then there is no JSON object.
    void (*initJsonObject)();

    // Runs a code unit's bytecode (the interpreter); the default runs nothing.
    void (*executeBytecode)(CCode* code, VLObjectBase* self, VLObjectBase* other, ScriptValue* result, int flags);
    // Runs a script function's code unit with its locals and arguments (the interpreter); the
    // default runs nothing.
    void (*executeCode)(CCode* code, VLObjectBase* self, VLObjectBase* other, ScriptValue* result, VLObjectBase* locals,
                        int32_t argc, const ScriptValue* args);
    // Searches the running executions for a handler of the exception being thrown and sets the
    // unwinding on its way (the interpreter); false when none has one. The default finds none.
    bool (*findExceptionHandler)();
    // Collector roots: every instance of the current room, active or not (the object model).
    void (*visitRoomInstances)(GCVisit visit, void* context);
};

extern RuntimeHooks g_RuntimeHooks;

// The defaults that RuntimeHooks_Reset puts back. An owner that registers an entry as its default
// at program start writes it here and into g_RuntimeHooks.
RuntimeHooks& RuntimeHooks_Defaults();

// Puts every hook back to its default.
void RuntimeHooks_Reset();
