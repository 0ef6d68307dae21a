#pragma once
// What the interpreter does for the debugger: a table of breakpoints that patch instruction words
// in place, the break instruction's handler (array-index checks, breakpoints with conditions,
// pauses), the stepping checks of the debug loop, a periodic service during long-running code, and
// the writer of the room's instance list. The debugger link (its server, commands and pause loop)
// installs the hooks below; until then no debugger is connected.

#include <atomic>
#include <cstdint>

struct VMCallFrame;

constexpr int32_t kBreakpointTableSize = 256;
constexpr int32_t kBreakpointUsable = 255;
constexpr uint32_t kBreakWord = 0xFFFF0000u;
constexpr uint32_t kPauseWord = 0xFF0F0000u;

struct Breakpoint {
    uint32_t savedWord;
    uint8_t* address;          // the patched word; kBreakpointFree when the entry is free
    const uint8_t* condition;  // bytecode of the condition; null for none
    int32_t conditionSize;
};
extern uint8_t* const kBreakpointFree;
extern Breakpoint g_Breakpoints[kBreakpointTableSize];
extern bool g_BreakpointsDisabled;

struct VMDebugHooks {
    bool (*connected)();
    // The debugger's pause loop: returns when it resumes or steps.
    void (*waitWhilePaused)();
    // The debugger's periodic service.
    void (*tick)();
    // Tells the debugger that the game stopped.
    void (*stopped)();
    // Turns condition code into a code unit and runs it for the frame's self and other; false
    // when it raised an error.
    bool (*runCondition)(const uint8_t* code, int32_t size, VMCallFrame* frame, double* value);
};
extern VMDebugHooks g_VMDebugHooks;

// Stepping state that the debugger's commands set.
struct VMStepState {
    int32_t mode = -1;  // -1 off; 0 into; 1 over; 2 out of the source
    const char* source = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
    std::atomic<bool> breakRequest{false};
};
extern VMStepState g_VMStep;

void Breakpoint_ResetAll();
void Breakpoint_Add(uint8_t* address, const uint8_t* condition, int32_t conditionSize);
void Breakpoint_Remove(uint8_t* address);
Breakpoint* Breakpoint_Find(const uint8_t* address);
void Debug_MarkBreakpoints();
void Breakpoint_RestoreAll();

// The break instruction's handler (dispatch index 31).
uint8_t* VM_BreakHandler(uint32_t word, uint8_t* sp, VMCallFrame* frame, bool stepBack);

// The debug loop's checks before an instruction: true when the word about to run was replaced by
// the pause word (in *word).
bool VMDebug_BeforeInstruction(VMCallFrame* frame, uint32_t* word);
bool VMDebug_Connected();
// The depth the stepping compares: over every interpreter frame, its call depth plus one.
int32_t VMDebug_CurrentDepth();

void VMDebug_Reset();
