#include "Files/Interpreter/VM_Verify.h"

#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_StackCheck.h"

using namespace vm;

namespace {

// Deeper than any script keeps on its stack between calls: a path that gets there is not proven.
constexpr int64_t kDeepest = 1 << 20;

// What one instruction does to the running call's stack.
struct Effect {
    bool provable = true;     // false: the unit runs with the check before every instruction
    bool checked = false;     // the instruction runs the check, and its effect is confirmed after it
    int64_t needed = 0;       // bytes it takes or reads
    int64_t delta = 0;        // bytes held after it minus bytes held before
    bool ends = false;        // ret, exit
    bool jumps = false;       // b: only the target follows
    bool branches = false;    // bt, bf: the target and the next instruction follow
    bool opensWith = false;   // pushenv: what follows runs inside its with frame
    bool closesWith = false;  // popenv: the frame on top ends; the normal form goes back into the block
};

Effect Unprovable() {
    Effect e;
    e.provable = false;
    return e;
}

// A checked instruction: `delta` is what it does on its common path; the run confirms it.
Effect Checked(int64_t delta) {
    Effect e;
    e.checked = true;
    e.delta = delta;
    return e;
}

Effect Takes(int64_t needed, int64_t pushed) {
    Effect e;
    e.needed = needed;
    e.delta = pushed - needed;
    return e;
}

bool IsCellType(uint32_t type) { return type <= kString; }
// Types whose plain conversions write the cell the type names on every path that reports nothing.
bool IsNumericOrValue(uint32_t type) { return type != kFloat && type != kString && IsCellType(type); }

// Bytes a reference whose instance is in the word takes; -1 when the instance lies on the stack.
int64_t FixedReferenceBytes(uint32_t word, uint32_t reference) {
    if (!(reference & (1u << 29))) return -1;
    const int64_t instance = ReferenceInstance(reference, Field16(word));
    const int64_t index = (reference & (1u << 31)) ? 0 : 4;
    return index + (instance == -9 ? 16 : instance == -10 ? 32 : 0);
}
// The same for a reference with its instance on the stack, on the common path (no value it goes
// through).
int64_t PlainReferenceBytes(uint32_t reference) {
    return ((reference & (1u << 31)) ? 0 : 4) + ((reference & (1u << 29)) ? 0 : 4);
}

Effect PushEffect(uint32_t word, const uint8_t* operand, bool hasOperand) {
    const uint32_t t1 = T1(word);
    if (VM_OperandSize(t1) > 0 && !hasOperand) return Unprovable();
    switch (t1) {
        case kDouble:
        case kInt64:
        case kString:
        case kDebugString: return Takes(0, 8);
        case kFloat:
        case kInt32:
        case kBool:
        case kImmediate: return Takes(0, 4);
        case kVariable: {
            const uint32_t reference = Load<uint32_t>(operand);
            const int64_t fixed = FixedReferenceBytes(word, reference);
            if (fixed >= 0) return Takes(fixed, 16);
            return Checked(16 - PlainReferenceBytes(reference));
        }
        default: return Takes(0, 0);
    }
}

Effect PopEffect(uint32_t word, const uint8_t* operand, bool hasOperand) {
    const uint32_t t1 = T1(word), t2 = T2(word);
    if (t1 == kImmediate) return Checked(4 * static_cast<int8_t>((word >> 8) & 0xFF));
    if (t1 != kInt32 && t1 != kVariable) return Unprovable();
    const uint32_t reference = hasOperand ? Load<uint32_t>(operand) : 0x80000000u | (1u << 29);
    if (t1 == kVariable && t2 == kVariable && hasOperand) {
        const int64_t fixed = FixedReferenceBytes(word, reference);
        if (fixed >= 0) return Takes(fixed + 16, 0);
    }
    const int64_t bytes = PlainReferenceBytes(reference);
    if (t1 == kInt32) return Checked(-(bytes + CellSize(t2)));
    if (t2 == kDelete) return Checked(16 - bytes);
    return Checked(-(bytes + (t2 == kUndefined ? 0 : CellSize(t2))));
}

Effect DupEffect(uint32_t word) {
    const uint32_t type = (word >> 16) & 0xFF;
    if (((word >> 8) & 0x7F) || type > kString) return Checked(0);
    const int64_t cell = CellSize(type);
    return Checked((word & 0x8000) ? cell : cell * (static_cast<int64_t>(word & 0x7FFF) + 1));
}

Effect EffectOf(uint32_t word, const uint8_t* operand) {
    const uint32_t t1 = T1(word), t2 = T2(word);
    const bool hasOperand = (word & kOperandFollows) != 0;
    const int64_t both = CellSize(t1) + CellSize(t2);
    if (word >= 0xFF000000u) return Unprovable();  // break words belong to the debugger
    switch ((word >> 24) & 0x1F) {
        case 0: return PushEffect(word, operand, hasOperand);
        case 1:
        case 2:
        case 3: return hasOperand && VM_OperandSize(t1) >= 4 ? Takes(0, 16) : Unprovable();
        case 4: return Takes(0, 4);
        case 5: return PopEffect(word, operand, hasOperand);
        case 6: return DupEffect(word);
        case 7:  // conv
            if (Mode(word) == 0 && IsNumericOrValue(t1) && IsNumericOrValue(t2))
                return Takes(CellSize(t1), CellSize(t2));
            return Checked((Mode(word) & 1 ? 4 : 16) - CellSize(t1));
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
        case 20:  // binary operators: on whole values they give a whole value
            if (Mode(word) == 0 && IsCellType(t1) && IsCellType(t2) && (t1 == kVariable || t2 == kVariable))
                return Takes(both, 16);
            // Two int32 cells give an int32 whatever they hold, but for / % and mod, which give a
            // double where they divide by zero (two bools under and, or, xor a bool); the others a
            // double, an int64 or a string on their common path.
            if (Mode(word) == 0 && t1 == kInt32 && t2 == kInt32) {
                const uint32_t op = (word >> 24) & 0x1F;
                if (op == 9 || op == 10 || op == 11) return Checked(4 - both);
                return Takes(both, 4);
            }
            if (Mode(word) == 0 && t1 == kBool && t2 == kBool && ((word >> 24) & 0x1F) >= 14 &&
                ((word >> 24) & 0x1F) <= 16)
                return Checked(4 - both);
            return Checked(8 - both);
        case 17:
        case 18:  // neg, not
            if (Mode(word) == 0 && t1 == kVariable) return Takes(16, 16);
            return Checked(0);
        case 21: return Takes(both, 4);  // comparisons give a bool cell whatever they meet
        case 22: {
            Effect e;
            e.jumps = true;
            return e;
        }
        case 23:
        case 24: {
            Effect e = Takes(4, 0);
            e.branches = true;
            return e;
        }
        case 25:  // a call of a built-in or a script by its index: the arguments become the result
            if (t1 == kInt32 && hasOperand) return Takes(16 * static_cast<int64_t>(word & 0xFFFF), 16);
            return Unprovable();
        case 28: {
            Effect e = Takes(t1 == kImmediate ? 0 : CellSize(t1), 0);
            e.ends = true;
            return e;
        }
        case 29: {
            Effect e;
            e.ends = true;
            return e;
        }
        case 26: {  // pushenv: its target and its frame (the target's popenv when nothing is visited)
            const int64_t target = (word & (1u << 23)) ? 16 : 4;
            Effect e = Takes(target, kWithFrameBytes);
            e.opensWith = true;
            e.branches = true;
            return e;
        }
        case 27: {  // popenv: the early form leaves the block, the normal one may go back into it
            Effect e;
            e.closesWith = true;
            e.branches = ((word >> 16) & 0xFF) != 0xF0;
            return e;
        }
        case 30:
        case 31: return Takes(CellSize(t1), 0);
        default: return Unprovable();
    }
}

bool IsInstructionStart(const VMBuffer* buffer, int64_t at) {
    return at >= 0 && at < buffer->size && at % 4 == 0 && (buffer->wordIndex[at / 4] != 0 || at == 0);
}

// The with blocks an instruction runs inside: each pushenv's frame (the innermost one's top, which
// the instructions of its block may not take from) inside the blocks around it.
struct WithNesting {
    int64_t floor = 0;  // the depth at the innermost frame's top; 0 outside every block
    int32_t outer = -1;
};

// Walks every path from the entry; false when some instruction cannot be proven. A with block is
// proven as the stack use of the code around it: pushenv pushes a frame of fixed size, which only
// its popenv, finding it on top, takes; every path through the block meets it at one nesting.
bool Prove(const VMBuffer* buffer, VMProof* proof) {
    const size_t words = static_cast<size_t>(buffer->size / 4) + 1;
    proof->depth.assign(words, -1);
    proof->fast.assign(words, 0);
    std::vector<int32_t> nestingAt(words, -1);
    std::vector<WithNesting> nestings(1);  // 0: outside every block
    std::vector<int32_t> pending;
    auto reach = [&](int64_t at, int64_t depth, int32_t nesting) {
        if (at == buffer->size) return true;  // the end: the unit ends there
        if (!IsInstructionStart(buffer, at) || depth < 0 || depth > kDeepest) return false;
        int32_t& known = proof->depth[static_cast<size_t>(at / 4)];
        if (known >= 0) return known == depth && nestingAt[static_cast<size_t>(at / 4)] == nesting;
        known = static_cast<int32_t>(depth);
        nestingAt[static_cast<size_t>(at / 4)] = nesting;
        pending.push_back(static_cast<int32_t>(at));
        return true;
    };
    if (!reach(proof->entry, 0, 0)) return false;
    while (!pending.empty()) {
        const int32_t at = pending.back();
        pending.pop_back();
        const int64_t depth = proof->depth[static_cast<size_t>(at / 4)];
        const int32_t nesting = nestingAt[static_cast<size_t>(at / 4)];
        const int64_t held = depth - nestings[static_cast<size_t>(nesting)].floor;
        if (at + 4 > buffer->size) return false;  // a code size that is no whole number of words
        const uint32_t word = Load<uint32_t>(buffer->data + at);
        int64_t length = 4;
        if (word & kOperandFollows) length += VM_OperandSize(T1(word));
        if (at + length > buffer->size) return false;
        const Effect e = EffectOf(word, buffer->data + at + 4);
        if (!e.provable || (!e.checked && e.needed > held)) return false;
        proof->fast[static_cast<size_t>(at / 4)] = !e.checked;
        if (e.ends) continue;
        const int64_t target = at + 4 * static_cast<int64_t>(Branch23(word));
        if (e.opensWith) {
            const int64_t inside = depth + e.delta;
            nestings.push_back({inside, nesting});
            const auto block = static_cast<int32_t>(nestings.size() - 1);
            if (!reach(at + length, inside, block) || !reach(target, inside, block)) return false;
            continue;
        }
        if (e.closesWith) {
            // Only the frame on top ends: nothing of the block may be left above it.
            if (nesting == 0 || held != 0) return false;
            if (e.branches && !reach(target, depth, nesting)) return false;
            const WithNesting& closed = nestings[static_cast<size_t>(nesting)];
            if (!reach(at + length, depth - kWithFrameBytes, closed.outer)) return false;
            continue;
        }
        const int64_t after = depth + e.delta;
        if (e.jumps || e.branches) {
            if (!reach(target, after, nesting)) return false;
            if (e.jumps) continue;
        }
        if (!reach(at + length, after, nesting)) return false;
    }
    return true;
}

}  // namespace

const VMProof* VM_FindProof(VMBuffer* buffer, int32_t entry) {
    if (!buffer || !buffer->data || !buffer->wordIndex || buffer->size <= 0) return nullptr;
    if (!buffer->proofs) {
        buffer->proofs = new VMProofs;
        buffer->freeProofs = VM_FreeProofs;
    }
    VMProofs* proofs = buffer->proofs;
    const VMProof* found = nullptr;
    bool known = false;
    for (const auto& proof : proofs->entries) {
        if (proof->entry == entry) {
            found = proof->depth.empty() ? nullptr : proof.get();
            known = true;
            break;
        }
    }
    if (!known) {
        auto proof = std::make_unique<VMProof>();
        proof->entry = entry;
        if (Prove(buffer, proof.get())) {
            VM_Decode(buffer, proof.get());
        } else {
            proof->depth.clear();  // remembered as unprovable
            proof->fast.clear();
        }
        proofs->entries.push_back(std::move(proof));
        const VMProof* made = proofs->entries.back().get();
        found = made->depth.empty() ? nullptr : made;
    }
    proofs->lastEntry = entry;
    proofs->last = found;
    return found;
}

void VM_FreeProofs(VMProofs* proofs) { delete proofs; }
