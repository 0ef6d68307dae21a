// The instructions that change the flow of a code unit: branches, calls of built-ins and scripts,
// with blocks (pushenv / popenv), returns and exits. A with block keeps its frame on the value
// stack in five pointer-sized cells (kWithFrameBytes, the same size whatever it visits, so that the
// stack use of code with with blocks can be proven): from the top, the marker -1, the end of the
// unvisited part of an instance list, the list itself, the saved other and the saved self; or,
// for at most two instances, 0, the instance still to visit (0 when none is left), 0, the saved
// other and the saved self.

#include <cstring>
#include <vector>

#include "Files/Code/CodeSeams.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/ScratchText.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/WithIterator.h"
#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"

using namespace vm;

namespace {

constexpr uintptr_t kListMarker = ~uintptr_t{0};
constexpr int32_t kCell = sizeof(uintptr_t);

uint8_t* PushCell(uint8_t* sp, uintptr_t value) {
    sp -= kCell;
    Store(sp, value);
    return sp;
}
uintptr_t CellAt(const uint8_t* sp, int32_t index) { return Load<uintptr_t>(sp + kCell * index); }

void CountBranch() {
    if ((++g_VMBranchCount & 0xFFF) == 0) VM_PumpMessages();
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    CountBranch();
    VM_Jump(frame, static_cast<int64_t>(frame->lastPc) + 4 * static_cast<int64_t>(Branch23(word)));
    return sp;
}

uint8_t* ConditionalBranch(uint32_t word, uint8_t* sp, VMCallFrame* frame, bool onTrue) {
    CountBranch();
    int32_t flag = Load<int32_t>(sp);
    sp += 4;
    if ((flag != 0) == onTrue)
        VM_Jump(frame, static_cast<int64_t>(frame->lastPc) + 4 * static_cast<int64_t>(Branch23(word)));
    return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    return ConditionalBranch(word, sp, frame, true);
}
uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    return ConditionalBranch(word, sp, frame, false);
}

}  // namespace

// Calls a built-in with the argc values on top of the stack; the result replaces them.
uint8_t* VM_CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    const BuiltinFunction* record = Function_Record(index);
    if (argc < 0 || 16 * static_cast<int64_t>(argc) > VM_StackHeld(frame, sp)) {
        VM_Fail(frame, "Call of function %d with %d arguments in %s takes more than the stack holds", index, argc,
                frame->name ? frame->name : "<unknown>");
        frame->aborted = true;
        return sp;
    }
    if (!AreValueCells(sp, argc)) return sp;
    if (!record || !record->function) {
        VM_Fail(frame, "call to non-existent function %d", index);
        return sp;
    }
    // The argument pointers: on the native stack for the usual few, from the heap past that.
    constexpr int32_t kArgumentsInPlace = 16;
    ScriptValue* inPlace[kArgumentsInPlace];
    std::vector<ScriptValue*> many;
    if (argc > kArgumentsInPlace) many.resize(static_cast<size_t>(argc));
    ScriptValue** const arguments = argc > kArgumentsInPlace ? many.data() : inPlace;
    for (int32_t i = 0; i < argc; ++i) arguments[i] = reinterpret_cast<ScriptValue*>(sp + 16 * i);
    ScriptValue result;
    VM_CallBuiltinWith(index, argc, arguments, frame, &result);
    for (int32_t i = 0; i < argc; ++i) FreeCell(sp + 16 * i);
    sp += 16 * static_cast<int64_t>(argc);
    return PushValue(sp, result);
}

bool VM_BuiltinCallable(int32_t index) {
    const BuiltinFunction* record = Function_Record(index);
    return record && record->function;
}

void VM_CallBuiltinWith(int32_t index, int32_t argc, ScriptValue** arguments, VMCallFrame* frame, ScriptValue* result) {
    DebugStackFrame debugFrame{g_DebugStackHead, Function_Record(index)->name, -1};
    g_DebugStackHead = &debugFrame;
    bool collector = GC_IsEnabled();
    if (collector) ContextStack_Push(nullptr);
    Function_CallByIndex(Routine_Self(frame->self), Routine_Self(frame->other), result, argc, index, arguments);
    if (collector && ContextStack_Count() > 0) ContextStack_Drop();
    g_VMCurrentFrame = frame;
    g_DebugStackHead = debugFrame.previous;
    ScratchText_Reset();
}

namespace {

// The arguments are handed over as one array of values; the stack cells are freed afterwards.
uint8_t* CallExtension(int32_t id, int32_t argc, uint8_t* sp, VMCallFrame* frame) {
    if (!AreValueCells(sp, argc)) return sp;
    std::vector<ScriptValue> copies(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i)
        std::memcpy(static_cast<void*>(&copies[static_cast<size_t>(i)]), sp + 16 * i, sizeof(ScriptValue));
    ScriptValue result = ScriptValue::Real(0);
    Function_CallExtension(id, argc, copies.data(), &result);
    g_VMCurrentFrame = frame;
    for (auto& copy : copies) ScriptValue_InitUnset(&copy);
    for (int32_t i = 0; i < argc; ++i) FreeCell(sp + 16 * i);
    sp += 16 * static_cast<int64_t>(argc);
    return PushValue(sp, result);
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    if (T1(word) == kInt32 && (word & kOperandFollows)) {
        int32_t f = Load<int32_t>(operand);
        if (f >= 0 && f < FUNCTION_SCRIPT_BASE) return VM_CallBuiltin(f, argc, sp, frame);
        if (f >= FUNCTION_SCRIPT_BASE && f < FUNCTION_EXTENSION_BASE)
            return VM_CallScript(f - FUNCTION_SCRIPT_BASE, argc, sp, frame);
        if (f >= FUNCTION_EXTENSION_BASE) return CallExtension(f - FUNCTION_EXTENSION_BASE, argc, sp, frame);
        VM_Fail(frame, "call to non-existent function %d", f);
        return sp;
    }
    if (T1(word) == kVariable) return VM_CallFunctionValue(argc, sp, frame);
    VM_Fail(frame, "DoCall :: Execution Engine type error");
    return sp;
}

void SkipBlock(uint32_t word, VMCallFrame* frame) {
    VM_Jump(frame, static_cast<int64_t>(frame->lastPc) + 4 * static_cast<int64_t>(Branch23(word)));
}

uint8_t* ShortFrame(uint8_t* sp, VLObjectBase* savedSelf, VLObjectBase* savedOther, CInstance* pending = nullptr) {
    static_assert(5 * kCell == kWithFrameBytes);
    sp = PushCell(sp, reinterpret_cast<uintptr_t>(savedSelf));
    sp = PushCell(sp, reinterpret_cast<uintptr_t>(savedOther));
    sp = PushCell(sp, 0);
    sp = PushCell(sp, reinterpret_cast<uintptr_t>(pending));
    return PushCell(sp, 0);
}

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    VLObjectBase* savedSelf = frame->self;
    VLObjectBase* savedOther = frame->other;
    if (word & (1u << 23)) {
        ScriptValue value = LoadValue(sp);
        sp += 16;
        if (value.Kind() != VALUE_OBJECT || !value.obj) {
            VM_Fail(frame, "FOo");
            ScriptValue_Free(&value);
            return sp;
        }
        sp = ShortFrame(sp, savedSelf, savedOther);
        VM_WithBegin(frame, sp, nullptr);
        frame->other = savedSelf;
        frame->self = value.obj;
        return sp;
    }
    int32_t target = Load<int32_t>(sp);
    sp += 4;
    if (target == -5 || target == -7) {
        VM_Fail(frame, target == -5 ? "Cannot use global in with statement" : "Cannot use local in with statement");
        return sp;
    }
    WithIterator iterator{};
    auto* self = Routine_Self(frame->self);
    auto* other = Routine_Self(frame->other);
    int32_t count = WithIterator_Begin(&iterator, &self, &other, target);
    if (count <= 0) {
        if (iterator.instances) Mem_Free(iterator.instances);
        sp = ShortFrame(sp, savedSelf, savedOther);
        VM_WithBegin(frame, sp, nullptr);
        SkipBlock(word, frame);
        return sp;
    }
    frame->self = self;
    frame->other = other;
    if (count == 1) {
        Mem_Free(iterator.instances);
        sp = ShortFrame(sp, savedSelf, savedOther);
        VM_WithBegin(frame, sp, nullptr);
        return sp;
    }
    if (count == 2) {
        // Two instances run in list order: the first now, the second from the frame.
        CInstance* first = iterator.instances[1];
        CInstance* second = self;
        Mem_Free(iterator.instances);
        sp = ShortFrame(sp, savedSelf, savedOther, second);
        VM_WithBegin(frame, sp, nullptr);
        frame->self = first;
        return sp;
    }
    sp = PushCell(sp, reinterpret_cast<uintptr_t>(savedSelf));
    sp = PushCell(sp, reinterpret_cast<uintptr_t>(savedOther));
    sp = PushCell(sp, reinterpret_cast<uintptr_t>(iterator.instances));
    sp = PushCell(sp, reinterpret_cast<uintptr_t>(iterator.cursor));
    sp = PushCell(sp, kListMarker);
    VM_WithBegin(frame, sp, iterator.instances);
    return sp;
}

uint8_t* EndFrame(uint8_t* sp, VMCallFrame* frame, bool listForm) {
    VM_WithEnd(frame);
    if (listForm) Mem_Free(reinterpret_cast<void*>(CellAt(sp, 2)));
    frame->other = reinterpret_cast<VLObjectBase*>(CellAt(sp, 3));
    frame->self = reinterpret_cast<VLObjectBase*>(CellAt(sp, 4));
    return sp + kWithFrameBytes;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    // Only a frame that pushenv made, found on top, is read: its cells cannot be taken by other
    // instructions, so what it says can be trusted.
    const VMWithRecord* with = VM_WithAt(frame, sp);
    if (!with) return sp;
    const bool listForm = with->instances != nullptr;
    if (((word >> 16) & 0xFF) == 0xF0) return EndFrame(sp, frame, listForm);
    if (listForm) {
        auto** end = reinterpret_cast<CInstance**>(CellAt(sp, 1));
        --end;
        if (*end) {
            frame->self = *end;
            Store(sp + kCell, reinterpret_cast<uintptr_t>(end));
            SkipBlock(word, frame);
            return sp;
        }
        return EndFrame(sp, frame, true);
    }
    if (const uintptr_t next = CellAt(sp, 1)) {
        frame->self = reinterpret_cast<VLObjectBase*>(next);
        Store(sp + kCell, uintptr_t{0});
        SkipBlock(word, frame);
        return sp;
    }
    return EndFrame(sp, frame, false);
}

// Ends the innermost call; the returned cell of kSize bytes moves to the caller's stack with the
// record of what it holds. The size is fixed per instance so that the copies stay inline.
template <int32_t kSize>
uint8_t* ReturnCell(uint8_t* sp, VMCallFrame* frame) {
    uint8_t value[16];
    std::memcpy(value, sp, kSize);
    uint8_t kinds[4] = {};
    const uint8_t* records = SlotRecords(sp, kSize);
    for (int32_t i = 0; records && i < kSize / 4; ++i) kinds[i] = records[-i];
    sp = VM_Return(sp, frame);
    if (kSize != 16) frame->proof = nullptr;  // the caller's proof counts a whole value returned
    sp -= kSize;
    std::memcpy(sp, value, kSize);
    uint8_t* moved = SlotRecordsToWrite(sp, kSize);
    for (int32_t i = 0; moved && i < kSize / 4; ++i) moved[-i] = kinds[i];
    return sp;
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    int32_t size;
    switch (T1(word)) {
        case kDouble:
        case kInt64:
        case kString: size = 8; break;
        case kVariable: size = 16; break;
        case kFloat:
        case kInt32:
        case kBool: size = 4; break;
        case kImmediate:
            sp = PushValue(sp, ScriptValue::Undefined());
            size = 16;
            break;
        default: size = 0; break;
    }
    if (frame->callDepth <= 0) {
        frame->pc = frame->codeLength;
        return sp;
    }
    switch (size) {
        case 16: return ReturnCell<16>(sp, frame);
        case 8: return ReturnCell<8>(sp, frame);
        case 4: return ReturnCell<4>(sp, frame);
        default: return ReturnCell<0>(sp, frame);
    }
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    if (frame->callDepth <= 0) {
        frame->pc = frame->codeLength;
        return sp;
    }
    sp = VM_Return(sp, frame);
    return PushReal(sp, 0.0);
}

}  // namespace

void VM_InstallControl(VMInstructionHandler* table) {
    table[22] = DoBranch;
    table[23] = DoBranchTrue;
    table[24] = DoBranchFalse;
    table[25] = DoCall;
    table[26] = DoPushEnv;
    table[27] = DoPopEnv;
    table[28] = DoRet;
    table[29] = DoExit;
}
