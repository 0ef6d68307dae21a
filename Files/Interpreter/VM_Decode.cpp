#include "Files/Interpreter/VM_Decode.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Calls.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_RealOps.h"
#include "Files/Interpreter/VM_StackCheck.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Files/Interpreter/VM_Verify.h"
#include "Files/Object/Instance.h"
#include "Files/Support/Support_Math.h"

using namespace vm;

uint32_t g_VMCodeEpoch = 0;
uint64_t g_VMDecodedFallbacks = 0;

namespace {

// The decoded loop runs the message pump once every so many jumps back (the handlers count every
// branch in g_VMBranchCount): a down count, one instruction a jump.
constexpr uint32_t kJumpsBackBetweenPumps = 4096;
uint32_t g_jumpsBackUntilPump = kJumpsBackBetweenPumps;

}  // namespace

void VM_ResetPumpCountdown() { g_jumpsBackUntilPump = kJumpsBackBetweenPumps; }

namespace {

// A unit whose stack goes deeper than this runs on the general step: the decoded loop makes room
// for its deepest point once, on entry.
constexpr int32_t kDeepestDecoded = 64 * 1024;

// Locals past the most slots a locals object ever indexes are left to their handlers, so that every
// slot a decoded step names lies inside the empty index the run loop falls back on (see FrameView).
constexpr int32_t kLocalsDecoded = VLObjectBase::kMaxIndexedSlots;
bool IsDecodedLocal(int64_t id) { return id >= VARIABLE_SLOT_BASE && id < VARIABLE_SLOT_BASE + kLocalsDecoded; }

constexpr uint32_t kPushLocalOp = 1, kPushGlobalOp = 2, kPushBuiltinOp = 3, kAndOp = 14, kOrOp = 15, kXorOp = 16;
constexpr uint32_t kPushOp = 0, kConvOp = 7, kMulOp = 8, kDivOp = 9, kAddOp = 12, kSubOp = 13, kCompareOp = 21,
                   kBranchOp = 22, kBranchTrueOp = 23, kBranchFalseOp = 24, kCallOp = 25, kPushImmediateOp = 4,
                   kPopOp = 5;

uint32_t Dispatch(uint32_t word) { return (word >> 24) & 0x1F; }

int32_t Length(uint32_t word) {
    return 4 + ((word & kOperandFollows) ? static_cast<int32_t>(VM_OperandSize(T1(word))) : 0);
}

bool IsProven(const VMProof& proof, int64_t at, int32_t size) {
    return at >= 0 && at < size && at % 4 == 0 && proof.depth[static_cast<size_t>(at / 4)] >= 0 &&
           proof.fast[static_cast<size_t>(at / 4)];
}

// The int32 an instruction pushes as a plain cell (push.i, push.e, pushi), when it is one.
bool PushedInt(uint32_t word, const uint8_t* operand, int32_t* value) {
    if (Dispatch(word) == kPushImmediateOp || (Dispatch(word) == kPushOp && T1(word) == kImmediate)) {
        *value = Field16(word);
        return true;
    }
    if (Dispatch(word) == kPushOp && T1(word) == kInt32 && Length(word) == 8) {
        *value = Load<int32_t>(operand);
        return true;
    }
    return false;
}

bool IsStringToValue(uint32_t word) {
    return Dispatch(word) == kConvOp && Mode(word) == 0 && T1(word) == kString && T2(word) == kVariable;
}

bool IsDoubleToValue(uint32_t word) {
    return Dispatch(word) == kConvOp && Mode(word) == 0 && ((word >> 16) & 0xFF) == 0x50;
}

bool IsIntToValue(uint32_t word) {
    return Dispatch(word) == kConvOp && Mode(word) == 0 && ((word >> 16) & 0xFF) == 0x52;
}

bool IsRealCellType(uint32_t type) { return type == kDouble || type == kVariable; }

// A cell type whose number the decoded loop reads as a real: a value (when it holds a real), a
// double, and the integers, which the typed rules take as reals beside a real.
bool IsNumberCellType(uint32_t type) {
    return type == kDouble || type == kVariable || type == kInt32 || type == kInt64;
}
// Two operands the typed rules compute or compare as reals when every value among them holds
// one: not two integer cells, which they take as integers.
bool AreRealOperands(uint32_t right, uint32_t left) {
    return IsNumberCellType(right) && IsNumberCellType(left) && (IsRealCellType(right) || IsRealCellType(left));
}

// A variable of self or a global by its id, as the decoded steps read them.
bool IsSlotId(uint32_t id) {
    return id >= static_cast<uint32_t>(VARIABLE_SLOT_BASE) &&
           id < static_cast<uint32_t>(VARIABLE_SLOT_BASE) + static_cast<uint32_t>(kLocalsDecoded);
}

// A variable reference without an index whose instance is in the word.
bool IsPlainReference(uint32_t reference) { return (reference & 0xE0000000u) == 0xA0000000u; }
// The same with an index (an int32 cell on top of the stack).
bool IsIndexedReference(uint32_t reference) { return (reference & 0xE0000000u) == 0x20000000u; }

// The decoded step of one proven instruction at word `at`; `following` is the word after it when
// that one is proven too (0 otherwise), for the folded pairs.
VMDecoded DecodeOne(const uint8_t* data, int32_t at, uint32_t word, uint32_t following) {
    VMDecoded d;
    d.word = word;
    d.next = (at + Length(word)) / 4;
    d.skip = d.next;
    const int32_t followingEnd = following ? (at + Length(word) + Length(following)) / 4 : 0;
    const uint8_t* operand = data + at + 4;
    const uint32_t op = Dispatch(word);
    int32_t pushed = 0;
    switch (op) {
        case kBranchOp:
            d.step = VMStep::Branch;
            d.target = at / 4 + Branch23(word);
            return d;
        case kBranchTrueOp:
        case kBranchFalseOp:
            d.step = VMStep::BranchIf;
            d.onTrue = op == kBranchTrueOp;
            d.target = at / 4 + Branch23(word);
            return d;
        case kCallOp:
            d.step = VMStep::Transfer;  // calls of built-ins and scripts
            if (T1(word) == kInt32 && (word & kOperandFollows)) {
                const int32_t function = Load<int32_t>(data + at + 4);
                if (function >= FUNCTION_SCRIPT_BASE && function < FUNCTION_EXTENSION_BASE) {
                    d.step = VMStep::CallScript;
                    d.constant = uint64_t{word & 0xFFFF} << 32 | static_cast<uint32_t>(function - FUNCTION_SCRIPT_BASE);
                } else if (function >= 0 && function < FUNCTION_SCRIPT_BASE) {
                    d.step = VMStep::CallBuiltin;
                    d.constant = uint64_t{word & 0xFFFF} << 32 | static_cast<uint32_t>(function);
                }
            }
            return d;
        case 28: d.step = T1(word) == kVariable ? VMStep::ReturnValue : VMStep::Transfer; return d;
        case 29: d.step = VMStep::Transfer; return d;  // exits
        case 26: d.step = VMStep::WithBlock; return d;
        case 27:
            d.step = ((word >> 16) & 0xFF) == 0xF0 ? VMStep::WithBlock : VMStep::NextInstance;
            d.target = at / 4 + Branch23(word);  // the block's first instruction
            return d;
        default: break;
    }
    d.step = VMStep::Handler;
    if (PushedInt(word, operand, &pushed)) {
        if (following && IsIntToValue(following)) {
            d.step = VMStep::PushReal;
            const double real = pushed;
            std::memcpy(&d.constant, &real, 8);
            d.skip = followingEnd;
            return d;
        }
        d.step = VMStep::PushPlain4;
        std::memcpy(&d.constant, &pushed, 4);
        return d;
    }
    // Only the operand bytes that the instruction's length counts are read: bit 30 with a type that
    // carries none (pop.e, a compare of such types) has none, and may be the last word of the code.
    const bool withOperand = Length(word) >= 8;
    const uint32_t reference = withOperand ? Load<uint32_t>(operand) : 0;
    const uint32_t referenceId = reference & 0x0FFFFFFF;
    if (op == kPushOp && T1(word) == kString && withOperand && following && IsStringToValue(following)) {
        d.step = VMStep::PushString;
        d.constant = static_cast<uint32_t>(Load<int32_t>(operand));
        d.skip = followingEnd;
        return d;
    }
    if (op == kPushOp && T1(word) == kVariable && withOperand && Field16(word) == -7 && IsIndexedReference(reference) &&
        IsDecodedLocal(referenceId)) {
        d.step = VMStep::PushLocalIndexed;
        d.constant = referenceId;
        return d;
    }
    if (op == kPopOp && T1(word) == kVariable && T2(word) == kVariable && withOperand && Field16(word) == -7 &&
        IsIndexedReference(reference) && IsDecodedLocal(referenceId)) {
        d.step = VMStep::PopLocalIndexed;
        d.constant = referenceId;
        d.how = (reference & (1u << 28)) != 0;
        return d;
    }
    if (op == kPushBuiltinOp && withOperand) {
        d.step = VMStep::PushBuiltin;
        d.constant = referenceId;
        return d;
    }
    if (op == kPushOp && T1(word) == kVariable && withOperand && Field16(word) == -1 && IsPlainReference(reference) &&
        referenceId < static_cast<uint32_t>(VARIABLE_SLOT_BASE)) {
        d.step = VMStep::PushSelfBuiltin;
        d.constant = referenceId;
        return d;
    }
    if (op == kPushOp && T1(word) == kDouble && withOperand && following && IsDoubleToValue(following)) {
        d.step = VMStep::PushReal;  // a double and its conversion to a value, folded
        std::memcpy(&d.constant, operand, 8);
        d.skip = followingEnd;
        return d;
    }
    if (op == kPushOp && withOperand && (T1(word) == kFloat || T1(word) == kBool)) {
        d.step = VMStep::PushPlain4;
        std::memcpy(&d.constant, operand, 4);
    } else if (op == kPushOp && Length(word) == 12 && (T1(word) == kDouble || T1(word) == kInt64)) {
        d.step = VMStep::PushPlain8;
        std::memcpy(&d.constant, operand, 8);
    } else if (op == kPushOp && T1(word) == kVariable && withOperand && IsPlainReference(Load<uint32_t>(operand)) &&
               ((Field16(word) == -7 && IsDecodedLocal(Load<uint32_t>(operand) & 0x0FFFFFFF)) ||
                Field16(word) == -13)) {
        d.step = Field16(word) == -7 ? VMStep::PushLocal : VMStep::PushArgument;
        d.constant = Load<uint32_t>(operand) & 0x0FFFFFFF;
    } else if (op == kPushLocalOp && T1(word) == kVariable && withOperand &&
               IsDecodedLocal(Load<uint32_t>(operand) & 0x0FFFFFFF)) {
        // push.l reads the running call's local by its id alone, as push.v of a local does.
        d.step = VMStep::PushLocal;
        d.constant = Load<uint32_t>(operand) & 0x0FFFFFFF;
    } else if (op == kPushOp && T1(word) == kVariable && withOperand && IsPlainReference(Load<uint32_t>(operand)) &&
               (Field16(word) == -1 || Field16(word) == -5) && IsSlotId(Load<uint32_t>(operand) & 0x0FFFFFFF)) {
        d.step = Field16(word) == -1 ? VMStep::PushSelf : VMStep::PushGlobal;
        d.constant = Load<uint32_t>(operand) & 0x0FFFFFFF;
    } else if (op == kPushGlobalOp && T1(word) == kVariable && withOperand &&
               IsSlotId(Load<uint32_t>(operand) & 0x0FFFFFFF)) {
        d.step = VMStep::PushGlobal;
        d.constant = Load<uint32_t>(operand) & 0x0FFFFFFF;
    } else if (op == kPopOp && T1(word) == kVariable && (T2(word) == kVariable || IsNumberCellType(T2(word))) &&
               withOperand && IsPlainReference(Load<uint32_t>(operand))) {
        const uint32_t id = Load<uint32_t>(operand) & 0x0FFFFFFF;
        const bool value = T2(word) == kVariable;
        d.constant = id;
        d.how = (Load<uint32_t>(operand) & (1u << 28)) != 0;
        d.rightType = static_cast<uint8_t>(T2(word));
        if (Field16(word) == -7 && IsDecodedLocal(id))
            d.step = value ? VMStep::PopLocal : VMStep::PopLocalCell;
        else if (Field16(word) == -1 && IsSlotId(id))
            d.step = VMStep::PopSelf;
        else if (Field16(word) == -5 && IsSlotId(id))
            d.step = VMStep::PopGlobal;
    } else if (IsIntToValue(word)) {
        d.step = VMStep::IntToReal;
    } else if (IsDoubleToValue(word)) {
        d.step = VMStep::DoubleToReal;
    } else if (op == kConvOp && Mode(word) == 0 && T1(word) == kVariable && T2(word) == kInt32) {
        d.step = VMStep::ValueToInt;
    } else if ((op == kAddOp || op == kSubOp || op == kMulOp || op == kAndOp || op == kOrOp || op == kXorOp) &&
               Mode(word) == 0 && T1(word) == kInt32 && T2(word) == kInt32) {
        d.step = VMStep::IntBinary;
        d.how = static_cast<uint8_t>(op);
    } else if ((op == kAddOp || op == kSubOp || op == kMulOp || op == kDivOp) && Mode(word) == 0 &&
               AreRealOperands(T1(word), T2(word)) && (T1(word) == kVariable || T2(word) == kVariable)) {
        // With a value among the operands the result is a value: a real where they hold reals.
        d.step = T1(word) == kVariable && T2(word) == kVariable ? VMStep::RealArithmetic : VMStep::TypedArithmetic;
        d.how = static_cast<uint8_t>(op == kAddOp   ? RealOp::Add
                                     : op == kSubOp ? RealOp::Sub
                                     : op == kMulOp ? RealOp::Mul
                                                    : RealOp::Div);
        d.rightType = static_cast<uint8_t>(T1(word));
        d.leftType = static_cast<uint8_t>(T2(word));
        d.rightSize = static_cast<uint8_t>(CellSize(T1(word)));
        d.leftSize = static_cast<uint8_t>(CellSize(T2(word)));
    } else if (op == kCompareOp && Mode(word) >= 1 && Mode(word) <= 6 && AreRealOperands(T1(word), T2(word))) {
        d.step = VMStep::CompareReals;
        d.how = static_cast<uint8_t>(Mode(word));
        d.rightType = static_cast<uint8_t>(T1(word));
        d.leftType = static_cast<uint8_t>(T2(word));
        d.rightSize = static_cast<uint8_t>(CellSize(T1(word)));
        d.leftSize = static_cast<uint8_t>(CellSize(T2(word)));
        const uint32_t next = Dispatch(following);
        if (following && (next == kBranchTrueOp || next == kBranchFalseOp)) {
            d.step = VMStep::CompareBranch;
            d.target = d.next + Branch23(following);
            d.skip = followingEnd;
            d.onTrue = next == kBranchTrueOp;
        }
    }
    return d;
}

// The step after a decoded push (a folded pair ends past its second instruction).
int32_t After(const VMDecoded& d) { return d.step == VMStep::PushReal ? d.skip : d.next; }

// A push a group can read in place: its operand and the type of the cell it pushes.
bool AsOperand(const VMDecoded& d, VMOperand* operand, uint32_t* type) {
    const auto id = static_cast<int32_t>(d.constant);
    *type = kVariable;
    switch (d.step) {
        case VMStep::PushLocal: *operand = {VMOperandFrom::Local, id - VARIABLE_SLOT_BASE, 0}; return true;
        case VMStep::PushArgument:
            if (id < 0 || id >= 0x100) return false;
            *operand = {VMOperandFrom::Argument, id, 0};
            return true;
        case VMStep::PushReal: {
            double real;
            std::memcpy(&real, &d.constant, 8);
            *operand = {VMOperandFrom::Constant, 0, real};
            return true;
        }
        case VMStep::PushPlain8: {
            // A double, or an int64 as the typed rules take it beside a real.
            double real;
            if (T1(d.word) == kDouble) {
                std::memcpy(&real, &d.constant, 8);
            } else if (T1(d.word) == kInt64) {
                int64_t whole;
                std::memcpy(&whole, &d.constant, 8);
                real = static_cast<double>(whole);
            } else {
                return false;
            }
            *type = T1(d.word);
            *operand = {VMOperandFrom::Constant, 0, real};
            return true;
        }
        case VMStep::PushPlain4: {
            // An int32 push (push.i, push.i.e, push.e): not a float's or a bool's cell.
            const uint32_t op = Dispatch(d.word);
            if (op != kPushImmediateOp && !(op == kPushOp && (T1(d.word) == kInt32 || T1(d.word) == kImmediate)))
                return false;
            int32_t whole;
            std::memcpy(&whole, &d.constant, 4);
            *type = kInt32;
            *operand = {VMOperandFrom::Constant, 0, static_cast<double>(whole)};
            return true;
        }
        default: return false;
    }
}

// A comparison group's constant is finite: infinities of one sign on both sides, which compare
// equal, can then meet only where neither operand is a constant.
bool IsFiniteOperand(const VMOperand& operand) {
    return operand.from != VMOperandFrom::Constant || std::isfinite(operand.real);
}

// Makes the step at `at` a group when it is the first of two operand pushes followed by + - * /
// (and a pop into a local) or by a comparison and its branch, with cells of the sizes those take.
void FormGroup(std::vector<VMDecoded>& steps, size_t at) {
    VMDecoded& first = steps[at];
    VMGroup group;
    uint32_t leftType = 0, rightType = 0;
    if (!AsOperand(first, &group.left, &leftType)) return;
    const auto stepAt = [&](int32_t index) -> const VMDecoded* {
        return index > 0 && static_cast<size_t>(index) < steps.size() ? &steps[static_cast<size_t>(index)] : nullptr;
    };
    const VMDecoded* second = stepAt(After(first));
    if (!second || !AsOperand(*second, &group.right, &rightType)) return;
    const VMDecoded* taker = stepAt(After(*second));
    if (!taker) return;
    group.plain = first.step;
    VMStep kind;
    int operation = 0;
    const bool typesTaken = taker->leftType == leftType && taker->rightType == rightType;
    if ((taker->step == VMStep::RealArithmetic || taker->step == VMStep::TypedArithmetic) && typesTaken) {
        group.how = taker->how;
        const VMDecoded* store = stepAt(taker->next);
        const auto id = store ? static_cast<int32_t>(store->constant) : 0;
        if (store && store->step == VMStep::PopLocal) {
            kind = VMStep::BinaryToLocal;
            group.local = id - VARIABLE_SLOT_BASE;
            group.after = store->next;
        } else {
            kind = VMStep::BinaryPush;
            group.after = taker->next;
        }
        operation = group.how;
    } else if (taker->step == VMStep::CompareBranch && typesTaken && IsFiniteOperand(group.left) &&
               IsFiniteOperand(group.right)) {
        kind = VMStep::CompareGroupBranch;
        group.how = taker->how;
        group.onTrue = taker->onTrue;
        group.target = taker->target;
        group.after = taker->skip;
        group.branchAt = taker->next;
        const RelationTest test = RelationTestOf(group.how);
        group.flip = test.flip;
        group.keep = test.keep;
        operation = test.atMost ? kTestAtMost : kTestAbove;
    } else {
        return;
    }
    if (kind == VMStep::BinaryToLocal && group.left.from == VMOperandFrom::Local && group.left.index == group.local)
        first.step = VMRightStep(VMStep::BinaryUpdate, group.right.from, operation);
    else
        first.step = VMGroupStep(kind, group.left.from, group.right.from, operation);
    first.group = group;
}

bool IsCompareGroup(VMStep step) { return step >= VMStep::CompareGroupBranch && step < VMStep::LoopBranch; }

// Makes a backward b a LoopBranch when it goes to a comparison group of a local whose branch leaves
// the loop forward: the loop's test then runs with the jump back to it.
void FuseLoopBranch(std::vector<VMDecoded>& steps, size_t at) {
    VMDecoded& jump = steps[at];
    if (jump.step != VMStep::Branch || jump.target < 0 || static_cast<size_t>(jump.target) > at) return;
    const VMDecoded& test = steps[static_cast<size_t>(jump.target)];
    if (!IsCompareGroup(test.step) || test.group.left.from != VMOperandFrom::Local ||
        test.group.target <= test.group.branchAt)
        return;
    const int form = (static_cast<int>(test.step) - static_cast<int>(VMStep::CompareGroupBranch)) / 9;
    jump.group = test.group;
    jump.step = VMRightStep(VMStep::LoopBranch, test.group.right.from, form);
}

}  // namespace

void VM_Decode(const VMBuffer* buffer, VMProof* proof) {
    proof->epoch = g_VMCodeEpoch;
    proof->decoded.clear();
    proof->threaded = false;
    if (!buffer || !buffer->data || proof->depth.empty() || buffer->size % 4 != 0) return;
    const int32_t size = buffer->size;
    int32_t deepest = 0;
    for (int32_t depth : proof->depth) deepest = std::max(deepest, depth);
    deepest += 16;  // the largest cell a decoded step pushes
    if (deepest > kDeepestDecoded) return;
    proof->deepest = deepest;
    proof->decoded.assign(proof->depth.size(), VMDecoded{});
    for (int32_t at = 0; at < size; at += 4) {
        if (!IsProven(*proof, at, size)) continue;
        const uint32_t word = Load<uint32_t>(buffer->data + at);
        if (word >= 0xFF000000u || !g_VMGeneral[Dispatch(word)]) continue;  // break words stay general
        // The proof holds only for instructions whose bytes lie inside the code.
        if (at + Length(word) > size) continue;
        const int32_t nextAt = at + Length(word);
        uint32_t following = 0;
        if (nextAt + 4 <= size && nextAt % 4 == 0 && proof->depth[static_cast<size_t>(nextAt / 4)] >= 0) {
            following = Load<uint32_t>(buffer->data + nextAt);
            if (following >= 0xFF000000u || nextAt + Length(following) > size) following = 0;
            // A conversion of a string cell is checked where a jump may reach it; after push.s it
            // finds the string that push made, so the pair folds even so.
            const bool stringPair = Dispatch(word) == kPushOp && T1(word) == kString && IsStringToValue(following);
            if (!IsProven(*proof, nextAt, size) && !stringPair) following = 0;
        }
        proof->decoded[static_cast<size_t>(at / 4)] = DecodeOne(buffer->data, at, word, following);
    }
    // A script call's target is the unit's entry, where a call of this unit (a recursion) goes on;
    // without one there, its handler makes every call.
    const bool entryInside = proof->entry >= 0 && proof->entry <= size && proof->entry % 4 == 0;
    for (VMDecoded& d : proof->decoded) {
        if (d.step != VMStep::CallScript) continue;
        if (entryInside)
            d.target = proof->entry / 4;
        else
            d.step = VMStep::Transfer;
    }
    // Groups, once every step they span is decoded. A branch into the middle of a group finds that
    // instruction's own step there.
    for (size_t at = 0; at < proof->decoded.size(); ++at) FormGroup(proof->decoded, at);
    // The run loop goes to a step's successors without a bounds check: every one lies in the code
    // or at its end, whose step leaves the loop.
    const auto inside = [&](int32_t index) { return index >= 0 && static_cast<size_t>(index) < proof->decoded.size(); };
    for (VMDecoded& d : proof->decoded) {
        if (!inside(d.next) || !inside(d.target) || !inside(d.skip) || !inside(d.group.after) ||
            !inside(d.group.target) || !inside(d.group.branchAt))
            d = VMDecoded{};
    }
    for (size_t at = 0; at < proof->decoded.size(); ++at) FuseLoopBranch(proof->decoded, at);
    const auto at = [&](int32_t index) { return proof->decoded.data() + index; };
    for (VMDecoded& d : proof->decoded) {
        const auto index = static_cast<int32_t>(&d - proof->decoded.data());
        d.at = index;
        d.nextStep = at(d.next);
        d.targetStep = at(d.target);
        d.skipStep = at(d.skip);
        // The branch instruction of a folded comparison is the second of the pair.
        const int32_t branchAt = d.step == VMStep::CompareBranch ? d.next : index;
        if (d.step == VMStep::Branch || d.step == VMStep::BranchIf || d.step == VMStep::CompareBranch)
            d.countedStep = d.target <= branchAt ? d.targetStep : nullptr;
        VMGroup& group = d.group;
        group.afterStep = at(group.after);
        group.targetStep = at(group.target);
        if (d.step < VMStep::CompareGroupBranch) continue;  // comparison groups and loop branches
        group.holdsStep = group.onTrue ? group.targetStep : group.afterStep;
        group.failsStep = group.onTrue ? group.afterStep : group.targetStep;
        group.countedStep = group.target <= group.branchAt ? group.targetStep : nullptr;
    }
    proof->localReach = 0;
    const auto reaches = [&](int32_t slot) { proof->localReach = std::max(proof->localReach, slot + 1); };
    for (const VMDecoded& d : proof->decoded) {
        if (d.step == VMStep::PushLocal || d.step == VMStep::PopLocal || d.step == VMStep::PopLocalCell ||
            d.step == VMStep::PushLocalIndexed || d.step == VMStep::PopLocalIndexed)
            reaches(static_cast<int32_t>(d.constant) - VARIABLE_SLOT_BASE);
        if (d.step < VMStep::BinaryToLocal) continue;
        if (d.group.left.from == VMOperandFrom::Local) reaches(d.group.left.index);
        if (d.group.right.from == VMOperandFrom::Local) reaches(d.group.right.index);
        if (d.step < VMStep::BinaryPush) reaches(d.group.local);
    }
}

bool VM_DecodedClaims(const VMProof* proof, int32_t pc) {
    if (!proof || pc < 0 || pc % 4 != 0 || static_cast<size_t>(pc / 4) >= proof->decoded.size()) return false;
    const VMStep step = proof->decoded[static_cast<size_t>(pc / 4)].step;
    return step != VMStep::General && step != VMStep::Handler && step != VMStep::Transfer && step != VMStep::WithBlock;
}

namespace {

// Read in place of a locals object's index where the object indexes too few slots, or where the
// call has none yet: every cell not found there is looked up by VM_LocalSlot.
ScriptValue* const kNoIndexedLocals[kLocalsDecoded] = {};

// What the decoded loop keeps of the frame in registers: its stack, and where the running call's
// locals and arguments lie. Reloaded after anything that may move the stack block, make the
// call's locals object or switch calls.
struct FrameView {
    uint8_t* top;
    uint8_t* kinds;
    // The locals object's cells by slot, as far as it indexed them: it covers every slot the unit's
    // decoded steps name (VMProof::localReach), so a slot needs no bounds check.
    ScriptValue* const* localCells;
    int32_t localReach;
    ScriptValue* arguments;
    uint32_t argumentCount;

    FrameView(VMCallFrame* frame, int32_t reach) : FrameView(frame, reach, nullptr) {
        int32_t count = 0;
        arguments = VM_OwnArguments(&count);
        argumentCount = static_cast<uint32_t>(count);
    }
    // After a script call or return the decoded loop made: the frame's arguments are the current
    // ones then.
    FrameView(VMCallFrame* frame, int32_t reach, ScriptValue* ownArguments, int32_t count)
        : FrameView(frame, reach, ownArguments) {
        argumentCount = ownArguments ? Bounded(count) : 0;
    }

    // A call of the running unit made in place: its arguments, and no locals object yet.
    void Called(ScriptValue* ownArguments, uint16_t count) {
        arguments = ownArguments;
        argumentCount = std::min<uint32_t>(count, 0x100);
        localCells = kNoIndexedLocals;
    }
    // The return to a caller running the same unit, in place (the stack block stays): its locals
    // and arguments again.
    void Returned(const VLObjectBase* callerLocals, ScriptValue* callerArguments, int32_t count) {
        SetLocals(callerLocals);
        arguments = callerArguments;
        argumentCount = callerArguments ? Bounded(count) : 0;
    }

private:
    // An argument count as the view reads it: 0 to 256 (a count in range costs one comparison).
    static uint32_t Bounded(int32_t count) {
        if (__builtin_expect(static_cast<uint32_t>(count) <= 0x100u, 1)) return static_cast<uint32_t>(count);
        return count < 0 ? 0 : 0x100;
    }
    FrameView(VMCallFrame* frame, int32_t reach, ScriptValue* ownArguments)
        : top(frame->stackBlock + frame->stackSize),
          kinds(frame->cellKinds.data()),
          localReach(reach),
          arguments(ownArguments) {
        SetLocals(frame->locals);
    }
    void SetLocals(const VLObjectBase* locals) {
        const bool covers = locals && locals->cellIndex && locals->cellIndexSize >= localReach;
        localCells = covers ? locals->cellIndex : kNoIndexedLocals;
    }

public:
    // The record of the lowest slot of the cell at `at`; the cell's higher slots precede it.
    uint8_t* Records(const uint8_t* at) const { return kinds + static_cast<size_t>(top - at) / 4; }
    void MarkValue(const uint8_t* at) const { std::memcpy(Records(at) - 3, kValueRecords, 4); }
    void MarkPlain4(const uint8_t* at) const { *Records(at) = kSlotPlain; }
    void MarkPlain8(const uint8_t* at) const { std::memset(Records(at) - 1, kSlotPlain, 2); }
    bool IsValue(const uint8_t* at) const { return std::memcmp(Records(at) - 3, kValueRecords, 4) == 0; }
    // A real in a double cell or in a value cell that holds one.
    bool Real(const uint8_t* at, uint32_t size, double* out) const {
        if (size == 8) {
            *out = Load<double>(at);
            return true;
        }
        if (!IsValue(at)) return false;
        ScriptValue value;
        std::memcpy(static_cast<void*>(&value), at, sizeof value);
        *out = value.real;
        return value.Kind() == VALUE_REAL;
    }
    // A number cell of the given type as a real: a double, an integer, or a value holding a real.
    bool CellReal(const uint8_t* at, uint32_t type, double* out) const {
        switch (type) {
            case kDouble: *out = Load<double>(at); return true;
            case kInt32: *out = Load<int32_t>(at); return true;
            case kInt64: *out = static_cast<double>(Load<int64_t>(at)); return true;
            case kVariable: return Real(at, 16, out);
            default: return false;
        }
    }
    // The running call's local at `slot` (one a decoded step names) when its locals object has the
    // cell indexed.
    ScriptValue* IndexedLocal(uint32_t slot) const { return localCells[slot]; }
};

// The running call's own local at `slot`, as VM_LocalSlot finds it.
inline __attribute__((always_inline)) ScriptValue* OwnLocal(VMCallFrame* frame, const FrameView& view, int32_t slot) {
    if (ScriptValue* cell = view.IndexedLocal(static_cast<uint32_t>(slot))) return cell;
    return VM_LocalSlot(frame, slot + VARIABLE_SLOT_BASE);
}
// The same for a store: the call's first store makes its locals object, so the view is reloaded.
inline __attribute__((always_inline)) ScriptValue* OwnLocalToWrite(VMCallFrame* frame, FrameView& view, int32_t slot) {
    if (ScriptValue* cell = view.IndexedLocal(static_cast<uint32_t>(slot))) return cell;
    ScriptValue* cell = VM_LocalSlotToWrite(frame, slot + VARIABLE_SLOT_BASE);
    view = FrameView(frame, view.localReach);
    return cell;
}

// A group's operand when it holds a real; the form of the group says where it comes from.
template <VMOperandFrom from>
inline __attribute__((always_inline)) bool OperandReal(VMCallFrame* frame, const FrameView& view,
                                                       const VMOperand& operand, double* out) {
    if constexpr (from == VMOperandFrom::Constant) {
        *out = operand.real;
        return true;
    } else if constexpr (from == VMOperandFrom::Argument) {
        // Tested by its index alone: a cell inside the count is never null.
        const auto index = static_cast<uint32_t>(operand.index);
        if (index >= view.argumentCount || view.arguments[index].Kind() != VALUE_REAL) return false;
        *out = view.arguments[index].real;
        return true;
    } else {
        const ScriptValue* cell = OwnLocal(frame, view, operand.index);
        if (!cell || cell->Kind() != VALUE_REAL) return false;
        *out = cell->real;
        return true;
    }
}

// A local may take a real in place when it holds a real or nothing yet (no references to release).
inline bool TakesRealInPlace(uint32_t held) {
    if (__builtin_expect(held == VALUE_REAL, 1)) return true;  // a loop's locals: one test
    return held == VALUE_UNDEFINED || held == VALUE_UNSET;
}

// A comparison group's comparison of two reals, by its test (VMRelationTest) and its folding.
template <int test, VMOperandFrom leftFrom, VMOperandFrom rightFrom>
inline __attribute__((always_inline)) bool Holds(const VMGroup& group, double left, double right) {
    constexpr bool withConstant = leftFrom == VMOperandFrom::Constant || rightFrom == VMOperandFrom::Constant;
    const double difference = withConstant ? left - right : RealDifference(left, right);
    const double folded = FoldDifference(difference, group.flip, group.keep);
    if constexpr (test == kTestAtMost)
        return folded <= g_MathEpsilon;
    else
        return folded > g_MathEpsilon;
}

// A real value written into a cell as two words, its real and then its flags (none) and kind,
// rather than built on the native stack and copied.
inline __attribute__((always_inline)) void StoreRealValue(uint8_t* at, double real) {
    static_assert(offsetof(ScriptValue, real) == 0 && offsetof(ScriptValue, flags) == 8 &&
                  offsetof(ScriptValue, kind) == 12 && sizeof(ScriptValue) == 16);
    const uint32_t flagsAndKind[2] = {0, VALUE_REAL};
    std::memcpy(at, &real, 8);
    std::memcpy(at + 8, flagsAndKind, 8);
}

uint8_t* PushRealValue(uint8_t* sp, double real, const FrameView& view) {
    sp -= sizeof(ScriptValue);
    StoreRealValue(sp, real);
    view.MarkValue(sp);
    return sp;
}

}  // namespace

uint8_t* VM_RunDecoded(VMCallFrame* frame, uint8_t* sp) {
enter:
    auto* proof = const_cast<VMProof*>(frame->proof);
    if (proof->epoch != g_VMCodeEpoch) VM_Decode(frame->code ? frame->code->vmBuffer : nullptr, proof);
    const int32_t end = frame->codeLength;
    if (proof->decoded.size() != static_cast<size_t>(end / 4) + 1 || frame->pc < 0 || frame->pc >= end ||
        frame->pc % 4 != 0 || end % 4 != 0 || frame->cellKinds.size() < static_cast<size_t>(frame->stackSize / 4 + 1))
        return sp;
    // Room and records for the deepest point of the unit, once: no step below checks either.
    if (frame->base - proof->deepest - frame->stackBlock < kVMLowWater)
        sp = VM_EnsureStackFor(sp, frame, proof->deepest);
    FrameView view(frame, proof->localReach);
    const size_t deepestRecord = static_cast<size_t>(view.top - (frame->base - proof->deepest)) / 4 + 1;
    if (deepestRecord > frame->cellKindsUsed) frame->cellKindsUsed = deepestRecord;

    const VMDecoded* const steps = proof->decoded.data();
    const VMDecoded* step = steps + frame->pc / 4;
    const uint32_t epoch = g_VMCodeEpoch;
    const uint8_t* const bytecode = frame->bytecode;
    // After a call out (a handler, the message pump): false when the loop must leave to the
    // general step, which then finds the frame as the call left it (a handler that moved the
    // program counter set the threaded cursor with it).
    auto unchanged = [&](int32_t expectedPc) {
        const bool samePlace = frame->bytecode == bytecode && frame->pc == expectedPc;
        if (frame->proof == proof && samePlace && !frame->aborted && !g_VMUnwind.unwinding && g_VMCodeEpoch == epoch) {
            view = FrameView(frame, proof->localReach);
            return true;
        }
        if (samePlace) frame->handlerCursor = expectedPc < end ? frame->wordIndex[expectedPc / 4] : 0;
        return false;
    };
    // The step's instruction by its own handler, the frame's counters set as the handler expects
    // them; gives the index of the step after it.
    auto runHandler = [&]() {
        const int32_t pc = static_cast<int32_t>(step - steps) * 4, next = step->next;
        const uint32_t word = step->word;
        frame->lastPc = pc;
        frame->pc = next * 4;
        sp = g_VMGeneral[(word >> 24) & 0x1F](word, sp, bytecode + pc + 4, frame);
        return next;
    };
    // A local or an argument that holds a real, pushed as its bytes; false for anything else, which
    // the instruction's handler reads.
    auto pushReal = [&](const ScriptValue* slot) {
        if (slot->Kind() != VALUE_REAL) return false;
        sp -= sizeof(ScriptValue);
        std::memcpy(static_cast<void*>(sp), slot, sizeof(ScriptValue));
        view.MarkValue(sp);
        return true;
    };
    // A local that holds a string, pushed as a copy that takes a reference of the record.
    auto pushString = [&](const ScriptValue* slot) {
        if (slot->Kind() != VALUE_STRING) return false;
        sp -= sizeof(ScriptValue);
        std::memcpy(static_cast<void*>(sp), slot, sizeof(ScriptValue));
        VM_ShareString(slot->str);
        view.MarkValue(sp);
        return true;
    };
    auto countBranch = [&](const VMDecoded* from, const VMDecoded* to) {
        if (__builtin_expect(--g_jumpsBackUntilPump != 0, 1)) return true;
        g_jumpsBackUntilPump = kJumpsBackBetweenPumps;
        frame->lastPc = static_cast<int32_t>(from - steps) * 4;
        frame->pc = static_cast<int32_t>(to - steps) * 4;
        VM_PumpMessages();
        return unchanged(frame->pc);
    };

    // Threaded: each step ends with its own jump to the next one's code.
    static const void* const kCode[] = {
        &&general,
        &&handler,
        &&pushPlain4,
        &&pushPlain8,
        &&pushReal,
        &&intToReal,
        &&pushLocal,
        &&pushArgument,
        &&popLocal,
        &&handler,  // RealArithmetic: its step takes the form for its operation (kArithmetic below)
        &&compareReals,
        &&compareBranch,
        &&branch,
        &&branchIf,
        &&transfer,
        &&callScript,
        &&returnValue,
        &&typedArithmetic,
        &&popLocalCell,
        &&pushSelf,
        &&pushGlobal,
        &&popSelf,
        &&popGlobal,
        &&valueToInt,
        &&intBinary,
        &&pushString,
        &&pushLocalIndexed,
        &&popLocalIndexed,
        &&pushBuiltin,
        &&pushSelfBuiltin,
        &&doubleToReal,
        &&callBuiltin,
        &&withBlock,
        &&nextInstance,
    // The groups' forms in VMGroupStep's order: constant, local, argument on the left, each with
    // the three on the right; the arithmetic kinds' nine for + - * / in turn.
#define VM_FORM_LABELS(PREFIX)                                                                                      \
    &&PREFIX##CC, &&PREFIX##CL, &&PREFIX##CA, &&PREFIX##LC, &&PREFIX##LL, &&PREFIX##LA, &&PREFIX##AC, &&PREFIX##AL, \
        &&PREFIX##AA
        VM_FORM_LABELS(binaryToLocalAdd),
        VM_FORM_LABELS(binaryToLocalSub),
        VM_FORM_LABELS(binaryToLocalMul),
        VM_FORM_LABELS(binaryToLocalDiv),
        VM_FORM_LABELS(binaryPushAdd),
        VM_FORM_LABELS(binaryPushSub),
        VM_FORM_LABELS(binaryPushMul),
        VM_FORM_LABELS(binaryPushDiv),
    // The forms by the right operand's source alone: constant, local, argument.
#define VM_RIGHT_LABELS(PREFIX) &&PREFIX##C, &&PREFIX##L, &&PREFIX##A
        VM_RIGHT_LABELS(binaryUpdateAdd),
        VM_RIGHT_LABELS(binaryUpdateSub),
        VM_RIGHT_LABELS(binaryUpdateMul),
        VM_RIGHT_LABELS(binaryUpdateDiv),
        VM_FORM_LABELS(compareGroupBranchAbove),
        VM_FORM_LABELS(compareGroupBranchAtMost),
        VM_RIGHT_LABELS(loopBranchAbove),
        VM_RIGHT_LABELS(loopBranchAtMost),
#undef VM_RIGHT_LABELS
#undef VM_FORM_LABELS
    };
    static_assert(sizeof kCode / sizeof kCode[0] == static_cast<size_t>(VMStep::Count));
    static const void* const kArithmetic[] = {&&realArithmeticAdd, &&realArithmeticSub, &&realArithmeticMul,
                                              &&realArithmeticDiv};
    if (!proof->threaded) {
        for (VMDecoded& d : proof->decoded)
            d.code = d.step == VMStep::RealArithmetic ? kArithmetic[d.how & 3] : kCode[static_cast<size_t>(d.step)];
        proof->threaded = true;
    }
    // The step at the code's end is a general one, which leaves.
#define VM_NEXT(to)        \
    do {                   \
        step = (to);       \
        goto * step->code; \
    } while (0)

    goto * step->code;

pushPlain4:
    sp -= 4;
    std::memcpy(sp, &step->constant, 4);
    view.MarkPlain4(sp);
    VM_NEXT(step->nextStep);
pushPlain8:
    sp -= 8;
    std::memcpy(sp, &step->constant, 8);
    view.MarkPlain8(sp);
    VM_NEXT(step->nextStep);
pushReal : {
    double real;
    std::memcpy(&real, &step->constant, 8);
    sp = PushRealValue(sp, real, view);
    VM_NEXT(step->skipStep);
}
intToReal : {
    const int32_t value = Load<int32_t>(sp);
    sp = PushRealValue(sp + 4, value, view);
    VM_NEXT(step->nextStep);
}
doubleToReal : {
    const double value = Load<double>(sp);
    sp = PushRealValue(sp + 8, value, view);
    VM_NEXT(step->nextStep);
}
pushLocal : {
    const ScriptValue* slot = OwnLocal(frame, view, static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE);
    if (!slot) goto handler;
    if (pushReal(slot)) VM_NEXT(step->nextStep);
    if (!pushString(slot)) goto handler;
    VM_NEXT(step->nextStep);
}
// A group's two operands when both hold reals; otherwise its first push runs as its own step.
#define VM_GROUP_OPERANDS(LEFT, RIGHT)                                        \
    const VMGroup& group = step->group;                                       \
    double left, right;                                                       \
    if (!OperandReal<VMOperandFrom::LEFT>(frame, view, group.left, &left) ||  \
        !OperandReal<VMOperandFrom::RIGHT>(frame, view, group.right, &right)) \
        goto* kCode[static_cast<size_t>(group.plain)];
#define VM_ARITHMETIC_FORMS(OPERATION, FORM, LEFT, RIGHT)                                            \
    binaryToLocal##OPERATION##FORM : {                                                               \
        VM_GROUP_OPERANDS(LEFT, RIGHT)                                                               \
        ScriptValue* slot = OwnLocalToWrite(frame, view, group.local);                               \
        if (!slot || !TakesRealInPlace(slot->Kind())) goto* kCode[static_cast<size_t>(group.plain)]; \
        slot->real = RealArithmetic(RealOp::OPERATION, left, right);                                 \
        slot->flags = 0;                                                                             \
        slot->kind = VALUE_REAL;                                                                     \
        VM_NEXT(group.afterStep);                                                                    \
    }                                                                                                \
    binaryPush##OPERATION##FORM : {                                                                  \
        VM_GROUP_OPERANDS(LEFT, RIGHT)                                                               \
        sp = PushRealValue(sp, RealArithmetic(RealOp::OPERATION, left, right), view);                \
        VM_NEXT(group.afterStep);                                                                    \
    }
#define VM_COMPARE_FORM(TEST, FORM, LEFT, RIGHT)                                                                \
    compareGroupBranch##TEST##FORM : {                                                                          \
        VM_GROUP_OPERANDS(LEFT, RIGHT)                                                                          \
        const VMDecoded* to = Holds<kTest##TEST, VMOperandFrom::LEFT, VMOperandFrom::RIGHT>(group, left, right) \
                                  ? group.holdsStep                                                             \
                                  : group.failsStep;                                                            \
        if (to == group.countedStep && !countBranch(steps + group.branchAt, to)) return sp;                     \
        VM_NEXT(to);                                                                                            \
    }
#define VM_GROUP_FORMS(FORM, LEFT, RIGHT)       \
    VM_ARITHMETIC_FORMS(Add, FORM, LEFT, RIGHT) \
    VM_ARITHMETIC_FORMS(Sub, FORM, LEFT, RIGHT) \
    VM_ARITHMETIC_FORMS(Mul, FORM, LEFT, RIGHT) \
    VM_ARITHMETIC_FORMS(Div, FORM, LEFT, RIGHT) \
    VM_COMPARE_FORM(Above, FORM, LEFT, RIGHT)   \
    VM_COMPARE_FORM(AtMost, FORM, LEFT, RIGHT)
    VM_GROUP_FORMS(CC, Constant, Constant)
    VM_GROUP_FORMS(CL, Constant, Local)
    VM_GROUP_FORMS(CA, Constant, Argument)
    VM_GROUP_FORMS(LC, Local, Constant)
    VM_GROUP_FORMS(LL, Local, Local)
    VM_GROUP_FORMS(LA, Local, Argument)
    VM_GROUP_FORMS(AC, Argument, Constant)
    VM_GROUP_FORMS(AL, Argument, Local)
    VM_GROUP_FORMS(AA, Argument, Argument)
    // A local that takes the result of an operation on itself: read and written through one cell.
#define VM_UPDATE_FORM(OPERATION, FORM, RIGHT)                                    \
    binaryUpdate##OPERATION##FORM : {                                             \
        const VMGroup& group = step->group;                                       \
        ScriptValue* slot = OwnLocal(frame, view, group.left.index);              \
        double right;                                                             \
        if (!slot || slot->Kind() != VALUE_REAL ||                                \
            !OperandReal<VMOperandFrom::RIGHT>(frame, view, group.right, &right)) \
            goto* kCode[static_cast<size_t>(group.plain)];                        \
        slot->real = RealArithmetic(RealOp::OPERATION, slot->real, right);        \
        slot->flags = 0;                                                          \
        slot->kind = VALUE_REAL;                                                  \
        VM_NEXT(group.afterStep);                                                 \
    }
    // A loop's closing jump and its test: where the test's operands hold no reals, its group runs as
    // its own step after the jump.
#define VM_LOOP_FORM(TEST, FORM, RIGHT)                                                                          \
    loopBranch##TEST##FORM : {                                                                                   \
        if (!countBranch(step, step->targetStep)) return sp;                                                     \
        const VMGroup& group = step->group;                                                                      \
        double left, right;                                                                                      \
        if (!OperandReal<VMOperandFrom::Local>(frame, view, group.left, &left) ||                                \
            !OperandReal<VMOperandFrom::RIGHT>(frame, view, group.right, &right))                                \
            VM_NEXT(step->targetStep);                                                                           \
        const VMDecoded* to = Holds<kTest##TEST, VMOperandFrom::Local, VMOperandFrom::RIGHT>(group, left, right) \
                                  ? group.holdsStep                                                              \
                                  : group.failsStep;                                                             \
        VM_NEXT(to);                                                                                             \
    }
#define VM_RIGHT_FORMS(FORM, RIGHT)  \
    VM_UPDATE_FORM(Add, FORM, RIGHT) \
    VM_UPDATE_FORM(Sub, FORM, RIGHT) \
    VM_UPDATE_FORM(Mul, FORM, RIGHT) \
    VM_UPDATE_FORM(Div, FORM, RIGHT) \
    VM_LOOP_FORM(Above, FORM, RIGHT) \
    VM_LOOP_FORM(AtMost, FORM, RIGHT)
    VM_RIGHT_FORMS(C, Constant)
    VM_RIGHT_FORMS(L, Local)
    VM_RIGHT_FORMS(A, Argument)
#undef VM_RIGHT_FORMS
#undef VM_LOOP_FORM
#undef VM_UPDATE_FORM
#undef VM_GROUP_FORMS
#undef VM_COMPARE_FORM
#undef VM_ARITHMETIC_FORMS
#undef VM_GROUP_OPERANDS
pushArgument:
    if (step->constant >= view.argumentCount) goto handler;
    if (!pushReal(view.arguments + step->constant) && !pushString(view.arguments + step->constant)) goto handler;
    VM_NEXT(step->nextStep);
popLocal : {
    if (!view.IsValue(sp)) goto handler;
    ScriptValue value;
    std::memcpy(static_cast<void*>(&value), sp, sizeof value);
    const uint32_t kind = value.Kind();
    if (kind != VALUE_REAL && kind != VALUE_STRING) goto handler;
    ScriptValue* slot = OwnLocalToWrite(frame, view, static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE);
    if (!slot) goto handler;
    const uint32_t held = slot->Kind();
    if (!TakesRealInPlace(held) && held != VALUE_STRING) goto handler;
    // The cell's reference moves to the local; the string the local held is released after the
    // store, as the handler's copy releases it (releasing a string runs no code).
    RefString* const released = held == VALUE_STRING ? slot->str : nullptr;
    if (step->how) value.flags &= ~2u;
    std::memcpy(static_cast<void*>(slot), &value, sizeof value);
    sp += sizeof value;
    RefString_Release(released);
    VM_NEXT(step->nextStep);
}
// + - * / of two values, a form for each operation: both kinds in one test, and only the reals
// read (a copy of each whole value would go through the native stack).
#define VM_REAL_ARITHMETIC_FORM(OPERATION)                                                                  \
    realArithmetic##OPERATION : {                                                                           \
        if (!view.IsValue(sp) || !view.IsValue(sp + 16)) goto handler;                                      \
        static_assert(VALUE_REAL == 0);                                                                     \
        constexpr size_t kKindAt = offsetof(ScriptValue, kind), kRealAt = offsetof(ScriptValue, real);      \
        if (((Load<uint32_t>(sp + kKindAt) | Load<uint32_t>(sp + 16 + kKindAt)) & KIND_MASK) != VALUE_REAL) \
            goto realArithmeticOther##OPERATION;                                                            \
        const double result =                                                                               \
            RealArithmetic(RealOp::OPERATION, Load<double>(sp + 16 + kRealAt), Load<double>(sp + kRealAt)); \
        sp += 16;                                                                                           \
        StoreRealValue(sp, result); /* the left cell is a value already */                                  \
        VM_NEXT(step->nextStep);                                                                            \
    }
    VM_REAL_ARITHMETIC_FORM(Add)
    VM_REAL_ARITHMETIC_FORM(Sub)
    VM_REAL_ARITHMETIC_FORM(Mul)
    VM_REAL_ARITHMETIC_FORM(Div)
#undef VM_REAL_ARITHMETIC_FORM
realArithmeticOtherSub:
realArithmeticOtherMul:
realArithmeticOtherDiv:
    goto handler;
realArithmeticOtherAdd : {
    // Two strings joined: the new record replaces both, whose references the operands give back.
    constexpr size_t kKindAt = offsetof(ScriptValue, kind);
    if ((Load<uint32_t>(sp + kKindAt) & KIND_MASK) != VALUE_STRING ||
        (Load<uint32_t>(sp + 16 + kKindAt) & KIND_MASK) != VALUE_STRING)
        goto handler;
    RefString *right, *left;  // the values' records (Load<RefString*> reads string cells)
    std::memcpy(&right, sp + offsetof(ScriptValue, str), sizeof right);
    std::memcpy(&left, sp + 16 + offsetof(ScriptValue, str), sizeof left);
    RefString* const joined = VM_JoinStrings(left, right);
    VM_ReleaseString(right);
    VM_ReleaseString(left);
    sp += 16;
    const uint32_t flagsAndKind[2] = {0, VALUE_STRING};
    std::memcpy(sp, &joined, sizeof joined);
    std::memset(sp + sizeof joined, 0, 8 - sizeof joined);
    std::memcpy(sp + 8, flagsAndKind, 8);  // the left cell is a value already
    VM_NEXT(step->nextStep);
}
typedArithmetic : {
    double right, left;
    if (!view.CellReal(sp, step->rightType, &right) || !view.CellReal(sp + step->rightSize, step->leftType, &left))
        goto handler;
    const double result = RealArithmetic(static_cast<RealOp>(step->how), left, right);
    sp = PushRealValue(sp + step->rightSize + step->leftSize, result, view);
    VM_NEXT(step->nextStep);
}
popLocalCell : {
    double real = 0;
    view.CellReal(sp, step->rightType, &real);  // an integer or a double: always a number
    ScriptValue* slot = OwnLocalToWrite(frame, view, static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE);
    if (!slot || !TakesRealInPlace(slot->Kind())) goto handler;
    StoreRealValue(reinterpret_cast<uint8_t*>(slot), real);
    sp += CellSize(step->rightType);
    VM_NEXT(step->nextStep);
}
pushSelf : {
    VLObjectBase* const self = frame->self;
    const ScriptValue* slot =
        self && self->DeclaresSlots()
            ? self->FindCachedSlot(static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE, &step->slotCache)
            : nullptr;
    if (!slot || (!pushReal(slot) && !pushString(slot))) goto handler;
    VM_NEXT(step->nextStep);
}
pushGlobal : {
    VLObjectBase* const global = g_GlobalObject;
    const ScriptValue* slot =
        global && global->DeclaresSlots()
            ? global->FindCachedSlot(static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE, &step->slotCache)
            : nullptr;
    if (!slot || (!pushReal(slot) && !pushString(slot))) goto handler;
    VM_NEXT(step->nextStep);
}
popSelf:
popGlobal : {
    // A real (a value that holds one, or a number cell) into a variable that holds a real or
    // nothing yet; a global keeps its flags, as every store of one does.
    const bool global = step->step == VMStep::PopGlobal;
    ScriptValue value;
    if (step->rightType == kVariable) {
        if (!view.IsValue(sp)) goto handler;
        std::memcpy(static_cast<void*>(&value), sp, sizeof value);
        if (value.Kind() != VALUE_REAL && value.Kind() != VALUE_STRING) goto handler;
        if (step->how) value.flags &= ~2u;
    } else {
        double real = 0;
        view.CellReal(sp, step->rightType, &real);
        StoreRealValue(reinterpret_cast<uint8_t*>(&value), real);
    }
    VLObjectBase* const object = global ? g_GlobalObject : frame->self;
    ScriptValue* slot =
        object && object->DeclaresSlots()
            ? object->FindCachedSlot(static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE, &step->slotCache)
            : nullptr;
    if (!slot) goto handler;
    const uint32_t held = slot->Kind();
    // A string the variable held is released after the store, as the handler's copy releases it.
    RefString* const released = held == VALUE_STRING ? slot->str : nullptr;
    if (global) {
        // An unset global takes the flags of a new one: its handler writes those.
        if (held != VALUE_REAL && held != VALUE_UNDEFINED && held != VALUE_STRING) goto handler;
        slot->v64 = value.v64;
        slot->kind = value.Kind();
    } else {
        if (!TakesRealInPlace(held) && held != VALUE_STRING) goto handler;
        std::memcpy(static_cast<void*>(slot), &value, sizeof value);  // the cell's reference moves here
    }
    sp += CellSize(step->rightType);
    if (released) RefString_Release(released);
    VM_NEXT(step->nextStep);
}
valueToInt : {
    // As conv.v.i converts a real: truncated to an int32.
    if (!view.IsValue(sp) || (Load<uint32_t>(sp + offsetof(ScriptValue, kind)) & KIND_MASK) != VALUE_REAL) goto handler;
    const int32_t whole = Real_TruncToInt32(Load<double>(sp + offsetof(ScriptValue, real)));
    sp += sizeof(ScriptValue) - 4;
    std::memcpy(sp, &whole, 4);
    view.MarkPlain4(sp);
    VM_NEXT(step->nextStep);
}
intBinary : {
    // Two int32 cells give an int32, wrapping as the typed rules do.
    const uint32_t right = Load<uint32_t>(sp), left = Load<uint32_t>(sp + 4);
    uint32_t result = 0;
    switch (step->how) {
        case kAddOp: result = left + right; break;
        case kSubOp: result = left - right; break;
        case kMulOp: result = left * right; break;
        case kAndOp: result = left & right; break;
        case kOrOp: result = left | right; break;
        default: result = left ^ right; break;
    }
    sp += 4;
    std::memcpy(sp, &result, 4);
    view.MarkPlain4(sp);
    VM_NEXT(step->nextStep);
}
compareReals : {
    double right, left;
    if (!view.CellReal(sp, step->rightType, &right) || !view.CellReal(sp + step->rightSize, step->leftType, &left))
        goto handler;
    const int32_t flag = RealRelation(step->how, left, right) ? 1 : 0;
    sp += step->rightSize + step->leftSize - 4;
    std::memcpy(sp, &flag, 4);
    view.MarkPlain4(sp);
    VM_NEXT(step->nextStep);
}
compareBranch : {
    double right, left;
    if (!view.CellReal(sp, step->rightType, &right) || !view.CellReal(sp + step->rightSize, step->leftType, &left))
        goto handler;  // the comparison by its handler; the branch then runs as its own step
    const bool flag = RealRelation(step->how, left, right);
    sp += step->rightSize + step->leftSize;
    const VMDecoded* to = flag == (step->onTrue != 0) ? step->targetStep : step->skipStep;
    if (to == step->countedStep && !countBranch(step->nextStep, to)) return sp;
    VM_NEXT(to);
}
branch:
    if (step->countedStep && !countBranch(step, step->targetStep)) return sp;
    VM_NEXT(step->targetStep);
branchIf : {
    const int32_t flag = Load<int32_t>(sp);
    sp += 4;
    const VMDecoded* to = (flag != 0) == (step->onTrue != 0) ? step->targetStep : step->nextStep;
    if (to == step->countedStep && !countBranch(step, to)) return sp;
    VM_NEXT(to);
}
pushString : {
    // The table's record, shared by every push of the entry; an entry that names nothing is left
    // to the handlers, which report it.
    RefString* const record = VM_GameStringRecord(static_cast<int32_t>(step->constant));
    if (!record) goto handler;
    sp -= sizeof(ScriptValue);
    const uint32_t flagsAndKind[2] = {0, VALUE_STRING};
    std::memcpy(sp, &record, sizeof record);
    std::memset(sp + sizeof record, 0, 8 - sizeof record);
    std::memcpy(sp + 8, flagsAndKind, 8);
    view.MarkValue(sp);
    VM_NEXT(step->skipStep);
}
pushLocalIndexed : {
    // A real element of a local that holds an array, read in place as its handler reads it (the
    // array gets the local as its owner when it has none); anything else by the handler.
    const int32_t index = Load<int32_t>(sp);
    ScriptValue* slot = OwnLocal(frame, view, static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE);
    if (!slot || slot->Kind() != VALUE_ARRAY || !slot->arr) goto handler;
    const ScriptValue* item = ScriptValue_ArraySlotForRead(slot, index);
    if (!item || item->Kind() != VALUE_REAL) goto handler;
    if (!slot->arr->owner) slot->arr->owner = slot;
    sp += 4;
    sp -= sizeof(ScriptValue);
    std::memcpy(static_cast<void*>(sp), item, sizeof(ScriptValue));
    view.MarkValue(sp);
    VM_NEXT(step->nextStep);
}
popLocalIndexed : {
    // A real into an element of a local at an index in range or past the end (the row grows,
    // copied first when it is shared; a local that holds no array becomes one), as the handler
    // stores it.
    const int32_t index = Load<int32_t>(sp);
    if (!view.IsValue(sp + 4)) goto handler;
    ScriptValue value;
    std::memcpy(static_cast<void*>(&value), sp + 4, sizeof value);
    int32_t row = 0, column = 0;
    ArrayIndex_Split(index, &row, &column);
    if (value.Kind() != VALUE_REAL || row < 0 || column < 0) goto handler;
    ScriptValue* slot = OwnLocalToWrite(frame, view, static_cast<int32_t>(step->constant) - VARIABLE_SLOT_BASE);
    if (!slot) goto handler;
    ScriptValue* item = ScriptValue_ArraySlotForWrite(slot, index);
    if (!item) goto handler;
    g_ArrayIndexError.set = false;
    ScriptValue_Free(item);
    if (step->how) value.flags &= ~2u;
    std::memcpy(static_cast<void*>(item), &value, sizeof value);  // a real: no references
    sp += 4 + sizeof value;
    VM_NEXT(step->nextStep);
}
pushBuiltin:
pushSelfBuiltin : {
    // The getter called here, with the frame's counters set as for the handler; a read the
    // handler reports (an id past the table, a variable self lacks) is left to it.
    const int32_t next = step->next;
    frame->lastPc = step->at * 4;
    frame->pc = next * 4;
    ScriptValue value;
    const auto id = static_cast<int32_t>(step->constant);
    if (!(step->step == VMStep::PushBuiltin ? VM_ReadBuiltin(id, &value) : VM_ReadSelfVariable(frame, id, &value)))
        goto handler;
    sp -= sizeof(ScriptValue);
    std::memcpy(static_cast<void*>(sp), &value, sizeof value);
    view.MarkValue(sp);
    if (!unchanged(next * 4)) return sp;
    VM_NEXT(step->nextStep);
}
nextInstance : {
    // The frame on top, as the handler finds it (VM_WithAt): its next instance becomes self and the
    // block runs again. The frame's end, and a frame found elsewhere, are the handler's.
    if (frame->withFrames.empty()) goto withBlock;
    {
        const VMWithRecord& with = frame->withFrames.back();
        if (with.callDepth != frame->callDepth || view.top - with.topOffset != sp) goto withBlock;
        uintptr_t cells[2];  // the marker and the list's cursor or the instance still to visit
        std::memcpy(cells, sp, sizeof cells);
        if (with.instances) {
            auto** const cursor = reinterpret_cast<CInstance**>(cells[1]) - 1;
            CInstance* const next = *cursor;
            if (!next) goto withBlock;
            frame->self = next;
            std::memcpy(sp + sizeof(uintptr_t), &cursor, sizeof cursor);
        } else {
            if (!cells[1]) goto withBlock;
            frame->self = reinterpret_cast<CInstance*>(cells[1]);
            std::memset(sp + sizeof(uintptr_t), 0, sizeof(uintptr_t));
        }
    }
    VM_NEXT(step->targetStep);
}
withBlock : {
    // pushenv and popenv change self and other and may jump: the loop goes on wherever the handler
    // left the program counter, while the unit runs on as it did.
    runHandler();
    if (frame->aborted || g_VMUnwind.unwinding || frame->proof != proof || frame->bytecode != bytecode ||
        g_VMCodeEpoch != epoch) {
        if (frame->bytecode == bytecode && frame->pc >= 0 && frame->pc < end && frame->pc % 4 == 0)
            frame->handlerCursor = frame->wordIndex[frame->pc / 4];
        return sp;
    }
    VM_NEXT(steps + frame->pc / 4);
}
handler : {
    // The handler in place: for Handler steps, and for a short path whose operands are not what
    // it takes.
    if (step->step != VMStep::Handler) ++g_VMDecodedFallbacks;
    const int32_t next = runHandler();
    if (!unchanged(next * 4)) return sp;
    VM_NEXT(steps + next);
}
callScript : {
    frame->lastPc = step->at * 4;
    frame->pc = step->next * 4;
    const auto argc = static_cast<uint16_t>(step->constant >> 32);
    const auto scriptIndex = static_cast<int32_t>(step->constant & 0xFFFFFFFF);
    // A recursion first, the commonest call of proven code: the script's code is the unit this
    // loop runs (its buffer holds the bytes run here), entered where the running call entered it.
    const CScript* script = Script_At(scriptIndex);
    CCode* const running = frame->code;
    if (!script || script->code != running || !running || frame->proof != proof ||
        proof->entry != running->startOffset || !running->vmBuffer || running->vmBuffer->data != bytecode ||
        !ProvenCallHolds(argc, view.top, sp, frame)) {
        CCode* callee = ProvenCallee(scriptIndex, argc, view.top, sp, frame);
        if (!callee) goto transfer;
        sp = VM_CallScriptProven(callee, argc, sp, frame);
        goto switched;
    }
    // A recursion: the unit that runs already, entered where it was, so only the call's own fields
    // change. The threaded cursor is left: every way out of this loop sets it.
    sp -= sizeof(CallRecord);
    MarkRecordCellsPlain(view.kinds, view.top, sp);  // the records in use reach deeper: see below
    SaveCaller<true>(frame, view.top, sp, argc, 0, (running->codeFlags & 4) != 0);
    frame->pc = proof->entry;
    step = step->targetStep;  // the entry (VM_Decode)
    {
        // The record lies at sp, the new call's base; the unit's deepest point below it.
        const int64_t deepestBelow = proof->deepest;
        if (sp - deepestBelow - frame->stackBlock < kVMLowWater) {
            sp = VM_EnsureStackFor(sp, frame, deepestBelow);
            view = FrameView(frame, proof->localReach);
        }
        view.Called(ArgumentsAbove(sp), argc);
        const size_t deepest = static_cast<size_t>(view.top - (sp - deepestBelow)) / 4 + 1;
        if (deepest > frame->cellKindsUsed) frame->cellKindsUsed = deepest;
    }
    goto * step->code;
}
callBuiltin : {
    // The built-in's call as its handler makes it, without the handler table and the checks of a
    // transfer, its cells read and written through the view; a built-in that ran script code,
    // left an error or moved the stack is found by unchanged(), and the general step goes on from
    // there. A call whose cells are not what it takes is its handler's, which reports it.
    const int32_t next = step->next;
    const auto index = static_cast<int32_t>(step->constant & 0xFFFFFFFF);
    const auto argc = static_cast<int32_t>(step->constant >> 32);
    frame->lastPc = step->at * 4;
    frame->pc = next * 4;
    constexpr int32_t kArgumentsInPlace = 8;
    ScriptValue* arguments[kArgumentsInPlace];
    bool inPlace = argc <= kArgumentsInPlace && 16 * static_cast<int64_t>(argc) <= VM_StackHeld(frame, sp) &&
                   VM_BuiltinCallable(index);
    for (int32_t i = 0; inPlace && i < argc; ++i) {
        inPlace = view.IsValue(sp + 16 * i);
        arguments[i] = reinterpret_cast<ScriptValue*>(sp + 16 * i);
    }
    if (inPlace) {
        ScriptValue result;
        VM_CallBuiltinWith(index, argc, arguments, frame, &result);
        for (int32_t i = 0; i < argc; ++i) {
            // Each cell's references go; it is left an undefined value, as the handler leaves it.
            ScriptValue_Free(arguments[i]);
            const ScriptValue undefined;
            std::memcpy(static_cast<void*>(arguments[i]), &undefined, sizeof undefined);
        }
        // In signed bytes: with no argument the result goes one cell below sp.
        sp += 16 * static_cast<int64_t>(argc) - static_cast<int64_t>(sizeof(ScriptValue));
        std::memcpy(static_cast<void*>(sp), &result, sizeof result);
        view.MarkValue(sp);
    } else {
        sp = VM_CallBuiltin(index, argc, sp, frame);
    }
    if (!unchanged(next * 4)) return sp;
    VM_NEXT(step->nextStep);
}
returnValue : {
    frame->lastPc = step->at * 4;
    if (!ProvenReturnHolds(view.top, sp, frame)) goto transfer;  // which sets the program counter
    const CallRecord& record = *std::launder(reinterpret_cast<const CallRecord*>(frame->base));
    if (!record.code || record.code != frame->code || record.proof != proof ||
        record.code->vmBuffer->data != bytecode) {
        frame->pc = step->next * 4;
        sp = VM_ReturnValueProven(sp, frame);
        // Back in the unit that runs already: its decoded form holds unless what the return
        // released changed the code or left an error.
        if (frame->proof == proof && !frame->aborted && !g_VMUnwind.unwinding && g_VMCodeEpoch == epoch) goto reentered;
        goto switched;
    }
    // The return to a caller running this unit (a recursion's): the unit's fields stay, and the
    // stack is shallower than the call's, which made the room.
    // The value stays where it lies, below the record, until it is moved: what the return
    // releases runs in executions of its own, on blocks of their own.
    const uint8_t* const returned = sp;
    ++g_VMReturns;
    --frame->callDepth;
    const int32_t count = frame->argumentCount;
    uint8_t* arguments = frame->base + sizeof(CallRecord);
    // Only what the return releases may run script code: the try records, the call's locals and
    // an argument that holds a reference.
    bool ranCode = frame->tries || (frame->locals && !frame->localsOwnedByCaller && frame->functionsMade == 0);
    RestoreCaller(frame, view.top);
    frame->pc = record.pc;
    frame->proof = record.proof;
    ranCode |= ReleaseArguments(frame, view.top, arguments, count, true);
    ScriptValue* const callerArguments = RestoreCallerArguments<true>(frame, record);
    const int32_t callerCount = frame->argumentCount;
    // The record is read before the value moves: without arguments its place is the record's
    // last cell.
    VLObjectBase* const callerLocals = record.locals;
    const int32_t callerPc = record.pc;
    {
        // Where the finished call's arguments began: inside the block, above the record, which
        // lies inside it; only a top past the block's is left to the general push.
        uint8_t* const after = arguments + 16 * static_cast<int64_t>(count) + record.argumentShift;
        if (__builtin_expect(after <= view.top, 1)) {
            sp = after - sizeof(ScriptValue);
            std::memcpy(static_cast<void*>(sp), returned, sizeof(ScriptValue));
            view.MarkValue(sp);
        } else {
            ScriptValue value;
            std::memcpy(static_cast<void*>(&value), returned, sizeof value);
            sp = PushReturned(frame, view.top, after, value);
        }
    }
    if (ranCode && (frame->aborted || g_VMUnwind.unwinding || g_VMCodeEpoch != epoch)) {
        VM_EnterCode(frame, frame->code, frame->pc);  // the threaded cursor for the general step
        goto switched;
    }
    view.Returned(callerLocals, callerArguments, callerCount);
    VM_NEXT(steps + static_cast<uint32_t>(callerPc) / 4);
}
switched:
    // The unit switched to has its program counter and threaded cursor set.
    if (frame->aborted || g_VMUnwind.unwinding || frame->pc >= frame->codeLength || !frame->proof) return sp;
    if (frame->proof != proof || g_VMCodeEpoch != epoch || frame->pc < 0 || frame->pc % 4 != 0) goto enter;
reentered:
    // The same unit again (a recursion, or the return to a caller running it): its decoded form
    // holds, so only the room and records below the running call and the view are made anew.
    if (frame->base - proof->deepest - frame->stackBlock < kVMLowWater)
        sp = VM_EnsureStackFor(sp, frame, proof->deepest);
    view = FrameView(frame, proof->localReach, frame->arguments, frame->argumentCount);
    {
        const size_t deepest = static_cast<size_t>(view.top - (frame->base - proof->deepest)) / 4 + 1;
        if (deepest > frame->cellKindsUsed) frame->cellKindsUsed = deepest;
    }
    step = steps + frame->pc / 4;
    goto * step->code;
transfer : {
    // A call or a return: the unit that runs next is entered as this one was, when its proof holds.
    const int32_t depth = frame->callDepth;
    const int32_t next = runHandler();
    if (frame->aborted || g_VMUnwind.unwinding || frame->pc >= frame->codeLength || !frame->proof) {
        if (frame->bytecode == bytecode && frame->pc == next * 4)
            frame->handlerCursor = next * 4 < end ? frame->wordIndex[next] : 0;
        return sp;
    }
    if (frame->callDepth == depth && frame->bytecode == bytecode && frame->pc == next * 4 && frame->proof == proof &&
        g_VMCodeEpoch == epoch) {
        view = FrameView(frame, proof->localReach);  // a built-in's call: the same unit goes on
        VM_NEXT(steps + next);
    }
    goto enter;
}
#undef VM_NEXT
general : {
    const int32_t pc = static_cast<int32_t>(step - steps) * 4;
    frame->pc = pc;
    frame->handlerCursor = pc < end ? frame->wordIndex[pc / 4] : 0;
    return sp;
}
}
