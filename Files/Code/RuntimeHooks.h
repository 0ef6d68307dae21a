#pragma once
// Services that the object base, the collector, the registries and the script table call but that
// subsystems built later own (data structures, rooms, dialogs, the interpreter). Each owner installs
// its functions when it starts; until then the defaults keep the caller working on its own: no data
// structures, messages on the console. The object entries default to the script object model's.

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
    // True for the names of the global built-in variables.
    bool (*isGlobalBuiltIn)(const char* name);
    // Reads or writes through an accessor object held in a slot of receiver.
    void (*callGetter)(VLObjectBase* receiver, ScriptValue* out, VLObjectBase* accessor);
    void (*callSetter)(VLObjectBase* receiver, const ScriptValue* value, ScriptValue* accessorSlot);
    // Hands script_execute's call of a method value to the object model.
    void (*callMethod)(CInstance* self, ScriptValue* result, const ScriptValue* function, int argc, ScriptValue* args);

    // Collector roots kept by other subsystems: every object any data structure holds, and the
    // room's helper instances of layer and camera scripts.
    void (*visitDataStructureObjects)(GCVisit visit, void* context);
    void (*visitRoomHelperInstances)(GCVisit visit, void* context);

    // Builds the standard JSON object on the global object (the data structures' JSON writes it);
    // null until they start, and then there is no JSON object.
    void (*initJsonObject)();

    // The top-most message box of start-up failures, captioned with the game's name.
    void (*messageBox)(const char* text);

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

// Puts every hook back to its default.
void RuntimeHooks_Reset();
