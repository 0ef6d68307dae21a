#include "Files/Interpreter/VM_StackCheck.h"

#include <algorithm>

#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Platform/MemoryManager.h"

using namespace vm;

namespace {

constexpr int64_t kMalformed = -1;
constexpr int64_t kInstanceOutOfRange = -2;

const uint8_t* Top(const VMCallFrame* frame) { return frame->stackBlock + frame->stackSize; }

const char* UnitName(const VMCallFrame* frame) { return frame->name ? frame->name : "<unknown>"; }

// Bytes a variable reference takes from the stack at `at` (the array index, the instance, and the
// value or container and key that instances -9 and -10 go through); `held` bounds what is peeked.
int64_t ReferenceBytes(uint32_t word, uint32_t reference, const uint8_t* at, int64_t held) {
    const int64_t index = (reference & (1u << 31)) ? 0 : 4;
    const bool instanceInWord = (reference & (1u << 29)) != 0;
    const int64_t fixed = index + (instanceInWord ? 0 : 4);
    if (fixed > held) return fixed;
    const int64_t instance = ReferenceInstance(reference, instanceInWord ? Field16(word) : Load<int32_t>(at + index));
    if (!IsInstanceInRange(instance)) return kInstanceOutOfRange;
    return fixed + (instance == -9 ? 16 : instance == -10 ? 32 : 0);
}

// pop.e: a rotation of cells near the top (see the pop handler); what it reads or moves.
int64_t RotationBytes(uint32_t word) {
    const int64_t s = CellSize(T2(word));
    const int64_t d = 4 * static_cast<int8_t>(word & 0xFF);
    const int64_t k = 4 * static_cast<int8_t>((word >> 8) & 0xFF);
    return std::max({s, 2 * d, d + s, k});
}

int64_t PopBytes(uint32_t word, const uint8_t* operand, const uint8_t* sp, int64_t held) {
    const uint32_t t1 = T1(word), t2 = T2(word);
    if (t1 == kImmediate) return RotationBytes(word);
    // Only these types give the word a 4-byte operand that the run loop saw inside the code; the
    // handler refuses the others.
    if (t1 != kInt32 && t1 != kVariable) return 0;
    const uint32_t reference = (word & kOperandFollows) ? Load<uint32_t>(operand) : 0x80000000u | (1u << 29);
    if (t1 == kInt32) {
        const int64_t value = t2 == kFloat ? 0 : CellSize(t2);
        const int64_t bytes = ReferenceBytes(word, reference, sp + value, held - value);
        return bytes < 0 ? bytes : value + bytes;
    }
    if (t1 == kVariable) {
        const int64_t value = (t2 == kDelete || t2 == kUndefined || t2 == kFloat) ? 0 : CellSize(t2);
        const int64_t bytes = ReferenceBytes(word, reference, sp, held);
        return bytes < 0 ? bytes : bytes + value;
    }
    return 0;
}

int64_t DupBytes(uint32_t word) {
    const uint32_t type = (word >> 16) & 0xFF;
    if ((word >> 8) & 0x7F) {
        if (type != kVariable) return 0;  // refused by the handler
        return 16 * static_cast<int64_t>((word & 0xF) + ((word >> 4) & 0xF));
    }
    if (type > kString) return 0;
    return CellSize(type) * (static_cast<int64_t>(word & 0x7FFF) + 1);
}

// Bytes the instruction takes or reads from the stack; kMalformed when it lacks the operand its
// handler reads.
int64_t NeededBytes(uint32_t word, const uint8_t* operand, const uint8_t* sp, int64_t held) {
    const uint32_t t1 = T1(word), t2 = T2(word);
    const bool hasOperand = (word & kOperandFollows) != 0;
    switch ((word >> 24) & 0x1F) {
        case 0:  // push
            if (VM_OperandSize(t1) > 0 && !hasOperand) return kMalformed;
            return t1 == kVariable ? ReferenceBytes(word, Load<uint32_t>(operand), sp, held) : 0;
        case 1:  // pushloc, pushglb, pushbltn: an operand always, of a type whose operand has 4 bytes
        case 2:
        case 3: return hasOperand && VM_OperandSize(t1) >= 4 ? 0 : kMalformed;
        case 4: return 0;
        case 5: return PopBytes(word, operand, sp, held);
        case 6: return DupBytes(word);
        case 7:   // conv
        case 17:  // neg, not
        case 18: return CellSize(t1);
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 19:
        case 20:
        case 21:  // binary operators and comparisons
            return CellSize(t1) + CellSize(t2);
        case 22: return 0;
        case 23:  // bt, bf
        case 24: return 4;
        case 25: {  // call
            const int64_t arguments = 16 * static_cast<int64_t>(word & 0xFFFF);
            if (t1 == kInt32 && hasOperand) return arguments;
            return t1 == kVariable ? 32 + arguments : 0;
        }
        case 26: return (word & (1u << 23)) ? 16 : 4;  // pushenv
        case 27: return 0;                             // popenv checks its with frame itself
        case 28: return t1 == kImmediate ? 0 : CellSize(t1);
        case 29: return 0;
        default:  // popz, and the break words
            if (word >= 0xFF000000u) return Field16(word) == -1 ? 4 : 0;
            return CellSize(t1);
    }
}

bool IsInnermostOfThisCall(const VMCallFrame* frame) {
    return !frame->withFrames.empty() && frame->withFrames.back().callDepth == frame->callDepth;
}

void Drop(VMCallFrame* frame) {
    if (frame->withFrames.back().instances) Mem_Free(frame->withFrames.back().instances);
    frame->withFrames.pop_back();
}

}  // namespace

int64_t VM_StackHeld(const VMCallFrame* frame, const uint8_t* sp) {
    const uint8_t* floor = frame->base;
    if (IsInnermostOfThisCall(frame)) floor = Top(frame) - frame->withFrames.back().topOffset;
    return floor && floor >= sp ? floor - sp : 0;
}

bool VM_CheckInstruction(uint32_t word, const uint8_t* operand, uint8_t*& sp, VMCallFrame* frame) {
    // Every instruction but dup pushes less than the low-water room the stack keeps below sp.
    sp = VM_EnsureStack(sp, frame);
    const int64_t held = VM_StackHeld(frame, sp);
    const int64_t needed = NeededBytes(word, operand, sp, held);
    if (needed == kInstanceOutOfRange) {
        VM_Fail(frame, "Instruction 0x%08x at %d in %s names an instance past the range of ids", word, frame->lastPc,
                UnitName(frame));
    } else if (needed == kMalformed) {
        VM_Fail(frame, "Instruction 0x%08x at %d in %s lacks its operand", word, frame->lastPc, UnitName(frame));
    } else if (needed > held) {
        VM_Fail(frame, "Instruction 0x%08x at %d in %s takes %lld bytes from a stack that holds %lld", word,
                frame->lastPc, UnitName(frame), static_cast<long long>(needed), static_cast<long long>(held));
    } else {
        return true;
    }
    frame->aborted = true;
    return false;
}

void VM_WithBegin(VMCallFrame* frame, const uint8_t* sp, void* instances) {
    frame->withFrames.push_back({frame->callDepth, Top(frame) - sp, instances});
}

VMWithRecord* VM_WithAt(VMCallFrame* frame, const uint8_t* sp) {
    if (IsInnermostOfThisCall(frame) && Top(frame) - frame->withFrames.back().topOffset == sp)
        return &frame->withFrames.back();
    VM_Fail(frame, "popenv at %d in %s finds no with frame on the stack", frame->lastPc, UnitName(frame));
    frame->aborted = true;
    return nullptr;
}

void VM_WithEnd(VMCallFrame* frame) { frame->withFrames.pop_back(); }

void VM_WithDropAbandoned(VMCallFrame* frame, const uint8_t* sp) {
    while (!frame->withFrames.empty()) {
        const VMWithRecord& record = frame->withFrames.back();
        const bool deeperCall = record.callDepth > frame->callDepth;
        const bool belowSp = sp && Top(frame) - record.topOffset < sp;
        if (!deeperCall && !belowSp) break;
        Drop(frame);
    }
}
