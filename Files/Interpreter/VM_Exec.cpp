#include "Files/Interpreter/VM_Exec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScratchText.h"
#include "Files/Interpreter/VM_Dispatch.h"
#include "Files/Interpreter/VM_Calls.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Decode.h"
#include "Files/Interpreter/VM_Listing.h"
#include "Files/Interpreter/VM_Throw.h"
#include "Files/Base/CommandLineSettings.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/ProcessExit.h"
#include "host/dialog/MessageBox.h"
#include "host/os/Thread.h"

using namespace vm;

VMCallFrame* g_VMCurrentFrame = nullptr;
VMInstructionHandler g_VMGeneral[32] = {};
int64_t g_VMExecutions = 0;
int64_t g_VMReturns = 0;
uint32_t g_VMBranchCount = 0;
bool g_VMListCode = false;

namespace {

constexpr int32_t kBlockSize = 32768;
constexpr int32_t kGrowStep = 16384;
constexpr int32_t kLowWater = kVMLowWater;

// Free 32 KiB blocks, reused by later executions.
std::vector<uint8_t*> g_freeBlocks;
// One grown block kept for the next execution, so that a script that recurses deeply every frame
// does not grow (allocate, clear and copy) its stack every time. Larger blocks go back.
constexpr int32_t kKeptGrownBlock = 1024 * 1024;
uint8_t* g_grownBlock = nullptr;
int32_t g_grownBlockSize = 0;

void (*g_messagePump)() = nullptr;

uint8_t* TakeBlock(int32_t* size) {
    if (g_grownBlock) {
        uint8_t* block = g_grownBlock;
        *size = g_grownBlockSize;
        g_grownBlock = nullptr;
        g_grownBlockSize = 0;
        return block;
    }
    *size = kBlockSize;
    if (!g_freeBlocks.empty()) {
        uint8_t* block = g_freeBlocks.back();
        g_freeBlocks.pop_back();
        return block;
    }
    auto* block = static_cast<uint8_t*>(Mem_Alloc(kBlockSize));
    std::memset(block, 0x78, kBlockSize);
    return block;
}

// A deep recursion grows the stack many times: doubling keeps the copying linear in the final
// size (growing by a fixed step copied a 64 MiB stack thousands of times). Never past the limit,
// so the deepest stack a script reaches is the same.
int32_t GrownStackSize(int32_t size) {
    const int64_t doubled = std::max<int64_t>(int64_t(size) * 2, int64_t(size) + kGrowStep);
    return static_cast<int32_t>(std::min<int64_t>(doubled, kVMStackLimit));
}

// Slot records of finished executions, kept for later ones: every record in them is plain. At
// most one set larger than a first block's, for the grown block kept beside it.
std::vector<std::vector<uint8_t>> g_freeSlotRecords;
bool g_grownSlotRecordsKept = false;

bool IsGrown(const std::vector<uint8_t>& records) {
    return records.capacity() > static_cast<size_t>(kBlockSize / 4 + 1);
}

void TakeSlotRecords(VMCallFrame* frame) {
    if (!g_freeSlotRecords.empty()) {
        frame->cellKinds.swap(g_freeSlotRecords.back());
        g_freeSlotRecords.pop_back();
        if (IsGrown(frame->cellKinds)) g_grownSlotRecordsKept = false;
    }
    frame->cellKinds.resize(static_cast<size_t>(frame->stackSize / 4 + 1), kSlotPlain);
    frame->cellKindsUsed = 0;
}

// Clearing only the records the execution was handed keeps a short call from clearing the
// records of a whole stack block.
void GiveSlotRecords(VMCallFrame* frame) {
    const bool grown = IsGrown(frame->cellKinds);
    if (g_freeSlotRecords.size() >= 64 || (grown && g_grownSlotRecordsKept) ||
        frame->cellKinds.capacity() > static_cast<size_t>(kKeptGrownBlock / 4 + 1))
        return;
    const size_t used = std::min(frame->cellKindsUsed, frame->cellKinds.size());
    std::memset(frame->cellKinds.data(), kSlotPlain, used);
    g_freeSlotRecords.push_back(std::move(frame->cellKinds));
    if (grown) g_grownSlotRecordsKept = true;
}

void GiveBlock(uint8_t* block, int32_t size) {
    if (size == kBlockSize) {
        g_freeBlocks.push_back(block);
    } else if (size <= kKeptGrownBlock && size > g_grownBlockSize) {
        if (g_grownBlock) Mem_Free(g_grownBlock);
        g_grownBlock = block;
        g_grownBlockSize = size;
    } else {
        Mem_Free(block);
    }
}

CallRecord LoadRecord(const uint8_t* at) { return Load<CallRecord>(at); }

// VM_EnterCode, inlined into the call and the return.
inline __attribute__((always_inline)) void EnterUnit(VMCallFrame* frame, CCode* code, int32_t pc) {
    VMBuffer* buffer = code->vmBuffer;
    // A call of the running unit (recursion) and the return to it keep the unit's fields.
    if (frame->code != code || frame->bytecode != buffer->data || !frame->dispatch) {
        frame->code = code;
        if (!buffer->dispatch) VMBuffer_BuildDispatch(buffer);
        frame->bytecode = buffer->data;
        frame->codeLength = buffer->size;
        frame->name = code->name;
        frame->lineTable = code->lineTable;
        frame->source = code->source;
        frame->dispatch = buffer->dispatch;
        frame->wordIndex = buffer->wordIndex;
    }
    frame->pc = pc;
    // The threaded form's cursor counts the instructions its walk found: an entry that is none of
    // them (a damaged start offset) runs on the general handlers until a branch finds one.
    if (static_cast<uint32_t>(pc) >= static_cast<uint32_t>(buffer->size)) {
        frame->handlerCursor = 0;
        return;
    }
    const int32_t cursor = buffer->wordIndex[pc / 4];
    frame->handlerCursor = pc % 4 == 0 && (cursor != 0 || pc == 0) ? cursor : -1;
}

// The caller's state into its record below the arguments (already moved `shift` bytes down to a
// value's alignment), and the frame switched to the called unit. `recordInside`: the caller made
// sure the record lies inside the block with its slot records (ProvenCallee).
inline __attribute__((always_inline)) uint8_t* EnterCall(CCode* code, int32_t argc, uint8_t* sp, int32_t shift,
                                                         VMCallFrame* frame, bool recordInside = false) {
    const uint8_t* top = StackTop(frame);
    uint8_t* recordAt = sp - sizeof(CallRecord);
    if (recordInside)
        MarkRecordPlain(frame, top, recordAt);
    else
        MarkCell(recordAt, sizeof(CallRecord), kSlotPlain);
    // A unit that keeps no locals has none; any other makes its own on first need.
    SaveCaller(frame, top, recordAt, argc, shift, (code->codeFlags & 4) != 0, code);
    EnterUnit(frame, code, code->startOffset);
    frame->proof = VM_ProofFor(code->vmBuffer, code->startOffset);
    return recordAt;
}

// The object's small variable map stays with it for the next call's locals.
void FreeLocals(VLObjectBase* locals) {
    if (!locals) return;
    // Leaving the object table takes it out of the root sets; one outside the table is taken out here.
    if (locals->tableIndex < 0 && GC_IsEnabled()) GC_RemoveFromRootSets(locals);
    VLObjectBase_Free(locals, true);
}

[[noreturn]] void StackOverflow(const char* name) {
    if (!name) name = "<unknown>";
    if (g_Headless) {
        Error_Fatal("Stack overflow detected - %s", name);
    } else {
        HostDialog_MessageBox("Stack overflow...", name);
    }
    Process_Exit(1);
}

bool FrameInfo(InterpreterFrameInfo* out) {
    VMCallFrame* frame = g_VMCurrentFrame;
    if (!frame) return false;
    out->codeName = frame->name;
    out->hasLineTable = frame->lineTable != nullptr;
    if (out->hasLineTable) {
        const LineTableEntry* entry = LineTable_Find(frame->lineTable, frame->lastPc);
        out->line = Source_LineAt(entry, frame->source, nullptr);
        out->functionName = frame->name;
        out->sourceLine = SourceLine_Text(entry, frame->source);
    }
    return true;
}

void RunExecutionHook(CCode* code, VLObjectBase* self, VLObjectBase* other, ScriptValue* result, int flags) {
    if (flags & CODE_CALL_WITH_ARGUMENTS) {
        VM_ExecuteCode(code, self, other, result, nullptr, g_CurrentArgumentCount, g_CurrentArguments);
    } else {
        VM_ExecuteCode(code, self, other, result, nullptr, 0, nullptr);
    }
}

// The handler of an instruction in the fast loop: the threaded form's choice.
VMInstructionHandler ThreadedHandler(VMCallFrame* frame, uint32_t word) {
    if (frame->dispatch && frame->handlerCursor >= 0) {
        auto handler = reinterpret_cast<VMInstructionHandler>(frame->dispatch[frame->handlerCursor]);
        ++frame->handlerCursor;
        if (handler) return handler;
    }
    return g_VMGeneral[(word >> 24) & 0x1F];
}

// Ends every nested call of a damaged execution.
uint8_t* Unwind(uint8_t* sp, VMCallFrame* frame) {
    while (frame->callDepth > 0) sp = VM_Return(sp, frame);
    frame->pc = frame->codeLength;
    return sp;
}

// An exception is unwinding: the handler continues at its handler block with the exception on its
// stack; any other frame leaves (null).
uint8_t* ResumeAtHandler(VMCallFrame* frame) {
    if (g_VMUnwind.handler != frame) return nullptr;
    uint8_t* sp = g_VMUnwind.stackPosition;
    VM_WithDropAbandoned(frame, sp);
    frame->proof = nullptr;  // the handler's stack is not where a proven path leaves it
    ScriptValue copy;
    if (g_VMUnwind.exception) copy = *g_VMUnwind.exception;
    sp = PushValue(sp, copy);  // the stack cell holds the copy's references now
    g_VMUnwind.unwinding = false;
    VM_Jump(frame, g_VMUnwind.resumePosition);
    return sp;
}

// An instruction whose operand the code does not hold: the message names the instruction (an
// opcode byte outside the instruction set shows as unknown) and what it claims.
void CutOffInstruction(VMCallFrame* frame, uint32_t word, int32_t length) {
    const char* name = VM_OpcodeName(word >> 24);
    if (std::strcmp(name, "unknown") == 0) name = "an unknown instruction";
    VM_Fail(frame, "Instruction at %d runs past the end of %s: %s (word 0x%08x) claims a %d-byte operand", frame->pc,
            frame->name ? frame->name : "", name, word, length - 4);
    frame->aborted = true;
}

uint8_t* RunLoop(VMCallFrame* frame, bool debug) {
    ++g_VMExecutions;
    uint8_t* sp = frame->base;
    for (;;) {
        while (frame->pc < frame->codeLength && !frame->aborted) {
            if (!debug && frame->proof && !frame->proof->decoded.empty()) {
                // Proven code runs decoded up to the next instruction for the general step.
                sp = VM_RunDecoded(frame, sp);
                if (g_VMUnwind.unwinding) {
                    uint8_t* resumed = ResumeAtHandler(frame);
                    if (!resumed) return Unwind(sp, frame);
                    sp = resumed;
                    continue;
                }
                if (frame->pc >= frame->codeLength || frame->aborted) continue;
            }
            uint32_t word;
            if (frame->pc + 4 > frame->codeLength) {  // a code size that is no whole number of words
                VM_Fail(frame, "Instruction at %d runs past the end of %s: the code ends inside its word", frame->pc,
                        frame->name ? frame->name : "");
                frame->aborted = true;
                break;
            }
            if (debug && VMDebug_BeforeInstruction(frame, &word)) {
                // The debugger replaced the word about to run by a pause.
            } else {
                word = Load<uint32_t>(frame->bytecode + frame->pc);
            }
            frame->lastPc = frame->pc;
            int32_t length = 4;
            if (word & kOperandFollows) length += static_cast<int32_t>(VM_OperandSize(T1(word)));
            if (frame->pc + length > frame->codeLength) {
                CutOffInstruction(frame, word, length);
                break;
            }
            frame->pc += length;
            // A break word written over code that already ran goes to the break handler, not to the
            // handler the threaded form chose for the instruction it replaced.
            VMInstructionHandler handler = debug ? g_VMGeneral[(word >> 24) & 0x1F] : ThreadedHandler(frame, word);
            if (word >= 0xFF000000u) handler = g_VMGeneral[(word >> 24) & 0x1F];
            if (!handler) {
                VM_Fail(frame, "Unknown instruction 0x%08x", word);
                frame->aborted = true;
                break;
            }
            const uint8_t* operand = frame->bytecode + frame->lastPc + 4;
            const VMProof* proof = debug ? nullptr : frame->proof;
            if (proof && word < 0xFF000000u && proof->fast[static_cast<size_t>(frame->lastPc / 4)]) {
                // Proven at load: the instruction finds what it takes. Only the room below is
                // still made here.
                if (sp - frame->stackBlock < kLowWater) sp = VM_EnsureStack(sp, frame);
                sp = handler(word, sp, operand, frame);
            } else {
                if (word >= 0xFF000000u) frame->proof = nullptr;  // a breakpoint written over the code
                if (!VM_CheckInstruction(word, operand, sp, frame)) break;
                sp = handler(word, sp, operand, frame);
                // An instruction whose use depends on what it meets: the proof holds while it left
                // the stack as its common path does.
                if (proof && frame->proof == proof && frame->pc % 4 == 0 &&
                    proof->depth[static_cast<size_t>(frame->pc / 4)] != frame->base - sp)
                    frame->proof = nullptr;
            }
            if (g_VMUnwind.unwinding) {
                uint8_t* resumed = ResumeAtHandler(frame);
                if (!resumed) return Unwind(sp, frame);
                sp = resumed;
            }
        }
        if (frame->aborted) return Unwind(sp, frame);
        if (frame->callDepth <= 0) return sp;
        // A called script ran off its end: it gives the real 0.
        sp = VM_Return(sp, frame);
        sp = PushReal(sp, 0.0);
    }
}

}  // namespace

void vm::CellKindFault(const uint8_t* at, const char* expected) {
    VMCallFrame* frame = g_VMCurrentFrame;
    if (!frame || frame->aborted) return;
    const uint8_t* top = frame->stackBlock + frame->stackSize;
    VM_Fail(frame, "Instruction at %d in %s reads %s from stack offset %lld, which holds other data", frame->lastPc,
            frame->name ? frame->name : "<unknown>", expected, static_cast<long long>(top - at));
    frame->aborted = true;
}

void vm::MoveSlotRecords(uint8_t* to, const uint8_t* from, int32_t bytes) {
    uint8_t* target = SlotRecordsToWrite(to, bytes);
    const uint8_t* source = SlotRecords(from, bytes);
    const int32_t slots = bytes / 4;
    if (!target || !source || slots <= 0) return;
    std::memmove(target - slots + 1, source - slots + 1, static_cast<size_t>(slots));
}

int32_t VM_TypeCellSize(uint32_t type) { return type <= 6 ? CellSize(type) : 0; }

void VM_Fail(VMCallFrame* frame, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    VMErrorMark mark{nullptr, 0, nullptr};
    if (frame) {
        mark = {&frame->errorPosition, frame->lastPc, &frame->errorWord};
        frame->proof = nullptr;  // an error path leaves the stack as it may
    }
    VM_Error(frame ? &mark : nullptr, "%s", text);
}

void VM_EnterCode(VMCallFrame* frame, CCode* code, int32_t pc) { EnterUnit(frame, code, pc); }

void VM_Jump(VMCallFrame* frame, int64_t target) {
    bool inside = target >= 0 && target <= frame->codeLength && target % 4 == 0;
    if (inside && target < frame->codeLength) {
        int32_t index = frame->wordIndex[target / 4];
        // Only an instruction's own first word carries its number (operand words read 0).
        inside = index != 0 || target == 0;
    }
    if (!inside) {
        VM_Fail(frame, "Branch target %lld lies outside %s", static_cast<long long>(target),
                frame->name ? frame->name : "");
        frame->aborted = true;
        return;
    }
    frame->pc = static_cast<int32_t>(target);
    frame->handlerCursor = target < frame->codeLength ? frame->wordIndex[target / 4] : 0;
}

uint8_t* VM_ExecuteOne(uint8_t* sp, VMCallFrame* frame) {
    if (frame->pc + 4 > frame->codeLength) return sp;
    uint32_t word = Load<uint32_t>(frame->bytecode + frame->pc);
    frame->lastPc = frame->pc;
    int32_t length = 4;
    if (word & kOperandFollows) length += static_cast<int32_t>(VM_OperandSize(T1(word)));
    if (frame->pc + length > frame->codeLength) return sp;
    frame->pc += length;
    if (frame->wordIndex && frame->pc < frame->codeLength) frame->handlerCursor = frame->wordIndex[frame->pc / 4];
    VMInstructionHandler handler = g_VMGeneral[(word >> 24) & 0x1F];
    if (!handler || !VM_CheckInstruction(word, frame->bytecode + frame->lastPc + 4, sp, frame)) return sp;
    return handler(word, sp, frame->bytecode + frame->lastPc + 4, frame);
}

void VM_ExecuteCode(CCode* code, VLObjectBase* self, VLObjectBase* other, ScriptValue* result, VLObjectBase* locals,
                    int32_t argc, const ScriptValue* args) {
    if (!code || !code->vmBuffer || code->vmBuffer->size <= 0) return;
    if (g_VMUnwind.unwinding) return;
    // A nested execution needs native stack: code that recurses through built-ins ends here with
    // the overflow report instead of running off the end of the thread's stack.
    if (HostThread_StackRemaining() < kVMNativeStackReserve) StackOverflow(code->name);
    if (g_CommandLine.trace) DebugConsole->Output("script = %s\n", code->name ? code->name : "");
    if (g_VMListCode) VM_DumpCode(code->name, code->vmBuffer, DebugConsole);
    if (argc < 0 || !args) argc = 0;

    VMCallFrame frame;
    frame.stackBlock = TakeBlock(&frame.stackSize);
    uint8_t* top = StackTop(&frame);
    // The arguments may outgrow one block; the block is grown before they are copied.
    uint8_t* argumentsAt = top - 16 - 16 * static_cast<int64_t>(argc);
    while (argumentsAt - static_cast<int64_t>(sizeof(CallRecord)) - kLowWater < frame.stackBlock) {
        if (frame.stackSize + kGrowStep > kVMStackLimit) StackOverflow(code->name);
        const int32_t size = GrownStackSize(frame.stackSize);
        auto* bigger = static_cast<uint8_t*>(Mem_Alloc(size));  // cleared
        GiveBlock(frame.stackBlock, frame.stackSize);
        frame.stackBlock = bigger;
        frame.stackSize = size;
        top = StackTop(&frame);
        argumentsAt = top - 16 - 16 * static_cast<int64_t>(argc);
    }
    if (argc > 0) std::memcpy(argumentsAt, args, sizeof(ScriptValue) * static_cast<size_t>(argc));
    uint8_t* recordAt = argumentsAt - sizeof(CallRecord);
    CallRecord outer{};
    outer.baseOffset = -1;
    Store(recordAt, outer);
    frame.base = recordAt;

    ScriptValue* savedArguments = g_CurrentArguments;
    int32_t savedCount = g_CurrentArgumentCount;
    g_CurrentArguments = reinterpret_cast<ScriptValue*>(argumentsAt);
    g_CurrentArgumentCount = argc;
    frame.arguments = g_CurrentArguments;
    frame.argumentCount = argc;
    frame.self = self;
    frame.other = other;
    frame.previous = g_VMCurrentFrame;
    if (frame.previous) frame.previous->next = &frame;
    g_VMCurrentFrame = &frame;
    TakeSlotRecords(&frame);
    for (int32_t i = 0; i < argc; ++i) MarkCell(argumentsAt + 16 * i, 16, kSlotValue);
    VM_EnterCode(&frame, code, code->startOffset);
    frame.proof = VM_ProofFor(code->vmBuffer, code->startOffset);

    // Without the caller's locals, the execution's own are made on first need (VM_FrameLocals).
    frame.locals = locals;
    frame.localsOwnedByCaller = locals != nullptr;

    uint8_t* sp = RunLoop(&frame, VMDebug_Connected());

    const bool unwinding = g_VMUnwind.unwinding;
    // A damaged unit leaves no result: what lies on its stack may be any cells.
    if (result && !unwinding && !frame.aborted &&
        VM_StackHeld(&frame, sp) >= static_cast<int64_t>(sizeof(ScriptValue))) {
        if (IsValueCell(sp)) {
            ScriptValue_Free(result);
            std::memcpy(static_cast<void*>(result), sp, sizeof(ScriptValue));
        } else {
            CellKindFault(sp, "its result value");
        }
    }
    VM_FreeTries(frame.tries);
    VM_WithDropAbandoned(&frame, StackTop(&frame));  // every with frame an exit left open
    g_VMCurrentFrame = frame.previous;
    if (frame.previous) frame.previous->next = nullptr;
    g_CurrentArguments = savedArguments;
    g_CurrentArgumentCount = savedCount;
    if (unwinding && frame.previous) {
        // The handler search may have left calls of the frame below: its arguments are current.
        g_CurrentArguments = frame.previous->arguments;
        g_CurrentArgumentCount = frame.previous->argumentCount;
    }
    ScratchText_Reset();
    GiveBlock(frame.stackBlock, frame.stackSize);
    GiveSlotRecords(&frame);
    if (!frame.localsOwnedByCaller && frame.functionsMade == 0) FreeLocals(frame.locals);
    // A nested execution that ended (a script run from a built-in) leaves the caller's frame current.
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMCallFrame* frame) { return VM_EnsureStackFor(sp, frame, 0); }

uint8_t* VM_EnsureStackFor(uint8_t* sp, VMCallFrame* frame, int64_t bytes) {
    if (sp - frame->stackBlock >= kLowWater + bytes) return sp;
    // The interpreter stack grows only so far: a script that calls itself without end stops here.
    if (frame->stackSize + kGrowStep > kVMStackLimit) StackOverflow(frame->name);
    int32_t size = GrownStackSize(frame->stackSize);
    const int64_t used = StackTop(frame) - sp;
    while (size < used + kLowWater + bytes) {
        if (size >= kVMStackLimit) StackOverflow(frame->name);
        size = GrownStackSize(size);
    }
    const int32_t added = size - frame->stackSize;
    // Only the new part, below the old stack, needs clearing: the old stack is copied above it.
    auto* bigger = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    std::memset(bigger, 0, added);
    std::memcpy(bigger + added, frame->stackBlock, frame->stackSize);
    ptrdiff_t delta = (bigger + added) - frame->stackBlock;
    auto moved = [&](void* pointer) {
        auto* p = static_cast<uint8_t*>(pointer);
        return p >= frame->stackBlock && p <= StackTop(frame);
    };
    if (moved(g_CurrentArguments))
        g_CurrentArguments = reinterpret_cast<ScriptValue*>(reinterpret_cast<uint8_t*>(g_CurrentArguments) + delta);
    if (moved(frame->arguments))
        frame->arguments = reinterpret_cast<ScriptValue*>(reinterpret_cast<uint8_t*>(frame->arguments) + delta);
    frame->base += delta;
    sp += delta;
    GiveBlock(frame->stackBlock, frame->stackSize);
    frame->stackBlock = bigger;
    frame->stackSize = size;
    frame->cellKinds.resize(static_cast<size_t>(size / 4 + 1), kSlotPlain);  // the new slots lie below
    return sp;
}

uint8_t* VM_CallScript(int32_t scriptIndex, int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    CScript* script = Script_GetByIndex(scriptIndex);
    if (!script) VM_Fail(frame, "call to non-existent script\n");
    return VM_CallCode(script ? script->code : nullptr, argc, sp, frame);
}

uint8_t* VM_CallCode(CCode* code, int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    if (code && !code->vmBuffer && g_CodeBytecodeSource) g_CodeBytecodeSource(code);
    if (argc < 0 || 16 * static_cast<int64_t>(argc) > VM_StackHeld(frame, sp)) {
        VM_Fail(frame, "Script call with %d arguments in %s takes more than the stack holds", argc,
                frame->name ? frame->name : "<unknown>");
        frame->aborted = true;
        return sp;
    }
    if (!AreValueCells(sp, argc)) return sp;
    if (!code || !code->vmBuffer || code->vmBuffer->size <= 0) {
        // Nothing runs: the arguments go and the real 0 stands for the result.
        for (int32_t i = 0; i < argc; ++i) FreeCell(sp + 16 * i);
        return PushReal(sp + 16 * static_cast<int64_t>(argc), 0.0);
    }
    if (g_CommandLine.trace) DebugConsole->Output("script call = %s\n", code->name ? code->name : "");
    if (sp - frame->stackBlock < kLowWater) sp = VM_EnsureStack(sp, frame);
    // Cells are packed, so arguments pushed above a 4-byte cell lie off a value's alignment; the
    // call reads them in place as values, so they move down to it (and the return moves back).
    int32_t shift = 0;
    if (reinterpret_cast<uintptr_t>(sp) % alignof(ScriptValue) != 0) {
        shift = static_cast<int32_t>(reinterpret_cast<uintptr_t>(sp) % alignof(ScriptValue));
        std::memmove(sp - shift, sp, 16 * static_cast<size_t>(argc));
        MoveSlotRecords(sp - shift, sp, 16 * argc);
        sp -= shift;
    }
    return EnterCall(code, argc, sp, shift, frame);
}

uint8_t* VM_CallScriptProven(CCode* code, int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    return EnterCall(code, argc, sp, 0, frame, true);
}

VLObjectBase* VM_FrameLocals(VMCallFrame* frame) {
    if (!frame->locals && !frame->localsOwnedByCaller && frame->code)
        frame->locals = VM_CreateLocals(frame->code->localsCount);
    return frame->locals;
}

int32_t VM_NestedCalls(const VMCallFrame* frame, VMNestedCall* out, int32_t limit) {
    if (!frame || !out) return 0;
    const uint8_t* top = StackTop(frame);
    const uint8_t* at = frame->base;
    int32_t count = 0;
    while (at && count < limit) {
        // A record lies inside the block; anything else is not one of this frame's.
        if (at < frame->stackBlock || at + sizeof(CallRecord) > top) break;
        const CallRecord record = LoadRecord(at);
        if (!record.code) break;  // the outermost record: the execution's own entry
        VMNestedCall& call = out[count++];
        call.code = record.code;
        call.pc = record.pc;
        call.self = record.self;
        call.other = record.other;
        at = record.baseOffset >= 0 ? top - record.baseOffset : nullptr;
        // The caller's arguments lie just above its own record.
        call.argumentCount = at ? record.argumentCount : 0;
        call.arguments = at ? ArgumentsAbove(const_cast<uint8_t*>(at)) : nullptr;
        call.locals = record.locals;
    }
    return count;
}

namespace {

inline __attribute__((always_inline)) uint8_t* ReturnFromCall(VMCallFrame* frame, bool argumentsRecorded) {
    ++g_VMReturns;
    --frame->callDepth;
    if (!frame->withFrames.empty()) VM_WithDropAbandoned(frame, nullptr);  // with frames the call left open
    uint8_t* recordAt = frame->base;
    if (!std::launder(reinterpret_cast<const CallRecord*>(recordAt))->code) return recordAt + sizeof(CallRecord);
    const int32_t count = frame->argumentCount;
    const CallRecord& record = RestoreCaller(frame, StackTop(frame));
    EnterUnit(frame, record.code, record.pc);
    frame->proof = record.proof;
    // The finished call's arguments lie just above its record.
    uint8_t* arguments = recordAt + sizeof(CallRecord);
    ReleaseArguments(frame, StackTop(frame), arguments, count, argumentsRecorded);
    RestoreCallerArguments(frame, record);
    return arguments + 16 * static_cast<int64_t>(count) + record.argumentShift;
}

}  // namespace

void vm::FreeCallLocals(VLObjectBase* locals) { FreeLocals(locals); }

void vm::ReleaseArgumentsFrom(VMCallFrame* frame, const uint8_t* top, uint8_t* arguments, int32_t from, int32_t count,
                              bool recorded) {
    const uint8_t* records = recorded ? frame->cellKinds.data() + static_cast<size_t>(top - arguments) / 4 : nullptr;
    for (int32_t i = from; i < count; ++i) {
        uint8_t* at = arguments + 16 * i;
        if (records && std::memcmp(records - 4 * i - 3, kValueRecords, 4) == 0) {
            ScriptValue value;
            std::memcpy(static_cast<void*>(&value), at, sizeof value);
            if (ScriptValue_HoldsReference(value.Kind())) FreeCell(at);
        } else {
            ReleaseCell(at);  // reports a cell that holds no value
        }
    }
}

uint8_t* VM_Return(uint8_t*, VMCallFrame* frame) { return ReturnFromCall(frame, false); }

uint8_t* VM_ReturnValueProven(uint8_t* sp, VMCallFrame* frame) {
    ScriptValue value;
    std::memcpy(static_cast<void*>(&value), sp, sizeof value);
    uint8_t* after = ReturnFromCall(frame, true);
    return PushReturned(frame, StackTop(frame), after, value);
}

void VM_FreeTries(VMTryRecord* newest) {
    while (newest) {
        VMTryRecord* previous = newest->previous;
        delete newest;
        newest = previous;
    }
}

void VM_SetMessagePump(void (*pump)()) { g_messagePump = pump; }

VMMessagePump VM_MessagePump() { return g_messagePump; }

void VM_PumpMessages() {
    if (g_messagePump) g_messagePump();
}

namespace {

uint8_t* ConvIntToValue(uint32_t, uint8_t* sp, const uint8_t*, VMCallFrame*) {
    int32_t value = Load<int32_t>(sp);
    return PushReal(sp + 4, value);
}

}  // namespace

void VM_Install() {
    VM_InstallArithmetic(g_VMGeneral);
    VM_InstallStack(g_VMGeneral);
    VM_InstallConversion(g_VMGeneral);
    VM_InstallControl(g_VMGeneral);
    for (int i = 0; i < 32; ++i) g_VMHandlers.general[i] = reinterpret_cast<VMHandler>(g_VMGeneral[i]);
    // The fast forms behave as the general handler of the same instruction.
    g_VMHandlers.popLocalFast = g_VMHandlers.general[5];
    g_VMHandlers.convIntToValue = reinterpret_cast<VMHandler>(&ConvIntToValue);
    g_VMHandlers.callBuiltin = g_VMHandlers.general[25];
    g_VMHandlers.callScript = g_VMHandlers.general[25];
    g_RuntimeHooks.executeBytecode = RunExecutionHook;
    g_RuntimeHooks.executeCode = VM_ExecuteCode;
    g_RuntimeHooks.findExceptionHandler = VM_FindExceptionHandler;
    g_ErrorHooks.interpreterFrame = FrameInfo;
    g_RunningCodeName = [] { return g_VMCurrentFrame ? g_VMCurrentFrame->name : static_cast<const char*>(nullptr); };
    Breakpoint_ResetAll();
}

void VM_Reset() {
    for (uint8_t* block : g_freeBlocks) Mem_Free(block);
    g_freeBlocks.clear();
    if (g_grownBlock) Mem_Free(g_grownBlock);
    g_grownBlock = nullptr;
    g_grownBlockSize = 0;
    g_freeSlotRecords.clear();
    g_grownSlotRecordsKept = false;
    g_VMCurrentFrame = nullptr;
    g_VMUnwind = VMUnwindState{};
    g_VMExecutions = 0;
    g_VMReturns = 0;
    g_VMBranchCount = 0;
    VM_ResetPumpCountdown();
    g_VMListCode = false;
    g_messagePump = nullptr;
    for (auto& handler : g_VMGeneral) handler = nullptr;
    VMDebug_Reset();
}
