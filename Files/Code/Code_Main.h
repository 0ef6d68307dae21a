#pragma once
// The code unit table: what a unit holds (a compiled function, bytecode for the interpreter or a
// constant value); Files/Object/CodeRun.h runs one. VM_Error is the execution-error report of the
// interpreter.

#include <cstdint>

#include "Files/Code/ScriptValue.h"

class CInstance;
class VLObjectBase;
struct CompiledFunction;
class VMBuffer;

constexpr int32_t CODE_KIND_CONSTANT = 3;
// Call flag of Code_Execute (Files/Object/CodeRun.h): the running script's arguments (g_CurrentArguments) are the
// code's.
constexpr int32_t CODE_CALL_WITH_ARGUMENTS = 0x100;

// A piece of game code.
struct CCode {
    CCode(int32_t codeIndex, int32_t kindFlag);
    ~CCode();

    int32_t index;                               // its code index in the game data (the function table)
    int32_t kind = 1;                            // 1 or 2 code, 3 a constant value
    const CompiledFunction* compiled = nullptr;  // the compiled entry; null for bytecode
    const uint8_t* bytecode = nullptr;
    int32_t bytecodeSize = 0;
    // The interpreter's view of the bytecode: its threaded form, where it starts, its locals and
    // arguments, and its debug information (line table and source text; null when none).
    VMBuffer* vmBuffer = nullptr;
    bool ownsBuffer = false;  // a buffer made for this unit alone (debugger code, tests)
    int32_t startOffset = 0;
    int32_t localsCount = 0;
    int32_t argumentsCount = 0;
    int32_t codeFlags = 0;  // bit 2 set: needs no locals object
    VMBuffer* lineTable = nullptr;
    const char* source = nullptr;
    int32_t profilerId = -1;
    ScriptValue constant;  // kind 3
    const char* name = nullptr;
};

// The runner's compiled-execution flag; -oldexec clears it.
extern bool g_CompiledExecution;
// Set when an execution error or a fatal script error was raised while code ran.
extern bool g_ExecutionError;

int32_t Code_Add(int32_t codeIndex, int32_t kindFlag);
CCode* Code_GetCode(int32_t position);
int32_t Code_Count();
void Code_FreeAll();
void Code_NoOp();
// Gives a code unit bytecode of its own (the buffer's bytes stay the caller's); for code the
// debugger sends and for tests.
void Code_SetBytecode(CCode* code, const uint8_t* bytes, int32_t size, int32_t localsCount);
// Where a code unit without a compiled entry finds its bytecode in the loaded game data; installed
// by the data loader, none until then.
extern void (*g_CodeBytecodeSource)(CCode* code);
// The name of the game's code unit with that index: its compiled function's, else the loaded game
// data's (through g_CodeNameSource); null when neither knows the index.
const char* Code_NameOfIndex(int32_t codeIndex);
// Where a code index finds its name in the loaded game data; installed by the data loader.
extern const char* (*g_CodeNameSource)(int32_t codeIndex);

// What an execution error marks in the interpreter frame that raised it.
struct VMErrorMark {
    int32_t* errorPosition;
    int32_t currentPosition;
    int32_t* errorWord;
};
// The execution-error report: quietly marks the frame while errors are probed, else reports a
// fatal error and ends the game (or the process, with exit code -1).
void VM_Error(VMErrorMark* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
