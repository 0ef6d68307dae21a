#pragma once
// The checks that run before an instruction of the interpreter whose stack use was not proven when
// its code unit was entered (VM_Verify.h), so that damaged bytecode (a data file, a debugger's code
// block) ends its code unit with an execution error instead of reading or freeing memory it does
// not own: an instruction takes from the stack only what the running call
// holds above its call record (or above its innermost with frame), finds room below for what it
// pushes, and has the operand it reads. A with frame is ended only by a popenv that finds it on top.

#include <cstdint>

struct VMCallFrame;

// The bytes of a with statement's frame on the value stack: five pointer-sized cells, whatever the
// statement visits.
constexpr int32_t kWithFrameBytes = 40;

// A with statement's frame on the value stack, as pushenv made it. Offsets count from the top of
// the stack block, so they survive the block being moved.
struct VMWithRecord {
    int32_t callDepth = 0;      // the nested call that runs the with statement
    int64_t topOffset = 0;      // the frame's top cell
    void* instances = nullptr;  // the instance list of the list form (null for the short form)
};

// Bytes above sp that the running call may take: up to its innermost with frame, else up to its
// call record.
int64_t VM_StackHeld(const VMCallFrame* frame, const uint8_t* sp);

// Before an instruction runs: true when it may. Otherwise an execution error naming the code unit
// has been reported and the unit ends. May grow the stack (sp moves).
bool VM_CheckInstruction(uint32_t word, const uint8_t* operand, uint8_t*& sp, VMCallFrame* frame);

// A with frame whose top cell is at sp begins (instances: the list form's list).
void VM_WithBegin(VMCallFrame* frame, const uint8_t* sp, void* instances);
// The running call's innermost with frame when its top cell is at sp; null (after an execution error
// naming the unit, which ends it) when it is not.
VMWithRecord* VM_WithAt(VMCallFrame* frame, const uint8_t* sp);
// The innermost with frame ended.
void VM_WithEnd(VMCallFrame* frame);
// Forgets the with frames that were left without their popenv: those of calls deeper than the
// frame's call depth and, when sp is given, those whose cells lie below sp. Their instance lists go.
void VM_WithDropAbandoned(VMCallFrame* frame, const uint8_t* sp);
