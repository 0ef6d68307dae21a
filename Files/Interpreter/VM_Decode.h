#pragma once
// The decoded form of a code unit whose stack use is proven (VM_Verify.h): each instruction's word
// taken apart once, when the unit is first entered, into what the run loop needs (the operation,
// its constant, where it goes next), with the commonest pairs folded into one step. The run loop
// then executes proven instructions without decoding, checking or calling through the handler
// table; every other instruction, and every short path whose operands are not what it expects,
// goes to the handler as before.

#include <cstdint>
#include <vector>

#include "Files/Code/ObjectBase.h"

struct VMCallFrame;
class VMBuffer;
struct VMProof;

enum class VMStep : uint8_t {
    General,           // the run loop's general step: checks, calls, returns, break words
    Handler,           // proven: the handler runs in place
    PushPlain4,        // a 4-byte constant cell (int32, float, bool, immediate)
    PushPlain8,        // an 8-byte constant cell (double, int64)
    PushReal,          // an int32 constant and its conversion to a value, folded: a real value
    IntToReal,         // conv.i.v: the int32 cell on top becomes a real value
    PushLocal,         // a local of the running call, no index: a real is pushed here
    PushArgument,      // an argument of the running call: a real is pushed here
    PopLocal,          // a value into a local of the running call, no index: a real over a real here
    RealArithmetic,    // + - * / of two values: reals computed here
    CompareReals,      // a comparison of two cells (double or value): reals compared here
    CompareBranch,     // a comparison and the bt / bf after it, folded: no flag is pushed
    Branch,            // b
    BranchIf,          // bt, bf
    Transfer,          // proven call.i, ret, exit: the handler in place, then the loop goes on in the
                       // unit it leaves running when that one is proven too
    CallScript,        // call.i of a script: entered here where the call's checks hold already
    ReturnValue,       // ret.v: the same for the return
    TypedArithmetic,   // + - * / of a value and a typed cell (int32, int64, double) or two values' mix:
                       // reals computed here, the result a real value
    PopLocalCell,      // an int32, int64 or double cell into a local of the running call, as a real
    PushSelf,          // an instance variable of self, no index: a real is pushed here
    PushGlobal,        // a global variable (push.v global.x, push.g), no index: a real is pushed here
    PopSelf,           // a value (or a typed cell) into an instance variable of self that holds a real
    PopGlobal,         // the same into a global variable
    ValueToInt,        // conv.v.i: a value holding a real becomes an int32 cell (truncated)
    IntBinary,         // + - * and or xor of two int32 cells
    PushString,        // push.s of the game's table and its conversion to a value, folded: a string value
    PushLocalIndexed,  // an element of a local array (the index an int32 cell on top): a real is pushed here
    PopLocalIndexed,   // a real into an element of a local array (the index an int32 cell on top)
    PushBuiltin,       // push.b: the built-in variable's getter, without an instance, called here
    PushSelfBuiltin,   // push.v of a built-in variable of self (x, y, ...): its getter called here
    DoubleToReal,      // conv.d.v: the double cell on top becomes a real value
    CallBuiltin,       // call.i of a built-in: called here, the loop going on where it returns
    WithBlock,         // pushenv, popenv's early form: the handler in place, the loop going on where it
                       // leaves the program counter (a block's first instruction, or past its popenv)
    NextInstance,      // popenv: the next instance of its frame made self here and the block run again;
                       // the frame's end by the handler, as WithBlock
    // Groups: two operand pushes (a local, an argument or a constant each) and the instruction that
    // takes them, run as one step at the first push when both operands hold reals; otherwise that
    // push runs as its own step (`plain`) and the rest follow one by one. Each kind comes in nine
    // forms, one for each pair of where its operands come from (VMGroupStep), so that the run loop
    // reads them without asking; the arithmetic kinds in nine for each of + - * /, the comparison in
    // nine for each of its two tests (VMRelationTest).
    BinaryToLocal,                              // + - * / whose result a pop stores into a local of the running call
    BinaryPush = BinaryToLocal + 4 * 9,         // + - * / whose result is pushed
    BinaryUpdate = BinaryPush + 4 * 9,          // + - * / whose result goes back into its left operand, a local:
                                                // three forms (the right operand's source) for each operation
    CompareGroupBranch = BinaryUpdate + 4 * 3,  // a comparison and the bt / bf after it
    // A backward b to a comparison group whose left operand is a local and whose branch leaves the
    // loop forward (`while (i < n)`'s closing jump): the jump and the loop's test as one step, in three
    // forms (the right operand's source) for each test.
    LoopBranch = CompareGroupBranch + 2 * 9,
    Count = LoopBranch + 2 * 3
};

// Where a group's operand comes from.
enum class VMOperandFrom : uint8_t { Constant, Local, Argument };

// The form of a group kind (BinaryToLocal, BinaryPush, CompareGroupBranch) for its operands and,
// for the arithmetic kinds, its operation (the RealOp: + - * /).
constexpr VMStep VMGroupStep(VMStep kind, VMOperandFrom left, VMOperandFrom right, int operation = 0) {
    return static_cast<VMStep>(static_cast<int>(kind) + 9 * operation + 3 * static_cast<int>(left) +
                               static_cast<int>(right));
}
// The form of a kind whose left operand is known (BinaryUpdate, LoopBranch) for its right operand.
constexpr VMStep VMRightStep(VMStep kind, VMOperandFrom right, int operation) {
    return static_cast<VMStep>(static_cast<int>(kind) + 3 * operation + static_cast<int>(right));
}
// The comparison groups' two tests (the "operation" of their forms): the folded difference above
// epsilon, or at most epsilon (see RelationTest).
enum VMRelationTest : int { kTestAbove = 0, kTestAtMost = 1 };

struct VMOperand {
    VMOperandFrom from = VMOperandFrom::Constant;
    int32_t index = 0;  // Local: the slot (the id less the slot base); Argument: the argument's number
    double real = 0;    // Constant
};

struct VMDecoded;

// A group's operands and what takes them. The step's own fields stay those of its first push; a
// LoopBranch step holds a copy of its loop test's group.
struct VMGroup {
    VMStep plain = VMStep::General;
    uint8_t how = 0;     // the RealOp, or the comparison's kind (1..6)
    uint8_t onTrue = 0;  // CompareGroupBranch: branch when the comparison holds
    VMOperand left, right;
    int32_t local = 0;                     // BinaryToLocal, BinaryUpdate: the slot stored
    int32_t after = 0;                     // word index after the group
    int32_t target = 0;                    // CompareGroupBranch: where the branch goes
    int32_t branchAt = 0;                  // CompareGroupBranch: the branch instruction's word index
    uint64_t flip = 0, keep = 0;           // CompareGroupBranch: the comparison as a RelationTest
    const VMDecoded* afterStep = nullptr;  // the steps at `after` and `target`
    const VMDecoded* targetStep = nullptr;
    // CompareGroupBranch: where it goes when the comparison holds and when it does not, and the
    // branch's target when that lies at or before the branch (a loop's jump, counted for the
    // message pump), else null.
    const VMDecoded* holdsStep = nullptr;
    const VMDecoded* failsStep = nullptr;
    const VMDecoded* countedStep = nullptr;
};

// One instruction, at the index of its first 4-byte word. Where the operands are not what a short
// path takes (a local that holds a string, ...), the instruction's handler runs in place.
struct VMDecoded {
    // Where the run loop's code for this step starts, set when the loop first runs the unit (null
    // until then), so that going to a step is one indirect jump.
    const void* code = nullptr;
    VMStep step = VMStep::General;
    uint8_t how = 0;        // RealArithmetic: the RealOp; comparisons: the kind (1..6); PopLocal: clears flag
    uint8_t rightSize = 0;  // comparisons: the cell sizes of the right (top) and left operands
    uint8_t leftSize = 0;
    uint8_t onTrue = 0;  // BranchIf, CompareBranch: branch when the flag is true
    // Comparisons, TypedArithmetic: the cell types of the right (top) and left operands; the pops
    // of a typed cell: the cell's type in rightType.
    uint8_t rightType = 0;
    uint8_t leftType = 0;
    uint32_t word = 0;   // the instruction's word, for its handler
    int32_t next = 0;    // word index of what follows
    int32_t target = 0;  // word index a branch goes to
    int32_t skip = 0;    // folded pairs: word index after the second instruction
    int32_t at = 0;      // this step's own word index (the instruction's offset / 4)
    // PushPlain4 / PushPlain8: the cell's bytes; PushReal: the real's; PushLocal, PushArgument,
    // PopLocal, PopLocalCell, PushSelf, PushGlobal, PopSelf, PopGlobal: the variable's id; CallScript, CallBuiltin: the
    // script's or built-in's index, and the argument count above bit 32.
    uint64_t constant = 0;
    VMGroup group;  // the group steps
    // The steps at `next`, `target` and `skip`.
    const VMDecoded* nextStep = nullptr;
    const VMDecoded* targetStep = nullptr;
    const VMDecoded* skipStep = nullptr;
    // Branch, BranchIf, CompareBranch: the target when it lies at or before the branch instruction,
    // else null. Only those jumps count toward the message pump: every loop takes one each round.
    const VMDecoded* countedStep = nullptr;
    // PushSelf, PushGlobal, PopSelf, PopGlobal: the variable's cell as last found, so that a loop
    // over one instance's variables hashes each id once.
    mutable SlotCache slotCache;
};

// Builds (or, after code was patched, rebuilds) the proof's decoded form from the buffer's bytes.
void VM_Decode(const VMBuffer* buffer, VMProof* proof);
// Counts changes to code words in place (breakpoints): a decoded form made before one is rebuilt.
extern uint32_t g_VMCodeEpoch;
// The decoded loop's count of jumps back to the next message pump, back to its start-up value.
void VM_ResetPumpCountdown();

// Counts the decoded steps that sent their instruction to its handler because the operands were
// not what the step takes (never the steps that always run the handler): a figure for profiles
// and for the tests that require a case to run wholly in the decoded loop.
extern uint64_t g_VMDecodedFallbacks;
// True when the step decoded for the instruction at `pc` runs it in the decoded loop (a short
// path, folded or not), false when it always calls its handler or leaves the loop; false for a
// unit without a decoded form.
bool VM_DecodedClaims(const VMProof* proof, int32_t pc);

// Runs the frame's proven code from its program counter until an instruction for the general step,
// the end of the code, or an in-place handler that left an error, an exception or another unit.
// The program counter is left at the instruction to run next.
uint8_t* VM_RunDecoded(VMCallFrame* frame, uint8_t* sp);
