#pragma once
// The bytecode interpreter: runs code units that carry bytecode (data files without compiled code,
// code the debugger sends, breakpoint conditions). One frame per VM_ExecuteCode lives on the native
// stack; the values live on an interpreter stack of their own that grows downwards, in cells whose
// size follows the data type (8 bytes for a double, int64 or string record pointer, 4 for a float,
// int32 or bool, 16 for a whole value). Nested script calls stay in the same loop: each pushes a
// call record on the interpreter stack and returns through it.

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_StackCheck.h"
#include "Files/Interpreter/VM_Verify.h"
#include "Files/javascript/JS_Exception.h"

class VLObjectBase;
class CInstance;
struct ScriptValue;

// A try statement's record, kept on the script call that runs the statement: where its catch and
// finally blocks start (byte offsets of the running code, -1 when the statement has none).
struct VMTryRecord {
    VMTryRecord* previous = nullptr;  // the next older record of the same call
    int32_t catchPosition = -1;
    int32_t finallyPosition = -1;
};

struct VMCallFrame {
    VMCallFrame* next = nullptr;
    VMCallFrame* previous = nullptr;
    uint8_t* stackBlock = nullptr;
    int32_t stackSize = 0;
    // The running call's locals. Null and not owned by the caller: not made yet (most calls never
    // store a local); reads find nothing, and VM_FrameLocals makes them.
    bool localsOwnedByCaller = true;
    VLObjectBase* locals = nullptr;
    VLObjectBase* self = nullptr;
    VLObjectBase* other = nullptr;
    ScriptValue* arguments = nullptr;
    int32_t argumentCount = 0;
    const uint8_t* bytecode = nullptr;
    uint8_t* base = nullptr;  // the innermost call's record; the stack starts below it
    CCode* code = nullptr;
    // Functions made by the innermost call: a call that made any keeps its locals object when it
    // returns, since those functions hold it as their scope.
    int32_t functionsMade = 0;
    VMTryRecord* tries = nullptr;  // the innermost call's newest try record
    const char* name = nullptr;
    VMBuffer* lineTable = nullptr;
    const char* source = nullptr;
    int32_t pc = 0;             // byte offset of the next instruction
    int32_t handlerCursor = 0;  // threaded form: index of the next instruction's handler
    int32_t callDepth = 0;      // nested script calls running inside this execution
    int32_t codeLength = 0;
    int32_t lastPc = 0;  // offset of the instruction being executed
    VMHandler* dispatch = nullptr;
    int32_t* wordIndex = nullptr;
    int32_t errorPosition = -1;  // where a quietly probed execution error happened
    int32_t errorWord = 0;
    // The running call's proven stack use; null where its instructions run with the check (no
    // proof, or one that stopped holding: an execution error, a handler resumed, a result of
    // another size returned to it).
    const VMProof* proof = nullptr;
    bool aborted = false;                  // a damaged unit: every call of this execution ends
    std::vector<VMWithRecord> withFrames;  // the open with frames, innermost last
    // What each 4-byte slot of the stack block holds (see VM_Cells.h), counted from the top.
    std::vector<uint8_t> cellKinds;
    // Records below this index were never handed out: still plain, so a finished execution clears
    // only the ones before it.
    size_t cellKindsUsed = 0;
};

// A handler: (instruction word, top of stack, the operand after the word, frame) -> new top.
using VMInstructionHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame);

// The newest frame (null when no bytecode runs).
extern VMCallFrame* g_VMCurrentFrame;

// Frees a chain of try records.
void VM_FreeTries(VMTryRecord* newest);

// Runs the code unit to its end; the value it leaves on the stack goes to result (when given).
// locals null: the frame makes and frees its own.
void VM_ExecuteCode(CCode* code, VLObjectBase* self, VLObjectBase* other, ScriptValue* result, VLObjectBase* locals,
                    int32_t argc, const ScriptValue* args);

// Installs the handlers and the code-execution hook (start-up).
void VM_Install();
// The window's message pump, run every 4096 branches (start-up installs the real one).
void VM_SetMessagePump(void (*pump)());
// The pump that VM_PumpMessages calls (null when none is set).
using VMMessagePump = void (*)();
VMMessagePump VM_MessagePump();
void VM_PumpMessages();
// Interpreter state back to start-up values (no execution running).
void VM_Reset();

// Cell size of a data type on the interpreter stack.
int32_t VM_TypeCellSize(uint32_t type);

// An execution error against the frame's code unit (formats, then reports through VM_Error).
void VM_Fail(VMCallFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A call suspended inside a frame's execution by a nested script call: the caller's state as its
// call record keeps it.
struct VMNestedCall {
    CCode* code = nullptr;
    int32_t pc = 0;
    VLObjectBase* self = nullptr;
    VLObjectBase* other = nullptr;
    const ScriptValue* arguments = nullptr;
    int32_t argumentCount = 0;
    VLObjectBase* locals = nullptr;
};
// The frame's suspended calls, innermost first, at most `limit` of them; the count written.
int32_t VM_NestedCalls(const VMCallFrame* frame, VMNestedCall* out, int32_t limit);

// The running call's locals object, made when the call has none yet; null for a unit that keeps
// no locals.
VLObjectBase* VM_FrameLocals(VMCallFrame* frame);
// The nested-call entry: runs a script inside the frame's execution; returns the new top.
uint8_t* VM_CallScript(int32_t scriptIndex, int32_t argc, uint8_t* sp, VMCallFrame* frame);
// The same for a code unit; without bytecode nothing runs and the real 0 replaces the arguments.
uint8_t* VM_CallCode(CCode* code, int32_t argc, uint8_t* sp, VMCallFrame* frame);
// callv: calls the function value on top of the stack with the self value below it and the argc
// arguments below that (script functions, bound functions and built-ins); returns the new top.
uint8_t* VM_CallFunctionValue(int32_t argc, uint8_t* sp, VMCallFrame* frame);
// Ends the innermost nested call; returns the top just above its arguments.
uint8_t* VM_Return(uint8_t* sp, VMCallFrame* frame);
// The script call and the return of a whole value as proven code makes them, once what the
// general call and return check was found to hold already (ProvenCallee and ProvenReturnHolds in
// VM_Calls.h): the same work without the checks. Each gives the new top.
uint8_t* VM_CallScriptProven(CCode* code, int32_t argc, uint8_t* sp, VMCallFrame* frame);
uint8_t* VM_ReturnValueProven(uint8_t* sp, VMCallFrame* frame);
// Makes room before a call (the block grows by 16384 bytes when less than 1024 remain).
uint8_t* VM_EnsureStack(uint8_t* sp, VMCallFrame* frame);
// Makes room for `bytes` more below sp besides the usual 1024.
uint8_t* VM_EnsureStackFor(uint8_t* sp, VMCallFrame* frame, int64_t bytes);
// Switches the frame to a code unit (its bytes, dispatch tables and debug information). The
// frame's proof is the caller's to set.
void VM_EnterCode(VMCallFrame* frame, CCode* code, int32_t pc);
// Sets the program counter and the threaded cursor to a byte offset of the running code. A target
// outside the code unit is an execution error and ends the unit.
void VM_Jump(VMCallFrame* frame, int64_t target);

// The running call's own local variable `id` (no index) where it lives; null when the call has no
// such local. The second makes the slot when it is missing (for a store).
ScriptValue* VM_LocalSlot(VMCallFrame* frame, int32_t id);
ScriptValue* VM_LocalSlotToWrite(VMCallFrame* frame, int32_t id);
// The running call's own argument `id` (an argument reference's id at depth 0); null past its count.
ScriptValue* VM_ArgumentSlot(int32_t id);
// The arguments VM_ArgumentSlot reads and how many of them it reaches (0 when there are none).
ScriptValue* VM_OwnArguments(int32_t* count);
// push.b's read of built-in variable id without an instance into *out (real 0 before the getter);
// false, with nothing read, for an id past the table.
bool VM_ReadBuiltin(int32_t id, ScriptValue* out);
// push.v's read of variable id of self without an index into *out, as its handler reads it; false
// (out unset) where the handler reports an error.
bool VM_ReadSelfVariable(VMCallFrame* frame, int32_t id, ScriptValue* out);
// call.i of built-in `index` with the argc values on top of the stack, which its result replaces.
uint8_t* VM_CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMCallFrame* frame);
// True when built-in `index` has a function to call.
bool VM_BuiltinCallable(int32_t index);
// The call of a callable built-in with the argc values at `arguments`, inside the debugger's frame,
// the collector's context and the scratch texts' reset that every call of one makes; *result (any
// value it held is overwritten) takes what it gives.
void VM_CallBuiltinWith(int32_t index, int32_t argc, ScriptValue** arguments, VMCallFrame* frame, ScriptValue* result);
// add's join of two strings (a null record or text reads as ""): a new record, "" past the
// longest string.
RefString* VM_JoinStrings(const RefString* left, const RefString* right);

// The handlers' dispatch for one instruction read at the frame's program counter (used by the
// break handler to run the replaced instruction once).
uint8_t* VM_ExecuteOne(uint8_t* sp, VMCallFrame* frame);

// The handler families (one file each) fill their entries of the general table.
void VM_InstallArithmetic(VMInstructionHandler* table);
void VM_InstallStack(VMInstructionHandler* table);
void VM_InstallConversion(VMInstructionHandler* table);
void VM_InstallControl(VMInstructionHandler* table);
// The general table by dispatch index.
extern VMInstructionHandler g_VMGeneral[32];

// Counters.
extern int64_t g_VMExecutions;
extern int64_t g_VMReturns;
extern uint32_t g_VMBranchCount;
// The listing switch: each code unit is listed to the debug console before it runs.
extern bool g_VMListCode;
// The native stack a nested execution needs left before it starts.
constexpr int64_t kVMNativeStackReserve = 256 * 1024;
// The room the stack keeps below the top of the running call before every instruction.
constexpr int32_t kVMLowWater = 1024;
// The interpreter stack never grows past this (a script recursing without end).
constexpr int32_t kVMStackLimit = 64 * 1024 * 1024;
