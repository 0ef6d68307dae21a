#pragma once
// Script exceptions of the object model: throwing a value, the unwinding state the interpreter
// follows to the handler it finds (through g_RuntimeHooks), and the standard error kinds raised with a message. A
// routine that raised one returns at once; its callers see CONV_EXCEPTION or JS_CallFunction's 2 and return too.

#include <cstdint>

#include "Files/Code/Code_Function.h"

class VLObjectBase;
struct ScriptValue;
class CInstance;
struct VMCallFrame;

// Exception unwinding. While `unwinding` is set, every frame but the handler leaves its execution
// after the instruction that set it (returning to its native caller); the handler resets its stack
// to stackPosition, pushes a copy of *exception, clears the flag and continues at resumePosition.
struct VMUnwindState {
    bool unwinding = false;
    VMCallFrame* handler = nullptr;
    uint8_t* stackPosition = nullptr;
    int32_t resumePosition = 0;
    const ScriptValue* exception = nullptr;
};
extern VMUnwindState g_VMUnwind;

// Stores a copy of the value as the pending exception and searches a handler.
void JS_Throw(const ScriptValue* value);
void JS_FindExceptionHandler();
// True while an exception travels toward its handler (natives return at once).
bool JS_Unwinding();
// True from a throw until a catch block finishes.
bool JS_ExceptionPending();
// The pending exception (undefined when none).
const ScriptValue* JS_PendingException();

void JS_ThrowTypeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowSyntaxError(const char* message);

// Makes out a new error object of the kind (Part of every error constructor and thrower).
void JS_CreateError(const char* kindName, VLObjectBase* kindPrototype, ScriptValue* out, int argc,
                    const ScriptValue* args);

// The call and construct routines of the seven error constructors.
void JS_ErrorCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_EvalErrorCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RangeErrorCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ReferenceErrorCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_SyntaxErrorCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_TypeErrorCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_URIErrorCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// A catch block has finished: no exception is pending and no frame is handling one.
void JS_FinishCatch();

// Exception state back to none (module reset).
void JS_ResetExceptions();
