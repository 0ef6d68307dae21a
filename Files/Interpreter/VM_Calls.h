#pragma once
// A nested script call's record and the work of writing and reading it, shared by the general call
// and return (VM_Exec.cpp) and by the decoded run loop, which makes a proven call of the unit it
// runs, and the return to it, without leaving itself.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "Files/Base/CommandLineSettings.h"
#include "Files/Base/ProfileMarkers.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_StackCheck.h"
#include "Files/Interpreter/VM_Verify.h"
#include "Files/Script/Script_Main.h"

namespace vm {

// The caller's state, kept on the interpreter stack just below a nested call's arguments. A call's
// arguments always lie just above its own record, so the caller's are found above the caller's
// record and only their count is kept. Offsets count from the top of the stack block, so they
// survive the block being moved.
struct CallRecord {
    CCode* code;           // null in the outermost record
    const VMProof* proof;  // the caller's proven stack use, if it still held
    VLObjectBase* self;
    VLObjectBase* other;
    VLObjectBase* locals;
    VMTryRecord* tries;  // the caller's try records
    int32_t pc;
    int32_t baseOffset;  // -1: the caller had none (the block never outgrows an int32)
    int32_t argumentCount;
    // The caller's count, held at 0xFFFF: a return asks only whether the call made any.
    uint16_t functionsMade;
    uint8_t localsOwnedByCaller;
    uint8_t argumentShift : 7;  // bytes the arguments moved down to lie on a value's alignment
    uint8_t markerOpen : 1;     // the call opened a profiler marker, which its return closes
};
// The called unit's stack starts at its record: a whole number of values keeps its cells aligned.
static_assert(sizeof(CallRecord) % sizeof(ScriptValue) == 0 && alignof(CallRecord) <= alignof(ScriptValue));

inline uint8_t* StackTop(const VMCallFrame* frame) { return frame->stackBlock + frame->stackSize; }

// The arguments of the call whose record lies at `recordAt`.
inline ScriptValue* ArgumentsAbove(uint8_t* recordAt) {
    return reinterpret_cast<ScriptValue*>(recordAt + sizeof(CallRecord));
}

// The records of the call record's slots, plain: the block may have held a value there before.
// Only for a record wholly inside the block with the frame's records as long as its stack. `top`:
// the block's top (StackTop), as every helper below takes it.
inline void MarkRecordCellsPlain(uint8_t* kinds, const uint8_t* top, const uint8_t* recordAt) {
    const size_t lowest = static_cast<size_t>(top - recordAt) / 4;
    std::memset(kinds + lowest + 1 - sizeof(CallRecord) / 4, kSlotPlain, sizeof(CallRecord) / 4);
}
inline void MarkRecordPlain(VMCallFrame* frame, const uint8_t* top, const uint8_t* recordAt) {
    MarkRecordCellsPlain(frame->cellKinds.data(), top, recordAt);
    const size_t lowest = static_cast<size_t>(top - recordAt) / 4;
    if (lowest >= frame->cellKindsUsed) frame->cellKindsUsed = lowest + 1;
}

// The caller's state into a record at `recordAt`, just below the call's argc arguments, and the
// frame made the called one's: its arguments, no locals, try records or functions yet. The called
// unit is entered by the caller of this. `callerHasBase`: the caller knows the frame's base is set
// (the decoded run loop runs below it), so it is not tested. While the frame is profiled the call
// opens a marker named by the called unit (`callee`; null: the caller's own, a recursion).
template <bool callerHasBase = false>
inline __attribute__((always_inline)) void SaveCaller(VMCallFrame* frame, const uint8_t* top, uint8_t* recordAt,
                                                      int32_t argc, int32_t shift, bool keepsNoLocals,
                                                      const CCode* callee = nullptr) {
    auto* record = new (recordAt) CallRecord;  // on a value's alignment, as every call's arguments
    record->code = frame->code;
    record->proof = frame->proof;
    record->self = frame->self;
    record->other = frame->other;
    record->locals = frame->locals;
    record->tries = frame->tries;
    record->pc = frame->pc;
    record->baseOffset = callerHasBase || frame->base ? static_cast<int32_t>(top - frame->base) : -1;
    record->argumentCount = frame->argumentCount;
    record->functionsMade = static_cast<uint16_t>(std::min(frame->functionsMade, 0xFFFF));  // never below 0
    record->localsOwnedByCaller = frame->localsOwnedByCaller;
    record->argumentShift = static_cast<uint8_t>(shift) & 0x7F;
    record->markerOpen = 0;
    if (__builtin_expect(g_ProfilingThisFrame, 0) && g_ProfilerMarkers.push) {
        record->markerOpen = 1;
        g_ProfilerMarkers.push(kProfileCode, static_cast<uint32_t>((callee ? callee : frame->code)->index));
    }
    ScriptValue* arguments = ArgumentsAbove(recordAt);
    g_CurrentArguments = arguments;
    g_CurrentArgumentCount = argc;
    frame->arguments = arguments;
    frame->argumentCount = argc;
    frame->base = recordAt;
    frame->functionsMade = 0;
    frame->tries = nullptr;
    frame->locals = nullptr;
    frame->localsOwnedByCaller = keepsNoLocals;
    ++frame->callDepth;
}

// Releases a finished call's locals object (out of line: most calls make none).
void FreeCallLocals(VLObjectBase* locals);

// The caller's state back from the innermost record, all but its unit, which the caller of this
// enters (the frame's pc and proof with it); gives the record. Its arguments stay where they lie.
// The call is counted ended before (callDepth), as the with frames it left open are dropped by it.
inline __attribute__((always_inline)) const CallRecord& RestoreCaller(VMCallFrame* frame, uint8_t* top) {
    const CallRecord& record = *std::launder(reinterpret_cast<const CallRecord*>(frame->base));
    if (__builtin_expect(record.markerOpen, 0) && g_ProfilerMarkers.pop) g_ProfilerMarkers.pop();
    frame->self = record.self;
    frame->other = record.other;
    if (frame->tries) VM_FreeTries(frame->tries);
    frame->tries = record.tries;
    frame->base = record.baseOffset >= 0 ? top - record.baseOffset : nullptr;
    if (frame->locals && !frame->localsOwnedByCaller && frame->functionsMade == 0) FreeCallLocals(frame->locals);
    frame->functionsMade = record.functionsMade;
    frame->locals = record.locals;
    frame->localsOwnedByCaller = record.localsOwnedByCaller != 0;
    return record;
}

// The caller's arguments made current again, after its record was read; gives them (their count
// is the frame's). `running`: the frame is the one that runs (the decoded run loop's), so its
// arguments are the current ones without asking.
template <bool running = false>
inline ScriptValue* RestoreCallerArguments(VMCallFrame* frame, const CallRecord& record) {
    ScriptValue* arguments = frame->base ? ArgumentsAbove(frame->base) : nullptr;
    const int32_t count = arguments ? record.argumentCount : 0;
    frame->arguments = arguments;
    frame->argumentCount = count;
    // The handler search also ends calls of frames below the running one, whose arguments are
    // not the current ones.
    if (running || frame == g_VMCurrentFrame) {
        g_CurrentArguments = arguments;
        g_CurrentArgumentCount = count;
    }
    return arguments;
}

// The finished call's arguments from the `from`th on, that one first: it holds a reference or its
// records say no value (out of line: most calls have none such).
void ReleaseArgumentsFrom(VMCallFrame* frame, const uint8_t* top, uint8_t* arguments, int32_t from, int32_t count,
                          bool recorded);

// The finished call's arguments: only those that hold a reference are released; the others are
// left as they lie, below the caller's stack. `recorded`: the frame's records cover them (the
// proven return checked its stack), so a value's kind is read without the general checks. The scan
// makes no call, so it keeps the caller's registers; the first argument to release ends it. True
// when one was released (which may run script code).
inline __attribute__((always_inline)) bool ReleaseArguments(VMCallFrame* frame, const uint8_t* top, uint8_t* arguments,
                                                            int32_t count, bool recorded) {
    int32_t i = 0;
    if (recorded) {
        const uint8_t* records = frame->cellKinds.data() + static_cast<size_t>(top - arguments) / 4 - 3;
        for (; i < count; ++i, records -= 4) {
            if (std::memcmp(records, kValueRecords, 4) != 0) break;
            ScriptValue value;
            std::memcpy(static_cast<void*>(&value), arguments + 16 * i, sizeof value);
            if (ScriptValue_HoldsReference(value.Kind())) break;
        }
    }
    if (i >= count) return false;
    ReleaseArgumentsFrom(frame, top, arguments, i, count, recorded);
    return true;
}

// What the general call checks besides its callee, when it holds already: no trace to print, no
// with frame, arguments that are values on a value's alignment. The rest holds in the decoded run
// loop: the proof puts the arguments on the running call's stack, and the loop made the room and
// records for the unit's deepest point.
inline bool ProvenCallHolds(int32_t argc, const uint8_t* top, const uint8_t* sp, const VMCallFrame* frame) {
    if (g_CommandLine.trace || !frame->withFrames.empty() ||
        reinterpret_cast<uintptr_t>(sp) % alignof(ScriptValue) != 0)
        return false;
    const uint8_t* records = frame->cellKinds.data() + static_cast<size_t>(top - sp) / 4 - 3;
    for (const uint8_t* const end = records - 4 * static_cast<int64_t>(argc); records != end; records -= 4) {
        if (std::memcmp(records, kValueRecords, 4) != 0) return false;
    }
    return true;
}

// The script a call.i of the decoded run loop names, when it has bytecode and the call's checks
// hold already (ProvenCallHolds). Null otherwise: the instruction's handler makes the call.
inline CCode* ProvenCallee(int32_t scriptIndex, int32_t argc, const uint8_t* top, const uint8_t* sp,
                           const VMCallFrame* frame) {
    CScript* script = Script_At(scriptIndex);
    CCode* code = script ? script->code : nullptr;
    if (!code || !code->vmBuffer || code->vmBuffer->size <= 0) return nullptr;
    return ProvenCallHolds(argc, top, sp, frame) ? code : nullptr;
}

// Whether the decoded run loop's return of the whole value at sp finds what the general return
// checks: a call to return from, no with frame, a value cell (the loop's stack lies inside the
// block, with its records).
inline bool ProvenReturnHolds(const uint8_t* top, const uint8_t* sp, const VMCallFrame* frame) {
    if (frame->callDepth <= 0 || !frame->withFrames.empty()) return false;
    return std::memcmp(frame->cellKinds.data() + static_cast<size_t>(top - sp) / 4 - 3, kValueRecords, 4) == 0;
}

// The value returned, pushed where the finished call's arguments began (`after` is the top just
// above them) with its record; the cell takes over the value's references.
inline uint8_t* PushReturned(VMCallFrame* frame, const uint8_t* top, uint8_t* after, const ScriptValue& value) {
    uint8_t* sp = after - sizeof value;
    if (sp < frame->stackBlock || after > top) return PushValue(after, value);
    std::memcpy(static_cast<void*>(sp), &value, sizeof value);
    std::memcpy(frame->cellKinds.data() + static_cast<size_t>(top - sp) / 4 - 3, kValueRecords, 4);
    return sp;
}

}  // namespace vm
