#include "Files/Interpreter/VM_Exec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Base/ProfileMarkers.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Decode.h"
#include "Files/Interpreter/VM_Dispatch.h"
#include "Files/Interpreter/VM_RealOps.h"
#include "Files/Interpreter/VM_Verify.h"
#include "Files/Interpreter/VM_Listing.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Files/File/IBuffer.h"
#include "Files/Debug/DebugLink.h"
#include "Files/File/LoadedGame.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Math.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "tests/support/ExitCatcher.h"
#include "tests/e2e/DataGame.h"
#include "tests/support/RunnerTest.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

using namespace vm;

// Instruction words.
uint32_t Word(uint32_t opcode, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t low16 = 0, uint32_t mode = 0) {
    return opcode << 24 | t2 << 20 | t1 << 16 | mode << 8 | (low16 & 0xFFFF);
}
uint32_t Branch(uint32_t opcode, int32_t count) { return opcode << 24 | (static_cast<uint32_t>(count) & 0x7FFFFF); }
uint32_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return static_cast<uint32_t>(b);
}
uint32_t High(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return static_cast<uint32_t>(b >> 32);
}

struct Code {
    std::vector<uint32_t> words;
    Code& I(int16_t value) {
        words.push_back(Word(0x84, kInt32, 0, static_cast<uint16_t>(value)));
        return *this;
    }
    Code& D(double value) {
        words.insert(words.end(), {Word(0xC0, kDouble), Bits(value), High(value)});
        return *this;
    }
    Code& S(int32_t index) {
        words.insert(words.end(), {Word(0xC0, kString), static_cast<uint32_t>(index)});
        return *this;
    }
    Code& Op(uint32_t opcode, uint32_t t1, uint32_t t2, uint32_t mode = 0) {
        words.push_back(Word(opcode, t1, t2, 0, mode));
        return *this;
    }
    Code& Raw(uint32_t word) {
        words.push_back(word);
        return *this;
    }
    // Pushes a local variable (instance -7, no index) / pops into one.
    Code& PushLocal(int32_t slot) {
        words.insert(words.end(), {Word(0xC0, kVariable, 0, 0xFFF9), 0xA0000000u | (100000u + slot)});
        return *this;
    }
    Code& PopLocal(int32_t slot, uint32_t from = kVariable) {
        words.insert(words.end(), {Word(0x45, kVariable, from, 0xFFF9), 0xA0000000u | (100000u + slot)});
        return *this;
    }
    Code& Call(int32_t function, int32_t argc) {
        words.insert(words.end(), {Word(0xD9, kInt32, 0, argc), static_cast<uint32_t>(function)});
        return *this;
    }
    Code& Ret() {
        words.push_back(Word(0x9C, kVariable));
        return *this;
    }
    // The body of depth(n) = n <= 0 ? 0 : n + depth(n - 1), which calls the script `self`; n is
    // read again after the call, so each call holds a value on its stack across the one below it.
    Code& Depth(int32_t self) {
        Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
        I(0).Op(0x07, kInt32, kVariable).Op(0x15, kVariable, kVariable, 2);
        Raw(Branch(0xB8, 4));
        I(0).Op(0x07, kInt32, kVariable).Ret();
        Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
        Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
        I(1).Op(0x07, kInt32, kVariable).Op(0x0D, kVariable, kVariable);
        return Call(100000 + self, 1).Op(0x0C, kVariable, kVariable).Ret();
    }
};

std::vector<std::string> g_errors;

class Interpreter : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        VM_Install();
        g_errors.clear();
        g_Headless = true;
        g_ErrorHooks.isLaunchedGame = [] { return true; };
        g_ErrorHooks.endGame = [] {
            g_errors.push_back(g_LastError);
            g_ErrorAborting = false;
        };
        VM_SetGameStrings({"3", "2.7", "ab", "10", "xyz", ""});
    }
    void TearDown() override {
        for (CCode* code : m_codes) delete code;
        Script_FreeAll(true);
        Runner_ResetAll();
    }

    CCode* Unit(const Code& code, int32_t locals = 4, const char* name = "gml_test") {
        auto* unit = new CCode(-1, 0);
        unit->name = name;
        m_bytes.push_back(code.words);
        const auto& bytes = m_bytes.back();
        Code_SetBytecode(unit, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size() * 4),
                         locals);
        m_codes.push_back(unit);
        return unit;
    }
    ScriptValue Run(const Code& code) {
        ScriptValue result;
        VM_ExecuteCode(Unit(code), nullptr, nullptr, &result, nullptr, 0, nullptr);
        return result;
    }
    bool Reported(const std::string& text) const {
        for (const auto& error : g_errors) {
            if (error.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Makes a script whose bytecode is the code given.
    int32_t Script(const char* name, const Code& code) {
        int32_t index = Script_Add(name, -1);
        Script_GetByIndex(index)->code = Unit(code, 4, name);
        m_codes.pop_back();  // the script owns it now
        return index;
    }

    std::vector<CCode*> m_codes;
    std::vector<std::vector<uint32_t>> m_bytes{};
};

// ---- format and dispatch ----

TEST_F(Interpreter, OpcodeAliasesShareTheirHandler) {
    // 0x80 and 0xC0 push, 0x05 and 0x45 pop, 0x99 and 0xD9 call: the low five bits dispatch.
    Code simple;
    simple.Raw(Word(0x80, kInt32) | kOperandFollows).Raw(7).Op(0x07, kInt32, kVariable).Ret();
    EXPECT_EQ(Run(simple).real, 7);
    Code viaPopv;
    viaPopv.I(9).Op(0x07, kInt32, kVariable).Raw(Word(0x05, kVariable, kVariable, 0xFFF9) | kOperandFollows);
    viaPopv.Raw(0xA0000000u | 100000u).PushLocal(0).Ret();
    EXPECT_EQ(Run(viaPopv).real, 9);
    int32_t script = Script("five", Code().D(5).Op(0x07, kDouble, kVariable).Ret());
    Code via99;
    via99.Raw(Word(0x99, kInt32, 0, 0) | kOperandFollows).Raw(100000u + script).Ret();
    EXPECT_EQ(Run(via99).real, 5);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(Interpreter, OperandSizesAndBranchTargets) {
    // T1 = 7 carries a 4-byte operand, T1 = 8..15 none: the next instruction is found either way.
    Code code;
    code.Raw(Word(0xC0, kDebugString)).Raw(0);  // pushes a null string (no debugger table)
    code.Raw(Word(0x9E, kString));              // popz.s
    code.Raw(Word(0xC0, 9));                    // push.u: operand flag with no operand bytes
    code.I(4).Op(0x07, kInt32, kVariable).Ret();
    EXPECT_EQ(Run(code).real, 4);

    // A branch with count -1 goes to the instruction before it: here a loop counting local 0 up.
    Code loop;
    loop.I(0).Op(0x07, kInt32, kVariable).PopLocal(0);               // words 0..3
    loop.PushLocal(0).I(1).Op(0x0C, kInt32, kVariable).PopLocal(0);  // words 4..9: local0 += 1
    loop.PushLocal(0).I(3).Op(0x15, kInt32, kVariable, 1);           // words 10..13: local0 < 3
    loop.Raw(Branch(0xB8, 2));                                       // word 14: bf +2 -> 16
    loop.Raw(Branch(0xB6, -11));                                     // word 15: b -> 4
    loop.PushLocal(0).Ret();
    EXPECT_EQ(Run(loop).real, 3);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(Interpreter, DamagedCodeIsAnExecutionErrorNamingTheUnit) {
    struct Case {
        const char* what;
        Code code;
        const char* message;
    };
    std::vector<Case> cases = {
        {"branch outside", Code().Raw(Branch(0xB6, 100)), "Branch target 400 lies outside gml_test"},
        {"branch into an operand", Code().D(1).Raw(Branch(0xB6, -2)), "lies outside gml_test"},
        {"operand past the end", Code().Raw(Word(0xC0, kDouble)).Raw(0),
         "Instruction at 0 runs past the end of gml_test: push (word 0xc0000000) claims a 8-byte operand"},
        {"unknown instruction at the end", Code().I(1).Raw(0x42000000),
         "runs past the end of gml_test: an unknown instruction (word 0x42000000) claims a 8-byte operand"},
        {"missing built-in", Code().Call(99999, 0), "call to non-existent function 99999"},
        {"missing script", Code().Call(100000 + 77, 0), "call to non-existent script"},
        {"popz on an empty stack", Code().Raw(Word(0x9E, kVariable)),
         "Instruction 0x9e050000 at 0 in gml_test takes 16 bytes from a stack that holds 0"},
        {"more arguments than pushed", Code().I(1).Op(0x07, kInt32, kVariable).Call(0, 200),
         "in gml_test takes 3200 bytes from a stack that holds 16"},
        {"dup of more cells than pushed", Code().I(1).Op(0x07, kInt32, kVariable).Raw(Word(0x86, kVariable, 0, 0xFF)),
         "in gml_test takes 4096 bytes from a stack that holds 16"},
        {"dup swapping more cells than pushed",
         Code().I(1).Op(0x07, kInt32, kVariable).Raw(Word(0x86, kVariable, 0, 0x7FFF)),
         "in gml_test takes 480 bytes from a stack that holds 16"},
        {"popenv without a with", Code().Raw(Word(0xC0, kInt32) | kOperandFollows).Raw(0xFFFFFFFF).Raw(0xBB000000),
         "popenv at 8 in gml_test finds no with frame on the stack"},
        {"push without its operand", Code().I(1).Raw(Word(0x80, kDouble)), "at 4 in gml_test lacks its operand"},
        {"pushbltn whose type has no operand", Code().Raw(Word(0xC3, 0xA)), "at 0 in gml_test lacks its operand"},
    };
    for (auto& c : cases) {
        g_errors.clear();
        Run(c.code);
        EXPECT_TRUE(Reported(c.message)) << c.what << ": " << (g_errors.empty() ? "" : g_errors.front());
    }
}

// Bit 30 on an instruction whose type carries no operand bytes (as pop.e has it) makes no operand:
// the instruction is one word, here the last of its unit, proven and decoded, and the decoder reads
// nothing past the unit's end (the sanitizer builds catch a read there).
TEST_F(Interpreter, AnOperandBitOnATypeWithoutOperandBytesReadsNothingPastTheCode) {
    for (uint32_t type : {8u, 9u, 0xAu, 0xEu}) {  // delete, undefined and two unnamed types
        g_errors.clear();
        CCode* unit = Unit(Code().I(2).Raw(Word(0x9E, kInt32)).Raw(Word(0xC0, type)));
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_TRUE(g_errors.empty()) << type << ": " << g_errors.front();
        const VMProof* proof = VM_ProofFor(unit->vmBuffer, 0);
        ASSERT_NE(proof, nullptr) << type;
        EXPECT_FALSE(proof->decoded.empty()) << type;
    }
}

// Plain bytes that damaged code reads as a string record or a whole value: two doubles whose bits
// form a string value with a made-up pointer, two ints read as a string record.
TEST_F(Interpreter, PlainBytesAreNeverReadAsAStringOrAValue) {
    const double fakeKind = [] {
        const uint64_t bits = uint64_t{VALUE_STRING} << 32;  // flags 0, kind string
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }();
    const double fakePointer = [] {
        const uint64_t bits = 0x0000414141414140ull;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }();
    auto fakeValue = [&] { return Code().D(fakeKind).D(fakePointer); };
    struct Case {
        const char* what;
        Code code;
        const char* message;
    };
    std::vector<Case> cases = {
        {"popz.v of two doubles", fakeValue().Raw(Word(0x9E, kVariable)), "reads a value from stack offset"},
        {"conv.v.s of two doubles", fakeValue().Op(0x07, kVariable, kString).Ret(), "reads a value from stack offset"},
        {"dup.v then add", fakeValue().Raw(Word(0x86, kVariable)).Op(0x0C, kVariable, kVariable).Ret(),
         "reads a value from stack offset"},
        {"built-in argument of two doubles", fakeValue().Call(0, 1).Ret(), "reads an argument value"},
        {"with over two doubles", fakeValue().Raw(0xBA800002u).Raw(0xBB000000u), "reads a value from stack offset"},
        {"string of two ints", Code().I(0x4140).I(0x4141).Op(0x07, kString, kVariable).Ret(),
         "reads a string from stack offset"},
        {"popz.s of a double", Code().D(fakePointer).Raw(Word(0x9E, kString)), "reads a string from stack offset"},
        {"an object-mode add over ints", Code().I(1).I(0x4140).I(0x4141).Op(0x0C, kString, kInt32, 1).Ret(),
         "reads a string from stack offset"},
        {"a comparison over ints", Code().I(1).I(0x4140).I(0x4141).Op(0x15, kString, kInt32, 3).Ret(),
         "reads a string from stack offset"},
        {"pop.v.s of a double", Code().D(fakePointer).PopLocal(0, kString), "reads a string from stack offset"},
        {"a rotation that splits a value",
         Code().I(1).Op(0x07, kInt32, kVariable).I(7).Raw(0x052F0001u).Raw(Word(0x9E, kVariable)),
         "reads a value from stack offset"},
        {"a result that is no value", fakeValue().Raw(Word(0x9C, kDouble)), "reads its result value"},
    };
    for (auto& c : cases) {
        g_errors.clear();
        ScriptValue result = Run(c.code);
        EXPECT_TRUE(Reported(c.message)) << c.what << ": " << (g_errors.empty() ? "no error" : g_errors.front());
        EXPECT_TRUE(Reported("in gml_test")) << c.what;
        EXPECT_TRUE(result.IsUndefined()) << c.what;
    }
    // A script that returns plain bytes gives its caller no value to read.
    int32_t script = Script("plain", Code().D(1).Raw(Word(0x9C, kDouble)));
    g_errors.clear();
    Run(Code().I(5).Op(0x07, kInt32, kVariable).Call(100000 + script, 0).Raw(Word(0x9E, kVariable)));
    EXPECT_TRUE(Reported("reads a value from stack offset")) << (g_errors.empty() ? "no error" : g_errors.front());
}

// Cells that move keep what they hold: copies, rotations and returns of strings and values run.
TEST_F(Interpreter, StringsAndValuesStayReadableWhereverTheyMove) {
    auto text = [&](Code c) {
        ScriptValue v = Run(c.Op(0x07, kString, kVariable).Ret());
        std::string s = ScriptValue_GetCString(&v) ? ScriptValue_GetCString(&v) : "";
        ScriptValue_Free(&v);
        return s;
    };
    // dup.s, then add.s.s: "ab" + "ab".
    EXPECT_EQ(text(Code().S(2).Raw(Word(0x86, kString)).Op(0x0C, kString, kString)), "abab");
    // Rotation pop.e: a string below a double changes places with it.
    EXPECT_EQ(text(Code().S(4).D(2.5).Raw(0x056F0002u)), "xyz");
    int32_t script = Script("give", Code().S(2).Op(0x07, kString, kVariable).Ret());
    ScriptValue v = Run(Code().Call(100000 + script, 0).Ret());
    EXPECT_STREQ(ScriptValue_GetCString(&v), "ab");
    ScriptValue_Free(&v);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(Interpreter, ACalledScriptTakesNothingOfItsCallersStack) {
    // The script pops a value it was never given: its own part of the stack is empty, although the
    // caller's values lie just above it.
    int32_t script = Script("greedy", Code().Raw(Word(0x9E, kVariable)).I(1).Op(0x07, kInt32, kVariable).Ret());
    Code caller;
    caller.D(4).Op(0x07, kDouble, kVariable).Call(100000 + script, 0).Op(0x0C, kVariable, kVariable).Ret();
    ScriptValue result = Run(caller);
    EXPECT_TRUE(Reported("in greedy takes 16 bytes from a stack that holds 0"))
        << (g_errors.empty() ? "" : g_errors.front());
    EXPECT_TRUE(result.IsUndefined());  // a damaged unit leaves no result
}

// A unit's stack use is proven when every path leaves each instruction a known depth that covers
// what it takes; otherwise its instructions keep the check.
TEST_F(Interpreter, StackUseIsProvenOnlyWhereEveryPathAgrees) {
    struct Case {
        const char* what;
        Code code;
        bool proven;
    };
    Code loop;  // i = 0; while (i < 3) i = i + 1; return i
    loop.I(0).Op(0x07, kInt32, kVariable).PopLocal(0);
    loop.PushLocal(0).I(3).Op(0x07, kInt32, kVariable).Op(0x15, kVariable, kVariable, 1).Raw(Branch(0xB8, 9));
    loop.PushLocal(0).I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable).PopLocal(0);
    loop.Raw(Branch(0xB6, -13)).PushLocal(0).Ret();
    std::vector<Case> cases = {
        {"a loop over locals", loop, true},
        {"paths meeting at different depths", Code().I(1).Raw(Branch(0xB8, 2)).I(5).Raw(Word(0x9D, 0)), false},
        {"popz on an empty stack", Code().Raw(Word(0x9E, kVariable)), false},
        {"a with block", Code().I(-1).Raw(0xBA000002u).Raw(0xBB7FFFFFu).Raw(Word(0x9D, 0)), false},
        {"a branch into an operand", Code().D(1).Raw(Branch(0xB6, -2)), false},
    };
    for (auto& c : cases) {
        CCode* unit = Unit(c.code);
        VMBuffer_BuildDispatch(unit->vmBuffer);
        EXPECT_EQ(VM_ProofFor(unit->vmBuffer, 0) != nullptr, c.proven) << c.what;
    }
    EXPECT_EQ(Run(loop).real, 3);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A proven caller counts a whole value as a call's result: a script that returns a smaller cell
// leaves the rest of the caller checked, so a popz of a whole value is refused.
TEST_F(Interpreter, AResultOfAnotherSizeEndsTheCallersProof) {
    int32_t script = Script("small", Code().I(7).Raw(Word(0x9C, kInt32)));
    Code caller;
    caller.Call(100000 + script, 0).Raw(Word(0x9E, kVariable)).Raw(Word(0x9D, 0));
    Run(caller);
    EXPECT_TRUE(Reported("in gml_test takes 16 bytes from a stack that holds 4"))
        << (g_errors.empty() ? "" : g_errors.front());
}

// Proven units run their commonest instructions on short paths for reals; whatever else the
// operands hold goes by the typed rules as before.
TEST_F(Interpreter, ProvenCodeGivesWayToTheTypedRulesWhereOperandsAreNoReals) {
    int32_t twice = Script("twice", Code()
                                        .Raw(Word(0xC0, kVariable, 0, 0xFFF3))
                                        .Raw(0xA0000000u)
                                        .Raw(Word(0xC0, kVariable, 0, 0xFFF3))
                                        .Raw(0xA0000000u)
                                        .Op(0x0C, kVariable, kVariable)
                                        .Ret());
    int32_t tenMinus = Script("tenMinus", Code()
                                              .I(10)
                                              .Op(0x07, kInt32, kVariable)
                                              .Raw(Word(0xC0, kVariable, 0, 0xFFF3))
                                              .Raw(0xA0000000u)
                                              .Op(0x0D, kVariable, kVariable)
                                              .Ret());
    // i = 0; total = 0; while (i < count) { total = total + i; i = i + 1 } return total
    auto countTo = [](double count) {
        Code c;
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(0).I(0).Op(0x07, kInt32, kVariable).PopLocal(1);
        const auto loop = static_cast<int32_t>(c.words.size());
        c.PushLocal(0).D(count).Op(0x15, kDouble, kVariable, 1);
        const auto exit = static_cast<int32_t>(c.words.size());
        c.Raw(0).PushLocal(1).PushLocal(0).Op(0x0C, kVariable, kVariable).PopLocal(1);
        c.PushLocal(0).I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable).PopLocal(0);
        c.Raw(Branch(0xB6, loop - static_cast<int32_t>(c.words.size())));
        c.words[static_cast<size_t>(exit)] = Branch(0xB8, static_cast<int32_t>(c.words.size()) - exit);
        return c.PushLocal(1).Ret();
    };
    // Pushes "left < right" (mode given) as 1 or 0 through a branch.
    auto branchOn = [](Code c, uint32_t mode, uint32_t rightType = kVariable) {
        return c.Op(0x15, rightType, kVariable, mode)
            .Raw(Branch(0xB8, 4))
            .I(1)
            .Op(0x07, kInt32, kVariable)
            .Ret()
            .I(0)
            .Op(0x07, kInt32, kVariable)
            .Ret();
    };
    auto text = [](int32_t index) { return Code().S(index).Op(0x07, kString, kVariable); };
    struct Case {
        const char* what;
        Code code;
        std::string expected;  // a text result, or a real printed with %g
    };
    std::vector<Case> cases = {
        {"a local holding a string added to itself",
         text(2).PopLocal(0).PushLocal(0).PushLocal(0).Op(0x0C, kVariable, kVariable).PopLocal(1).PushLocal(1).Ret(),
         "abab"},
        {"a real local overwritten by a string and by a real again",
         Code()
             .D(2.7)
             .Op(0x07, kDouble, kVariable)
             .PopLocal(0)
             .S(4)
             .Op(0x07, kString, kVariable)
             .PopLocal(0)
             .I(1)
             .Op(0x07, kInt32, kVariable)
             .PopLocal(0)
             .PushLocal(0)
             .Ret(),
         "1"},
        {"two texts compared before a branch", branchOn(text(2).S(4).Op(0x07, kString, kVariable), 1), "1"},
        {"two texts compared the other way", branchOn(text(2).S(4).Op(0x07, kString, kVariable), 6), "0"},
        {"a text and a real compared", branchOn(text(0).D(3).Op(0x07, kDouble, kVariable), 3), "1"},
        {"reals within the epsilon before a branch",
         branchOn(Code()
                      .D(0.1)
                      .Op(0x07, kDouble, kVariable)
                      .D(0.2)
                      .Op(0x07, kDouble, kVariable)
                      .Op(0x0C, kVariable, kVariable)
                      .D(0.3)
                      .Op(0x07, kDouble, kVariable),
                  3),
         "1"},
        {"a real local overwritten by the sum of two reals",
         text(4)
             .PopLocal(1)
             .D(2)
             .Op(0x07, kDouble, kVariable)
             .PopLocal(0)
             .PushLocal(0)
             .PushLocal(0)
             .Op(0x0C, kVariable, kVariable)
             .PopLocal(1)
             .PushLocal(1)
             .Ret(),
         "4"},
        {"a local holding a text compared with a constant before a branch",
         branchOn(text(0).PopLocal(0).PushLocal(0).D(3), 3, kDouble), "1"},
        {"a local holding a string added to itself in its own cell",
         text(2).PopLocal(0).PushLocal(0).PushLocal(0).Op(0x0C, kVariable, kVariable).PopLocal(0).PushLocal(0).Ret(),
         "abab"},
        {"a real local multiplied by itself in its own cell",
         Code()
             .D(3)
             .Op(0x07, kDouble, kVariable)
             .PopLocal(0)
             .PushLocal(0)
             .PushLocal(0)
             .Op(0x08, kVariable, kVariable)
             .PopLocal(0)
             .PushLocal(0)
             .Ret(),
         "9"},
        {"a real local less a text in its own cell",
         Code()
             .D(10)
             .Op(0x07, kDouble, kVariable)
             .PopLocal(0)
             .S(0)
             .Op(0x07, kString, kVariable)
             .PopLocal(1)
             .PushLocal(0)
             .PushLocal(1)
             .Op(0x0D, kVariable, kVariable)
             .PopLocal(0)
             .PushLocal(0)
             .Ret(),
         "7"},
        {"a constant minus a script's text argument", text(0).Call(100000 + tenMinus, 1).Ret(), "7"},
        {"a counting loop over locals", countTo(10), "45"},
        {"a script's text argument", text(2).Call(100000 + twice, 1).Ret(), "abab"},
        {"a script's real argument", Code().D(2.5).Op(0x07, kDouble, kVariable).Call(100000 + twice, 1).Ret(), "5"},
        {"a real minus a text", Code().D(10).Op(0x07, kDouble, kVariable).Op(0x0D, kVariable, kVariable).Ret(), ""},
    };
    cases.back().code = Code().D(10).Op(0x07, kDouble, kVariable).S(0).Op(0x07, kString, kVariable);
    cases.back().code.Op(0x0D, kVariable, kVariable).Ret();
    cases.back().expected = "7";
    for (auto& c : cases) {
        CCode* unit = Unit(c.code);
        VMBuffer_BuildDispatch(unit->vmBuffer);
        ASSERT_NE(VM_ProofFor(unit->vmBuffer, 0), nullptr) << c.what;
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
        std::string got;
        if (result.Kind() == VALUE_STRING) {
            got = ScriptValue_GetCString(&result);
        } else {
            char number[32];
            std::snprintf(number, sizeof number, "%g", result.real);
            got = number;
        }
        ScriptValue_Free(&result);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Proven code reads the two operands of + - * /, or of a comparison before a branch, where they
// lie: a constant, a local or an argument each. Every pairing gives what the instructions say, each
// operand read from its own source and in its order, each operation its own result, whether the
// result is stored into a local, pushed, or decides the branch.
TEST_F(Interpreter, EveryPairingOfOperandSourcesReadsItsOwnOperands) {
    enum class From { Constant, Local, Argument };
    // Left operands 11, local 0 = 5, argument 0 = 7; right operands 4, local 1 = 3, argument 1 = 2.
    auto push = [](Code& c, From from, bool left) {
        if (from == From::Constant) c.I(left ? 11 : 4).Op(0x07, kInt32, kVariable);
        if (from == From::Local) c.PushLocal(left ? 0 : 1);
        if (from == From::Argument) c.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | (left ? 0 : 1));
    };
    auto value = [](From from, bool left) {
        if (from == From::Constant) return left ? 11.0 : 4.0;
        return from == From::Local ? (left ? 5.0 : 3.0) : (left ? 7.0 : 2.0);
    };
    enum class Taker { StoreIntoLocal, Push, CompareAndBranch, StoreIntoItsLeftLocal };
    const From froms[] = {From::Constant, From::Local, From::Argument};
    struct Operation {
        uint32_t opcode;
        double (*apply)(double, double);
    };
    const Operation operations[] = {{0x0C, [](double a, double b) { return a + b; }},
                                    {0x0D, [](double a, double b) { return a - b; }},
                                    {0x08, [](double a, double b) { return a * b; }},
                                    {0x09, [](double a, double b) { return a / b; }}};
    for (Taker taker : {Taker::StoreIntoLocal, Taker::Push, Taker::CompareAndBranch, Taker::StoreIntoItsLeftLocal}) {
        for (From left : froms) {
            for (From right : froms) {
                for (const Operation& operation : operations) {
                    if (taker == Taker::CompareAndBranch && operation.opcode != 0x0D) continue;
                    if (taker == Taker::StoreIntoItsLeftLocal && left != From::Local) continue;
                    Code c;
                    c.I(5).Op(0x07, kInt32, kVariable).PopLocal(0).I(3).Op(0x07, kInt32, kVariable).PopLocal(1);
                    push(c, left, true);
                    push(c, right, false);
                    double expected = operation.apply(value(left, true), value(right, false));
                    if (taker == Taker::CompareAndBranch) {
                        // left > right ? 1 : 0, which holds for every pairing (and not for a swapped one)
                        c.Op(0x15, kVariable, kVariable, 6).Raw(Branch(0xB8, 4)).I(1).Op(0x07, kInt32, kVariable).Ret();
                        c.I(0).Op(0x07, kInt32, kVariable).Ret();
                        expected = 1;
                    } else {
                        c.Op(operation.opcode, kVariable, kVariable);
                        if (taker == Taker::StoreIntoLocal) c.PopLocal(2).PushLocal(2);
                        if (taker == Taker::StoreIntoItsLeftLocal) c.PopLocal(0).PushLocal(0);
                        c.Ret();
                    }
                    const std::string name =
                        "pairing" + std::to_string(static_cast<int>(taker)) + std::to_string(static_cast<int>(left)) +
                        std::to_string(static_cast<int>(right)) + "_op" + std::to_string(operation.opcode);
                    const int32_t script = Script(name.c_str(), c);
                    CCode* caller = Unit(Code()
                                             .I(2)
                                             .Op(0x07, kInt32, kVariable)
                                             .I(7)
                                             .Op(0x07, kInt32, kVariable)
                                             .Call(100000 + script, 2)
                                             .Ret());
                    ScriptValue result;
                    VM_ExecuteCode(caller, nullptr, nullptr, &result, nullptr, 0, nullptr);
                    EXPECT_NE(VM_ProofFor(Script_GetByIndex(script)->code->vmBuffer, 0), nullptr) << name;
                    EXPECT_EQ(result.Kind(), VALUE_REAL) << name;
                    EXPECT_EQ(result.real, expected) << name;
                }
            }
        }
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Proven code reads a local's cell through its locals object's index. Locals the index does not
// cover are still every call's own: a slot past any index, and the slots of a locals object the
// caller gives that indexes fewer slots than the code uses.
TEST_F(Interpreter, LocalsPastTheLocalsIndexKeepTheirOwnValues) {
    // local a = 5; local b = 3; local c = a - b; local d = c * a; return d + b, run as a loop's body
    // twice, with a and b in the slots given.
    auto body = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        Code code;
        code.I(5).Op(0x07, kInt32, kVariable).PopLocal(a).I(3).Op(0x07, kInt32, kVariable).PopLocal(b);
        code.PushLocal(a).PushLocal(b).Op(0x0D, kVariable, kVariable).PopLocal(c);
        code.PushLocal(c).PushLocal(a).Op(0x08, kVariable, kVariable).PopLocal(d);
        code.PushLocal(d).PushLocal(b).Op(0x0C, kVariable, kVariable).Ret();
        return code;
    };
    struct Case {
        const char* what;
        int32_t slots[4];
        int32_t indexedByCaller;  // -1: the execution makes its own locals
    } cases[] = {
        {"slots past the largest index", {1500, 2, 3000, 0}, -1},
        {"the caller's locals indexing one slot", {0, 1, 2, 3}, 1},
        {"the caller's locals indexing none", {3, 2, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCode* unit = Unit(body(c.slots[0], c.slots[1], c.slots[2], c.slots[3]));
        VMBuffer_BuildDispatch(unit->vmBuffer);
        ASSERT_NE(VM_ProofFor(unit->vmBuffer, 0), nullptr);
        VLObjectBase* locals = c.indexedByCaller >= 0 ? VM_CreateLocals(c.indexedByCaller) : nullptr;
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, locals, 0, nullptr);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.real, (5 - 3) * 5 + 3);
        if (locals) {
            ScriptValue* d = locals->FindSlot(c.slots[3]);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->real, 10);
            VLObjectBase_Free(locals, true);
        }
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Proven code compares reals as the typed rules do, within whatever epsilon a script set
// (math_set_epsilon takes any but 0, a NaN and a negative one too): in a comparison group whose
// operands are locals, arguments or constants, and in the jump that closes a loop and runs the
// loop's test with it.
TEST_F(Interpreter, ProvenComparisonsOfRealsKeepTheEpsilonRules) {
    const double values[] = {0, -0.0, 1, 1 + 1e-6, 1 - 1e-6, 2.5, -1e300, 1e300, INFINITY, -INFINITY, NAN};
    const double epsilons[] = {kMathDefaultEpsilon, 0, 0.5, -0.5, NAN};
    enum class Operands { LocalLocal, LocalArgument, LocalConstant, ConstantLocal };
    auto argument = [](Code& c, uint32_t index) { c.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | index); };
    struct Loop {
        CCode* code;
        int32_t closingJump;  // word index of the loop's closing b
    };
    // l = argument 0; r = argument 1; count = 0; again = 0;
    // loop: if (!(left <kind> right)) goto exit; count = count + 1; if (again) goto exit; again = 1; goto loop;
    // exit: return count   (2 when the comparison holds, 0 when not: the loop's test runs twice)
    auto unit = [&](int kind, Operands operands, double constant) {
        Code c;
        argument(c, 0);
        c.PopLocal(0);
        argument(c, 1);
        c.PopLocal(1).I(0).Op(0x07, kInt32, kVariable).PopLocal(2).I(0).Op(0x07, kInt32, kVariable).PopLocal(3);
        const auto loop = static_cast<int32_t>(c.words.size());
        uint32_t leftType = kVariable, rightType = kVariable;
        switch (operands) {
            case Operands::LocalLocal: c.PushLocal(0).PushLocal(1); break;
            case Operands::LocalArgument:
                c.PushLocal(0);
                argument(c, 1);
                break;
            case Operands::LocalConstant:
                c.PushLocal(0).D(constant);
                rightType = kDouble;
                break;
            case Operands::ConstantLocal:
                c.D(constant).PushLocal(1);
                leftType = kDouble;
                break;
        }
        c.Op(0x15, rightType, leftType, static_cast<uint32_t>(kind));
        const auto exit = static_cast<int32_t>(c.words.size());
        c.Raw(0).PushLocal(2).I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable).PopLocal(2);
        c.PushLocal(3).Op(0x07, kVariable, kBool);
        const auto again = static_cast<int32_t>(c.words.size());
        c.Raw(0).I(1).Op(0x07, kInt32, kVariable).PopLocal(3);
        const auto closingJump = static_cast<int32_t>(c.words.size());
        c.Raw(Branch(0xB6, loop - closingJump));
        const auto end = static_cast<int32_t>(c.words.size());
        c.words[static_cast<size_t>(exit)] = Branch(0xB8, end - exit);
        c.words[static_cast<size_t>(again)] = Branch(0xB7, end - again);
        c.PushLocal(2).Ret();
        return Loop{Unit(c), closingJump};
    };
    auto check = [&](const Loop& u, int kind, double left, double right, bool fused, const std::string& what) {
        VMBuffer_BuildDispatch(u.code->vmBuffer);
        const VMProof* proof = VM_ProofFor(u.code->vmBuffer, 0);
        ASSERT_NE(proof, nullptr) << what;
        for (double epsilon : epsilons) {
            g_MathEpsilon = epsilon;
            const bool holds = vm::RealRelation(kind, left, right);
            const ScriptValue arguments[2] = {ScriptValue::Real(left), ScriptValue::Real(right)};
            ScriptValue result;
            VM_ExecuteCode(u.code, nullptr, nullptr, &result, nullptr, 2, arguments);
            EXPECT_EQ(result.real, holds ? 2 : 0)
                << what << " kind " << kind << ": " << left << ", " << right << " within " << epsilon;
        }
        g_MathEpsilon = kMathDefaultEpsilon;
        // The loop's closing jump ran the test itself where its left operand is a local.
        ASSERT_EQ(proof->decoded.size() > static_cast<size_t>(u.closingJump), true);
        EXPECT_EQ(proof->decoded[static_cast<size_t>(u.closingJump)].step >= VMStep::LoopBranch, fused) << what;
    };
    for (int kind = 1; kind <= 6; ++kind) {
        const Loop locals = unit(kind, Operands::LocalLocal, 0), withArgument = unit(kind, Operands::LocalArgument, 0);
        for (double left : values) {
            for (double right : values) {
                check(locals, kind, left, right, true, "two locals");
                check(withArgument, kind, left, right, true, "a local and an argument");
            }
        }
        for (double constant : values) {
            // A comparison with an infinite constant runs as its own step.
            const bool finite = std::isfinite(constant);
            const Loop right = unit(kind, Operands::LocalConstant, constant);
            const Loop left = unit(kind, Operands::ConstantLocal, constant);
            for (double other : values) {
                check(right, kind, other, constant, finite, "a local and a constant");
                check(left, kind, constant, other, false, "a constant and a local");
            }
        }
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A loop whose test reads a local that turns into a text while it runs goes on by the typed rules
// (a number against a text compares with the number the text reads as): the bound, and the counter.
TEST_F(Interpreter, ALoopWhoseTestReadsATextGoesOnByTheTypedRules) {
    // i = 0; n = 100; count = 0;
    // while (i < <bound>) { count = count + 1; i = i + 1; if (i == 2) <local> = "10" }  return <result>
    auto loop = [](bool boundLocal, int32_t turned, int32_t result, int32_t* closingJump) {
        Code c;
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(0).I(100).Op(0x07, kInt32, kVariable).PopLocal(1);
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(2);
        const auto top = static_cast<int32_t>(c.words.size());
        if (boundLocal)
            c.PushLocal(0).PushLocal(1).Op(0x15, kVariable, kVariable, 1);
        else
            c.PushLocal(0).D(5).Op(0x15, kDouble, kVariable, 1);
        const auto exit = static_cast<int32_t>(c.words.size());
        c.Raw(0).PushLocal(2).I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable).PopLocal(2);
        c.PushLocal(0).I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable).PopLocal(0);
        c.PushLocal(0).D(2).Op(0x15, kDouble, kVariable, 3);
        const auto skip = static_cast<int32_t>(c.words.size());
        c.Raw(0).S(3).Op(0x07, kString, kVariable).PopLocal(turned);
        *closingJump = static_cast<int32_t>(c.words.size());
        c.words[static_cast<size_t>(skip)] = Branch(0xB8, *closingJump - skip);
        c.Raw(Branch(0xB6, top - *closingJump));
        const auto end = static_cast<int32_t>(c.words.size());
        c.words[static_cast<size_t>(exit)] = Branch(0xB8, end - exit);
        return c.PushLocal(result).Ret();
    };
    struct Case {
        const char* what;
        bool boundLocal;
        int32_t turned, result;
        double expected;
    } cases[] = {
        {"the bound turns into a text: the loop ends at its number", true, 1, 0, 10},
        {"the counter turns into a text past the bound: the loop ends", false, 0, 2, 2},
    };
    for (const Case& c : cases) {
        int32_t closingJump = 0;
        CCode* code = Unit(loop(c.boundLocal, c.turned, c.result, &closingJump));
        ScriptValue result;
        VM_ExecuteCode(code, nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << c.what;
        EXPECT_EQ(result.real, c.expected) << c.what;
        const VMProof* proof = VM_ProofFor(code->vmBuffer, 0);
        ASSERT_NE(proof, nullptr) << c.what;
        EXPECT_GE(proof->decoded[static_cast<size_t>(closingJump)].step, VMStep::LoopBranch) << c.what;
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Proven code counts only the jumps that go back toward the message pump, and every loop takes one
// each round, whatever its shape: the pump runs at least once every 4096 rounds.
TEST_F(Interpreter, EveryLoopPumpsMessagesWhileItRuns) {
    static int pumps = 0;
    VM_SetMessagePump([] { ++pumps; });
    constexpr int32_t kRounds = 5 * 4096;
    auto increment = [](Code& c) {
        c.PushLocal(0).I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable).PopLocal(0);
    };
    auto patch = [](Code& c, int32_t at, uint32_t opcode) {
        c.words[static_cast<size_t>(at)] = Branch(opcode, static_cast<int32_t>(c.words.size()) - at);
    };
    auto here = [](const Code& c) { return static_cast<int32_t>(c.words.size()); };
    std::vector<std::pair<const char*, Code>> shapes;
    {  // while (i < rounds) { if (i == -1) j = 0; i = i + 1 }
        Code c;
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(0);
        const int32_t top = here(c);
        c.PushLocal(0).D(kRounds).Op(0x15, kDouble, kVariable, 1);
        const int32_t exit = here(c);
        c.Raw(0).PushLocal(0).D(-1).Op(0x15, kDouble, kVariable, 3);
        const int32_t skip = here(c);
        c.Raw(0).I(0).Op(0x07, kInt32, kVariable).PopLocal(1);
        patch(c, skip, 0xB8);
        increment(c);
        c.Raw(Branch(0xB6, top - here(c)));
        patch(c, exit, 0xB8);
        shapes.emplace_back("a while loop with a branch forward inside", c.PushLocal(0).Ret());
    }
    {  // do i = i + 1 while (i < rounds)
        Code c;
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(0);
        const int32_t top = here(c);
        increment(c);
        c.PushLocal(0).D(kRounds).Op(0x15, kDouble, kVariable, 1).Raw(Branch(0xB7, top - here(c)));
        shapes.emplace_back("a loop whose test comes last", c.PushLocal(0).Ret());
    }
    {  // do i = i + 1 while (i + 0 < rounds)
        Code c;
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(0);
        const int32_t top = here(c);
        increment(c);
        c.PushLocal(0).I(0).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable);
        c.D(kRounds).Op(0x15, kDouble, kVariable, 1).Raw(Branch(0xB7, top - here(c)));
        shapes.emplace_back("a loop whose test comes last on a computed value", c.PushLocal(0).Ret());
    }
    {  // for (;;) { i = i + 1; if (i >= rounds) break }
        Code c;
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(0);
        const int32_t top = here(c);
        increment(c);
        c.PushLocal(0).D(kRounds).Op(0x15, kDouble, kVariable, 5);
        const int32_t exit = here(c);
        c.Raw(0).Raw(Branch(0xB6, top - here(c)));
        patch(c, exit, 0xB7);
        shapes.emplace_back("an endless loop left by a branch forward", c.PushLocal(0).Ret());
    }
    for (const auto& [what, code] : shapes) {
        pumps = 0;
        CCode* unit = Unit(code);
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_EQ(result.real, kRounds) << what;
        EXPECT_NE(VM_ProofFor(unit->vmBuffer, 0), nullptr) << what;
        EXPECT_GE(pumps, (kRounds - 1) / 4096) << what;  // a loop whose test comes last jumps back one time less
    }
    VM_SetMessagePump(nullptr);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Played by the runner: a room's creation code with two loops over locals. The first loop's bound
// turns into the text "10" when its counter reaches 2, so it ends at 10 (at 100 were the bound's old
// number kept); the second counts while below 3 + 1e-12, which the epsilon makes 3 (4 without it).
const char kLoopsGame[] = R"({"chunks": [
  {"tag": "GEN8", "project_name": "ProvenLoops", "window_width": 64, "window_height": 64, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create",
     "source": "var i = 0, n = 100;\nwhile (i < n) { i += 1; if (i == 2) n = \"10\"; }\nshow_debug_message(\"loop=\" + string(i));\nvar j = 0;\nwhile (j < 3.000000000001) j += 1;\nshow_debug_message(\"epsilon=\" + string(j));\ngame_end();\n",
     "asm": [
      "push.i.e 0", "conv.i.v", "pop.v.v local.i", "push.i.e 100", "conv.i.v", "pop.v.v local.n",
      "loop:", "push.v local.i", "push.v local.n", "set.v.v lt", "bf done",
      "push.v local.i", "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v local.i",
      "push.v local.i", "push.i.e 2", "conv.i.v", "set.v.v eq", "bf next",
      "push.s \"10\"", "conv.s.v", "pop.v.v local.n",
      "next:", "b loop",
      "done:", "push.s \"loop=\"", "conv.s.v", "push.v local.i", "call.i string 1", "add.v.v",
      "call.i show_debug_message 1", "popz.v",
      "push.i.e 0", "conv.i.v", "pop.v.v local.j",
      "again:", "push.v local.j", "push.d 3.000000000001", "set.d.v lt", "bf over",
      "push.v local.j", "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v local.j", "b again",
      "over:", "push.s \"epsilon=\"", "conv.s.v", "push.v local.j", "call.i string 1", "add.v.v",
      "call.i show_debug_message 1", "popz.v",
      "call.i game_end 0", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 64, "creation_code": 0}]}
]})";

TEST(ProvenLoopsRun, ALoopsTestKeepsTheTypedRulesAndTheEpsilon) {
    e2e::RunOptions options;
    options.extraArguments = {"-headless"};
    options.frameLimit = 10;
    const e2e::RunResult run = e2e::PlayDescribedGame(kLoopsGame, "ProvenLoops", options);
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(e2e::PrintedAfter(run.output, "loop="), std::vector<std::string>{"10"}) << run.output;
    EXPECT_EQ(e2e::PrintedAfter(run.output, "epsilon="), std::vector<std::string>{"3"}) << run.output;
}

// ---- arithmetic ----

TEST_F(Interpreter, ArithmeticTable) {
    struct Case {
        const char* what;
        Code code;
        uint32_t kind;
        double value;
        const char* text;   // string results
        const char* error;  // an execution error expected (first one)
    };
    std::vector<Case> cases = {
        {"i + s", Code().I(5).S(0).Op(0x0C, kString, kInt32).Op(0x07, kInt32, kVariable), VALUE_REAL, 8, nullptr,
         nullptr},
        {"s + i has no rule", Code().S(0).I(5).Op(0x0C, kInt32, kString).Raw(Word(0x9C, kDouble)), 0, 0, nullptr,
         "DoAdd :: Execution Error"},
        {"d + s truncates the text", Code().D(1.5).S(1).Op(0x0C, kString, kDouble).Op(0x07, kDouble, kVariable),
         VALUE_REAL, 3.5, nullptr, nullptr},
        {"3 * ab", Code().I(3).S(2).Op(0x08, kString, kInt32).Op(0x07, kString, kVariable), VALUE_STRING, 0, "ababab",
         nullptr},
        {"0 * ab", Code().I(0).S(2).Op(0x08, kString, kInt32).Op(0x07, kString, kVariable), VALUE_STRING, 0, "",
         nullptr},
        {"int 1 / 0", Code().I(1).I(0).Op(0x09, kInt32, kInt32).Op(0x07, kInt32, kVariable), VALUE_REAL, 0, nullptr,
         "DoDiv :: Divide by zero"},
        {"1.0 / 0.0", Code().D(1).D(0).Op(0x09, kDouble, kDouble).Op(0x07, kDouble, kVariable), VALUE_REAL, INFINITY,
         nullptr, nullptr},
        {"7.0 rem 0.5", Code().D(7).D(0.5).Op(0x0A, kDouble, kDouble).Op(0x07, kDouble, kVariable), VALUE_REAL, 0,
         nullptr, "DoRem :: Divide by zero"},
        {"-7 rem 2", Code().I(-7).I(2).Op(0x0A, kInt32, kInt32).Op(0x07, kInt32, kVariable), VALUE_REAL, -3, nullptr,
         nullptr},
        {"5.0 mod 1e-11", Code().D(5).D(1e-11).Op(0x0B, kDouble, kDouble).Op(0x07, kDouble, kVariable), VALUE_REAL, 0,
         nullptr, "DoMod :: Divide by zero"},
        {"-7 mod 2", Code().I(-7).I(2).Op(0x0B, kInt32, kInt32).Op(0x07, kInt32, kVariable), VALUE_REAL, -1, nullptr,
         nullptr},
        {"-8 shr 1", Code().I(-8).I(1).Op(0x14, kInt32, kInt32).Op(0x07, kInt32, kVariable), VALUE_REAL, -4, nullptr,
         nullptr},
        {"-8 shr 1 clearing the sign",
         Code().I(-8).I(1).Raw(Word(0x14, kInt32, kInt32, 0x8000)).Op(0x07, kInt32, kVariable), VALUE_REAL, 0x7FFFFFFC,
         nullptr, nullptr},
        {"-8 shr 1.0", Code().I(-8).D(1).Op(0x14, kDouble, kInt32).Op(0x07, kDouble, kVariable), VALUE_REAL,
         4294967292.0, nullptr, nullptr},
        {"1 shl 33", Code().I(1).I(33).Op(0x13, kInt32, kInt32).Op(0x07, kInt32, kVariable), VALUE_REAL, 2, nullptr,
         nullptr},
        {"10 - 4 from a string", Code().S(3).I(4).Op(0x0D, kInt32, kString).Op(0x07, kDouble, kVariable), VALUE_REAL, 6,
         nullptr, nullptr},
        {"bool 0 or bool 2",
         Code()
             .I(0)
             .Op(0x07, kInt32, kBool)
             .I(2)
             .Op(0x07, kInt32, kBool)
             .Op(0x0F, kBool, kBool)
             .Op(0x07, kBool, kVariable),
         VALUE_BOOL, 1, nullptr, nullptr},
        {"smallest int / -1 does not trap",
         Code()
             .I(-32768)
             .I(-32768)
             .Op(0x08, kInt32, kInt32)
             .I(2)
             .Op(0x08, kInt32, kInt32)
             .I(-1)
             .Op(0x09, kInt32, kInt32)
             .Op(0x07, kInt32, kVariable),
         VALUE_REAL, -2147483648.0, nullptr, nullptr},
        {"neg of a string cell", Code().S(0).Op(0x11, kString, 0), VALUE_REAL, -3, nullptr, nullptr},
    };
    for (auto& c : cases) {
        g_errors.clear();
        c.code.Ret();
        ScriptValue result = Run(c.code);
        if (c.error) {
            EXPECT_TRUE(Reported(c.error)) << c.what;
            continue;
        }
        EXPECT_TRUE(g_errors.empty()) << c.what << ": " << g_errors.front();
        EXPECT_EQ(result.Kind(), c.kind) << c.what;
        if (c.text)
            EXPECT_STREQ(ScriptValue_GetCString(&result) ? ScriptValue_GetCString(&result) : "", c.text) << c.what;
        else
            EXPECT_EQ(result.real, c.value) << c.what;
        ScriptValue_Free(&result);
    }
}

// The remainder truncates a real divisor to an integer: a NaN becomes 0, which must be the
// division-by-zero error, not an integer division by zero (SIGFPE).
TEST_F(Interpreter, RemainderByANaNIsADivisionByZero) {
    ScriptValue result = Run(Code().D(7).D(std::nan("")).Op(0x0A, kDouble, kDouble).Op(0x07, kDouble, kVariable).Ret());
    EXPECT_TRUE(Reported("DoRem")) << (g_errors.empty() ? "no error" : g_errors.front());
    ScriptValue_Free(&result);
}

TEST_F(Interpreter, ArrayOperandReportsBothErrorsAndLeavesAReal) {
    // local 0 becomes an array through an element store; then 1 + local0.
    Code code;
    code.I(1).Op(0x07, kInt32, kVariable);
    code.I(0).Raw(Word(0x45, kVariable, kVariable, 0xFFF9)).Raw(0x20000000u | 100000u);  // local0[0] = 1
    code.D(1).PushLocal(0).Op(0x0C, kVariable, kDouble).Ret();
    ScriptValue result = Run(code);
    ASSERT_GE(g_errors.size(), 2u);
    EXPECT_NE(g_errors[0].find("DoAdd :1: illegal array use"), std::string::npos);
    EXPECT_NE(g_errors[1].find("DoAdd :: Execution Error"), std::string::npos);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
}

// ---- stack and variables ----

TEST_F(Interpreter, PushImmediateAndUnsetReads) {
    ScriptValue minusOne = Run(Code().I(-1).Op(0x07, kInt32, kVariable).Ret());
    EXPECT_EQ(minusOne.real, -1);

    GC_SetEnabled(false);
    Run(Code().PushLocal(3).Ret());
    EXPECT_TRUE(Reported("not set before reading it.")) << (g_errors.empty() ? "" : g_errors.front());

    g_errors.clear();
    // popz.v of an unset value raises a ReferenceError, a script exception that a catch block may
    // take, not an execution error; it still pops its 16 bytes: the 5 below it is what returns.
    ScriptValue five = Run(Code().I(5).Op(0x07, kInt32, kVariable).PushLocal(2).Raw(Word(0x9E, kVariable)).Ret());
    EXPECT_FALSE(Reported("DoPopNull"));
    ASSERT_TRUE(JS_ExceptionPending());
    const ScriptValue* thrown = JS_PendingException();
    ASSERT_EQ(thrown->Kind(), VALUE_OBJECT);
    ScriptValue message;  // the stored cell, read without a reference of its own
    JS_GetProperty(thrown->obj, &message, "message");
    ASSERT_EQ(message.Kind(), VALUE_STRING);
    EXPECT_STREQ(ScriptValue_GetCString(&message), "DoPopNull : Could not find variable");
    JS_ResetExceptions();
    EXPECT_EQ(five.real, 5);
}

TEST_F(Interpreter, DupCopiesAndSwapModeOfOtherTypesIsFatal) {
    // dup.v 0 copies one value, 1 two values, 0x8001 the value one below the top.
    auto three = [](uint32_t dupField) {
        Code c;
        c.I(1).Op(0x07, kInt32, kVariable).I(2).Op(0x07, kInt32, kVariable);  // stack: 1, 2 (top)
        c.Raw(Word(0x86, kVariable, 0, dupField));
        return c;
    };
    // After dup 0: 1 2 2 -> sub gives 0 then 1 - 0 = 1.
    EXPECT_EQ(Run(three(0).Op(0x0D, kVariable, kVariable).Op(0x0D, kVariable, kVariable).Ret()).real, 1);
    // After dup 1: 1 2 1 2 -> top two subtract: 1 - 2 = -1.
    EXPECT_EQ(Run(three(1).Op(0x0D, kVariable, kVariable).Ret()).real, -1);
    // After dup 0x8001: 1 2 1 -> 2 - 1 = 1.
    EXPECT_EQ(Run(three(0x8001).Op(0x0D, kVariable, kVariable).Ret()).real, 1);

    ExitCatcher catcher;
    g_ErrorHooks.isLaunchedGame = [] { return false; };
    auto code = ExitCatcher::Run([&] { Run(Code().I(1).Raw(Word(0x86, kInt32, 0, 0x0101))); });
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(g_LastError.find("Argument type 2 currently unhandled by DoDup swap mode"), std::string::npos);
}

// ---- conversion and comparison ----

TEST_F(Interpreter, ConversionsAndComparisons) {
    auto truth = [&](Code c) { return Run(c.Op(0x07, kBool, kVariable).Ret()).real; };
    EXPECT_EQ(truth(Code().D(0.1).D(0.2).Op(0x0C, kDouble, kDouble).D(0.3).Op(0x15, kDouble, kDouble, 3)), 1);
    Math_SetEpsilon(0);
    g_MathEpsilon = 0;
    EXPECT_EQ(truth(Code().D(0.1).D(0.2).Op(0x0C, kDouble, kDouble).D(0.3).Op(0x15, kDouble, kDouble, 3)), 0);
    g_MathEpsilon = kMathDefaultEpsilon;
    EXPECT_EQ(truth(Code().S(3).D(10).Op(0x15, kDouble, kString, 3)), 1);
    EXPECT_EQ(truth(Code().S(4).D(10).Op(0x15, kDouble, kString, 3)), 0);
    EXPECT_EQ(truth(Code().S(4).D(10).Op(0x15, kDouble, kString, 4)), 1);
    EXPECT_EQ(truth(Code().I(2).I(3).Op(0x15, kInt32, kInt32, 1)), 1);
    EXPECT_EQ(truth(Code().S(5).S(5).Op(0x15, kString, kString, 3)), 1);

    EXPECT_EQ(Run(Code().D(-2.7).Op(0x07, kDouble, kInt32).Op(0x07, kInt32, kVariable).Ret()).real, -2);
    auto text = [&](Code c) {
        ScriptValue v = Run(c.Op(0x07, kString, kVariable).Ret());
        std::string s = ScriptValue_GetCString(&v) ? ScriptValue_GetCString(&v) : "";
        ScriptValue_Free(&v);
        return s;
    };
    EXPECT_EQ(text(Code().D(1e20).Op(0x07, kDouble, kString)), "1e+20");
    EXPECT_EQ(text(Code().D(0.1).Op(0x07, kDouble, kString)), "0.1");
    EXPECT_EQ(text(Code().I(1).Op(0x07, kInt32, kBool).Op(0x07, kBool, kString)), "true");
    EXPECT_EQ(text(Code().I(0).Op(0x07, kInt32, kBool).Op(0x07, kBool, kString)), "false");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();

    Run(Code().S(4).Op(0x07, kString, kBool).Ret());
    EXPECT_TRUE(Reported("unable to convert string \"xyz\" to bool"));
}

// A string value converted to a number gives up its one reference to the string: a local that
// holds the same string keeps it.
// A string constant's pushes share one record with the string table, and a table replaced under
// it gives its own texts; the joined strings the additions make are freed whole.
TEST_F(Interpreter, StringConstantsShareTheirTablesRecordAndFollowTheTable) {
    const Code join =
        Code().S(2).Op(0x07, kString, kVariable).S(4).Op(0x07, kString, kVariable).Op(0x0C, kVariable, kVariable);
    Code twice = join;
    twice.S(2).Op(0x07, kString, kVariable).Op(0x0C, kVariable, kVariable).Ret();
    for (int round = 0; round < 3; ++round) {
        ScriptValue result = Run(twice);
        ASSERT_EQ(result.Kind(), VALUE_STRING);
        EXPECT_STREQ(ScriptValue_GetCString(&result), "abxyzab");
        EXPECT_EQ(result.str->refCount, 1);
        ScriptValue_Free(&result);
    }
    ScriptValue pushed = Run(Code().S(2).Op(0x07, kString, kVariable).Ret());
    ScriptValue again = Run(Code().S(2).Op(0x07, kString, kVariable).Ret());
    EXPECT_EQ(pushed.str, again.str) << "one record for the entry";
    VM_SetGameStrings({"3", "2.7", "cd", "10", "xyz", ""});
    ScriptValue replaced = Run(Code().S(2).Op(0x07, kString, kVariable).Ret());
    EXPECT_STREQ(ScriptValue_GetCString(&replaced), "cd");
    EXPECT_STREQ(ScriptValue_GetCString(&pushed), "ab") << "a value already made keeps its text";
    EXPECT_EQ(pushed.str->refCount, 2) << "the two values'; the entry gave back every reference it held";
    for (ScriptValue* value : {&pushed, &again, &replaced}) ScriptValue_Free(value);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// The table's entry hands out references it took a batch at a time, and takes back those values
// give up; whatever the order, once the entry goes a record counts exactly its holders.
TEST_F(Interpreter, TableRecordsCountExactlyTheirHoldersOnceTheEntryGoes) {
    std::vector<const char*> table(2000, "other");
    table[0] = "kept";
    VM_SetGameStrings(table);
    RefString* record = VM_GameStringRecord(0);
    ASSERT_NE(record, nullptr);
    std::vector<RefString*> held = {record};
    // More than one batch handed out, some given back and taken again, one taken by the count;
    // the entries grow in between.
    for (int i = 0; i < 70000; ++i) held.push_back(VM_GameStringRecord(0));
    RefString* last = VM_GameStringRecord(1999);
    EXPECT_STREQ(last->text, "other");
    VM_ReleaseString(last);
    for (int i = 0; i < 30000; ++i) {
        VM_ReleaseString(held.back());
        held.pop_back();
    }
    for (int i = 0; i < 100; ++i) {
        VM_ShareString(record);
        held.push_back(record);
    }
    RefString_AddRef(record);
    held.push_back(record);
    for (RefString* each : held) ASSERT_EQ(each, record);
    VM_ReleaseString(nullptr);
    VM_ShareString(nullptr);
    table[0] = "changed";
    VM_SetGameStrings(table);
    RefString* replacement = VM_GameStringRecord(0);
    EXPECT_STREQ(replacement->text, "changed");
    EXPECT_EQ(record->refCount, static_cast<int32_t>(held.size())) << "the entry's references given back";
    // The old record, no longer the entry's, is given back by its count.
    while (held.size() > 1) {
        VM_ReleaseString(held.back());
        held.pop_back();
    }
    EXPECT_EQ(record->refCount, 1);
    EXPECT_STREQ(record->text, "kept");
    VM_ReleaseString(record);
    VM_ResetStrings();
    EXPECT_EQ(replacement->refCount, 1) << "only the caller's left once the table's references are gone";
    EXPECT_STREQ(replacement->text, "changed");
    VM_ReleaseString(replacement);
}

TEST_F(Interpreter, AStringValueConvertedToANumberReleasesItsStringOnce) {
    for (uint32_t to : {kDouble, kInt32, kInt64, kBool}) {
        Code code;
        code.S(0).Op(0x07, kString, kVariable).S(0).Op(0x07, kString, kVariable).Op(0x0C, kVariable, kVariable);
        code.PopLocal(0).PushLocal(0).Op(0x07, kVariable, to).Op(0x07, to, kVariable).PopLocal(1);
        ScriptValue v = Run(code.PushLocal(0).Ret());
        ASSERT_EQ(v.Kind(), VALUE_STRING) << "to type " << to;
        EXPECT_STREQ(ScriptValue_GetCString(&v), "33") << "to type " << to;
        EXPECT_EQ(v.str->refCount, 1) << "to type " << to;
        ScriptValue_Free(&v);
    }
}

// ---- control flow ----

TEST_F(Interpreter, BreakChecksArrayIndexes) {
    struct Case {
        int16_t index;
        const char* error;
    };
    for (const Case& c : {Case{0, nullptr}, Case{31999, nullptr}, Case{-1, "Array index must be positive"}}) {
        g_errors.clear();
        Code code;
        code.I(c.index).Raw(0xFFFFFFFFu).Op(0x07, kInt32, kVariable).Ret();
        EXPECT_EQ(Run(code).real, c.index);
        if (c.error)
            EXPECT_TRUE(Reported(c.error));
        else
            EXPECT_TRUE(g_errors.empty()) << c.index;
    }
    g_errors.clear();
    Code big;
    big.D(32000).Op(0x07, kDouble, kInt32).Raw(0xFFFFFFFFu).Ret();
    Run(big);
    EXPECT_TRUE(Reported("Array index must be < 32000"));
}

TEST_F(Interpreter, ScriptCallsReturnsAndExits) {
    // argument0 + argument1 through the argument instance (-13), returned with ret.v.
    Code add;
    add.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | 0);
    add.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | 1);
    add.Op(0x0C, kVariable, kVariable).Ret();
    int32_t adder = Script("adder", add);
    Code caller;
    caller.I(40).Op(0x07, kInt32, kVariable).I(2).Op(0x07, kInt32, kVariable).Call(100000 + adder, 2).Ret();
    EXPECT_EQ(Run(caller).real, 42);

    // exit inside a nested call gives the caller 0.
    int32_t exits = Script("exits", Code().I(9).Op(0x07, kInt32, kVariable).Raw(Word(0x9D, 0)));
    EXPECT_EQ(Run(Code().Call(100000 + exits, 0).Ret()).real, 0);

    // A script with a compiled entry only gives 0 to bytecode.
    int32_t compiledOnly = Script_Add("compiled_only", 3);
    EXPECT_EQ(Run(Code().D(7).Op(0x07, kDouble, kVariable).Call(100000 + compiledOnly, 1).Ret()).real, 0);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// While a frame is profiled every script call opens a marker named by the called unit and its
// return closes it, whichever way the call goes: from the execution's own code, a recursion the
// decoded loop runs in place, and a call that ends by exit. Without profiling none opens.
std::string g_markerTrace;

TEST_F(Interpreter, EveryScriptCallOpensAndClosesItsProfilerMarker) {
    Code add;
    add.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | 0);
    add.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | 1);
    add.Op(0x0C, kVariable, kVariable).Ret();
    const int32_t adder = Script("adder", add);
    const int32_t depth = Script_Add("depth", -1);
    Script_GetByIndex(depth)->code = Unit(Code().Depth(depth), 4, "depth");
    m_codes.pop_back();
    const int32_t exits = Script("exits", Code().I(9).Op(0x07, kInt32, kVariable).Raw(Word(0x9D, 0)));
    Script_GetByIndex(adder)->code->index = 11;
    Script_GetByIndex(depth)->code->index = 12;
    Script_GetByIndex(exits)->code->index = 13;
    g_markerTrace.clear();
    g_ProfilerMarkers.push = [](uint32_t kind, uint32_t id) {
        g_markerTrace += "+" + std::to_string(kind) + ":" + std::to_string(id) + " ";
    };
    g_ProfilerMarkers.pop = [] { g_markerTrace += "- "; };
    const Code callsAdder =
        Code().I(40).Op(0x07, kInt32, kVariable).I(2).Op(0x07, kInt32, kVariable).Call(100000 + adder, 2);
    g_ProfilingThisFrame = true;
    const double sum = Run(Code(callsAdder).Ret()).real;
    const std::string adderTrace = g_markerTrace;
    g_markerTrace.clear();
    const double deep = Run(Code().I(3).Op(0x07, kInt32, kVariable).Call(100000 + depth, 1).Ret()).real;
    const std::string depthTrace = g_markerTrace;
    g_markerTrace.clear();
    Run(Code().Call(100000 + exits, 0).Ret());
    const std::string exitTrace = g_markerTrace;
    g_ProfilingThisFrame = false;
    g_markerTrace.clear();
    Run(Code(callsAdder).Ret());
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(deep, 6);
    EXPECT_EQ(adderTrace, "+1:11 - ");
    EXPECT_EQ(depthTrace, "+1:12 +1:12 +1:12 +1:12 - - - - ");
    EXPECT_EQ(exitTrace, "+1:13 - ");
    EXPECT_EQ(g_markerTrace, "");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// The same call, run again after the script table was freed and filled anew, calls the script now
// at its index, and after the table was emptied reports the script missing.
TEST_F(Interpreter, ACallFindsTheScriptTableAsItIsNow) {
    const int32_t first = Script("one", Code().I(1).Op(0x07, kInt32, kVariable).Ret());
    CCode* caller = Unit(Code().Call(100000 + first, 0).Ret());
    auto run = [&] {
        ScriptValue result;
        VM_ExecuteCode(caller, nullptr, nullptr, &result, nullptr, 0, nullptr);
        return result;
    };
    EXPECT_EQ(run().real, 1);
    Script_FreeAll(true);
    ASSERT_EQ(Script("two", Code().I(2).Op(0x07, kInt32, kVariable).Ret()), first);
    EXPECT_EQ(run().real, 2);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    Script_FreeAll(true);
    run();
    EXPECT_TRUE(Reported("non-existent script"));
}

// Script calls nest inside one execution: the calls they suspend are found innermost first with
// their code, arguments and program counter, and the debugger's call stack lists them.
TEST_F(Interpreter, NestedCallsAreFoundInnermostFirstAndListedInTheCallStack) {
    static std::vector<VMNestedCall> seen;
    static std::string pausedState;
    static double firstArgument = 0;
    seen.clear();
    pausedState.clear();
    Function_Add(
        "vm_test_look",
        [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
            VMNestedCall calls[4];
            seen.assign(calls, calls + VM_NestedCalls(g_VMCurrentFrame, calls, 4));
            if (!seen.empty() && seen[0].arguments) firstArgument = seen[0].arguments[0].real;
            VMNestedCall one[1];
            EXPECT_EQ(VM_NestedCalls(g_VMCurrentFrame, one, 1), 1) << "the limit holds";
            IBuffer out(64, eBuffer_Grow, 1);
            Debug_WritePausedState(&out, 64);
            pausedState.assign(reinterpret_cast<const char*>(out.m_pData), size_t(out.m_UsedSize));
            result = ScriptValue::Real(1);
        },
        0);
    int32_t look = -1;
    ASSERT_TRUE(Function_Find("vm_test_look", &look));
    const int32_t inner = Script("inner", Code().Call(look, 0).Ret());
    const int32_t middle = Script("middle", Code().Call(100000 + inner, 0).Ret());
    Code outer;
    outer.D(5).Op(0x07, kDouble, kVariable).Call(100000 + middle, 1).Ret();
    EXPECT_EQ(Run(outer).real, 1);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_STREQ(seen[0].code->name, "middle");
    EXPECT_EQ(seen[0].argumentCount, 1);
    EXPECT_EQ(firstArgument, 5);
    EXPECT_STREQ(seen[1].code->name, "gml_test");
    EXPECT_EQ(seen[1].argumentCount, 0);
    EXPECT_GT(seen[1].pc, 0) << "where the outer code called";

    // Paused state with only the call stack asked for: where (12 bytes), self and other, an empty
    // locals count, no instance, then the current call's arguments (none) and the entries.
    ASSERT_GE(pausedState.size(), 44u);
    uint32_t word = 0;
    std::memcpy(&word, pausedState.data() + 32, 4);
    EXPECT_EQ(word, 2u) << "the two suspended calls";
    uint64_t address = 0;
    std::memcpy(&address, pausedState.data() + 36, 8);
    EXPECT_EQ(address, Debug_CodeAddress(seen[0].code));
}

// A call's locals object is made by its first store to a local: a script that only reads its
// arguments makes no object, and one that stores a local makes one that leaves the object table
// when the call returns.
TEST_F(Interpreter, OnlyACallThatStoresALocalMakesALocalsObject) {
    static int32_t made = 0;
    made = 0;
    g_ObjectAllocationProbe = [] { ++made; };
    Code twice;
    twice.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    twice.I(2).Op(0x07, kInt32, kVariable).Op(0x08, kVariable, kVariable).Ret();  // argument0 * 2
    const int32_t doubler = Script("twice", twice);
    Code stores;
    stores.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u).PopLocal(1).PushLocal(1).Ret();
    const int32_t keeper = Script("stores", stores);
    const int32_t tableBefore = g_ObjectTable.count;

    struct Case {
        int32_t script;
        int32_t calls;
        int32_t objects;
    } cases[] = {{doubler, 3, 0}, {keeper, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Script_GetByIndex(c.script)->name);
        made = 0;
        Code caller;
        caller.I(5).Op(0x07, kInt32, kVariable).Call(100000 + c.script, 1);
        for (int32_t i = 1; i < c.calls; ++i) caller.Call(100000 + c.script, 1);
        EXPECT_EQ(Run(caller.Ret()).real, c.script == doubler ? 5 * 8 : 5);
        EXPECT_EQ(made, c.objects);
        EXPECT_EQ(g_ObjectTable.count, tableBefore);
    }
    g_ObjectAllocationProbe = nullptr;
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(Interpreter, DeepNestingGrowsTheStackAndKeepsValues) {
    const int32_t self = Script_Add("depth", -1);
    Code body;
    body.Depth(self);
    Script_GetByIndex(self)->code = Unit(body, 4, "depth");
    m_codes.pop_back();
    ScriptValue result = Run(Code().I(200).Op(0x07, kInt32, kVariable).Call(100000 + self, 1).Ret());
    EXPECT_EQ(result.real, 200 * 201 / 2);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A unit entered past its buffer's start (one entry of several in a buffer): each call of its
// recursion goes on at that entry, not at the buffer's first instruction.
TEST_F(Interpreter, ARecursionOfAUnitEnteredPastItsBuffersStartGoesOnAtItsEntry) {
    Code body;
    body.I(99).Op(0x07, kInt32, kVariable).Ret();  // another entry's code, before this unit's
    const auto entry = static_cast<int32_t>(body.words.size() * 4);
    const int32_t self = Script_Add("entered", -1);
    body.Depth(self);
    CCode* unit = Unit(body, 4, "entered");
    unit->startOffset = entry;
    Script_GetByIndex(self)->code = unit;
    m_codes.pop_back();

    EXPECT_EQ(Run(Code().I(30).Op(0x07, kInt32, kVariable).Call(100000 + self, 1).Ret()).real, 30 * 31 / 2);
    EXPECT_NE(VM_ProofFor(unit->vmBuffer, entry), nullptr) << "the recursion ran in the decoded loop";
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A call without arguments returns into the cells its record held: the caller goes on where it
// called, whatever the value returned.
TEST_F(Interpreter, ARecursionWithoutArgumentsGoesOnWhereEachCallWasMade) {
    static int32_t left = 0;
    Function_Add(
        "vm_test_count_down",
        [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
            result = ScriptValue::Real(left > 0 ? left-- : 0);
        },
        0);
    int32_t countDown = -1;
    ASSERT_TRUE(Function_Find("vm_test_count_down", &countDown));
    // f(): count_down() <= 0 ? 0.25 : 1.5 + f()
    const int32_t self = Script_Add("counts", -1);
    Code body;
    body.Call(countDown, 0).I(0).Op(0x07, kInt32, kVariable).Op(0x15, kVariable, kVariable, 2);
    body.Raw(Branch(0xB8, 6));
    body.D(0.25).Op(0x07, kDouble, kVariable).Ret();
    body.D(1.5).Op(0x07, kDouble, kVariable).Call(100000 + self, 0).Op(0x0C, kVariable, kVariable).Ret();
    Script_GetByIndex(self)->code = Unit(body, 4, "counts");
    m_codes.pop_back();

    for (int32_t depth : {1, 7, 40}) {
        SCOPED_TRACE(depth);
        left = depth;
        EXPECT_EQ(Run(Code().Call(100000 + self, 0).Ret()).real, 1.5 * depth + 0.25);
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// + - * / of two values that are no pair of pushes (here a constant and a call's result) each
// compute their own operation.
TEST_F(Interpreter, ArithmeticOnACallsResultComputesEachOperation) {
    const int32_t two = Script("two", Code().I(2).Op(0x07, kInt32, kVariable).Ret());
    const struct {
        uint32_t opcode;
        double expected;
    } cases[] = {{0x0C, 9}, {0x0D, 5}, {0x08, 14}, {0x09, 3.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        Code code;
        code.I(7).Op(0x07, kInt32, kVariable).Call(100000 + two, 0).Op(c.opcode, kVariable, kVariable).Ret();
        EXPECT_EQ(Run(code).real, c.expected);
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A recursion calls and returns without leaving the decoded loop: every call keeps its own locals
// and arguments across the calls below it, the listing finds them in each suspended call, and each
// call's locals object goes when it returns.
TEST_F(Interpreter, EachCallOfARecursionKeepsItsOwnLocalsAndArguments) {
    struct Listed {
        double argument;
        double local;
    };
    static std::vector<Listed> listed;
    listed.clear();
    Function_Add(
        "vm_test_list_calls",
        [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
            VMNestedCall calls[8];
            const int32_t count = VM_NestedCalls(g_VMCurrentFrame, calls, 8);
            for (int32_t i = 0; i < count; ++i) {
                const ScriptValue* local = calls[i].locals ? calls[i].locals->FindIndexedSlot(0) : nullptr;
                listed.push_back(
                    {calls[i].argumentCount > 0 ? calls[i].arguments[0].real : -1, local ? local->real : -1});
            }
            result = ScriptValue::Real(0);
        },
        0);
    int32_t list = -1;
    ASSERT_TRUE(Function_Find("vm_test_list_calls", &list));
    static int32_t made = 0;
    made = 0;
    g_ObjectAllocationProbe = [] { ++made; };
    const int32_t tableBefore = g_ObjectTable.count;

    // f(n): k = n * 10; n <= 0 ? list() + k : f(n - 1) + k
    Code body;
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    body.I(10).Op(0x07, kInt32, kVariable).Op(0x08, kVariable, kVariable).PopLocal(0);
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    body.I(0).Op(0x07, kInt32, kVariable).Op(0x15, kVariable, kVariable, 2);
    body.Raw(Branch(0xB8, 7));
    body.Call(list, 0).PushLocal(0).Op(0x0C, kVariable, kVariable).Ret();
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    body.I(1).Op(0x07, kInt32, kVariable).Op(0x0D, kVariable, kVariable);
    const int32_t self = Script_Add("keeps", -1);
    body.Call(100000 + self, 1).PushLocal(0).Op(0x0C, kVariable, kVariable).Ret();
    Script_GetByIndex(self)->code = Unit(body, 4, "keeps");
    m_codes.pop_back();

    EXPECT_EQ(Run(Code().I(4).Op(0x07, kInt32, kVariable).Call(100000 + self, 1).Ret()).real, 100);
    ASSERT_EQ(listed.size(), 5u) << "four suspended calls of the recursion and the outer code";
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].argument, static_cast<double>(i + 1));
        EXPECT_EQ(listed[i].local, 10.0 * static_cast<double>(i + 1));
    }
    EXPECT_EQ(made, 5);
    EXPECT_EQ(g_ObjectTable.count, tableBefore);
    g_ObjectAllocationProbe = nullptr;
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A call that made a function keeps its locals object as the function's scope when it returns: the
// caller it returns to reads its own locals again, not the ones kept.
TEST_F(Interpreter, ARecursionThatMakesFunctionsReadsEachCallsOwnLocals) {
    int32_t makeFunction = -1;
    if (!Function_Find("@@script_ref@@", &makeFunction)) Function_AddTable(JavaScript_InternalBuiltins);
    ASSERT_TRUE(Function_Find("@@script_ref@@", &makeFunction));
    // f(n): k = n * 10; h = a function of f (its scope this call's locals); n <= 0 ? k : f(n - 1) + k
    const int32_t self = Script_Add("closes", -1);
    Code body;
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    body.I(10).Op(0x07, kInt32, kVariable).Op(0x08, kVariable, kVariable).PopLocal(0);
    body.D(FUNCTION_SCRIPT_BASE + self).Op(0x07, kDouble, kVariable).Call(makeFunction, 1).PopLocal(1);
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    body.I(0).Op(0x07, kInt32, kVariable).Op(0x15, kVariable, kVariable, 2);
    body.Raw(Branch(0xB8, 4));
    body.PushLocal(0).Ret();
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    body.I(1).Op(0x07, kInt32, kVariable).Op(0x0D, kVariable, kVariable);
    body.Call(100000 + self, 1).PushLocal(0).Op(0x0C, kVariable, kVariable).Ret();
    Script_GetByIndex(self)->code = Unit(body, 4, "closes");
    m_codes.pop_back();

    EXPECT_EQ(Run(Code().I(6).Op(0x07, kInt32, kVariable).Call(100000 + self, 1).Ret()).real, 210);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// An argument that holds a reference is released once by the return of each call that took it.
TEST_F(Interpreter, ARecursionReleasesEachCallsArguments) {
    // f(s, n): n <= 0 ? s : f(s, n - 1)
    Code body;
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | 1);
    body.I(0).Op(0x07, kInt32, kVariable).Op(0x15, kVariable, kVariable, 2);
    body.Raw(Branch(0xB8, 4));
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u).Ret();
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | 1);
    body.I(1).Op(0x07, kInt32, kVariable).Op(0x0D, kVariable, kVariable);
    body.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
    const int32_t self = Script_Add("passes", -1);
    body.Call(100000 + self, 2).Ret();
    Script_GetByIndex(self)->code = Unit(body, 4, "passes");
    m_codes.pop_back();

    Code outer;
    outer.I(50).Op(0x07, kInt32, kVariable).S(2).Op(0x07, kString, kVariable).Call(100000 + self, 2).Ret();
    ScriptValue result = Run(outer);
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_STREQ(ScriptValue_GetCString(&result), "ab");
    VM_ResetStrings();  // the string table's own reference of the constant's record
    EXPECT_EQ(result.str->refCount, 1) << "every call's copy released";
    ScriptValue_Free(&result);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Slot records are reused between executions: a new one finds every record it has not written
// plain, whatever an earlier, deeper execution left.
TEST_F(Interpreter, AnExecutionStartsWithPlainSlotRecords) {
    // deep(n): n <= 0 ? 0 : n + deep(n - 1), values held on the stack across each call.
    const int32_t deep = Script_Add("deep", -1);
    Code body;
    body.Depth(deep);
    Script_GetByIndex(deep)->code = Unit(body, 4, "deep");
    m_codes.pop_back();

    static size_t staleRecords = 0;
    staleRecords = 0;
    Function_Add(
        "vm_test_stale_records",
        [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
            const VMCallFrame* frame = g_VMCurrentFrame;
            for (size_t i = frame->cellKindsUsed; i < frame->cellKinds.size(); ++i)
                staleRecords += frame->cellKinds[i] != kSlotPlain;
            result = ScriptValue::Real(0);
        },
        0);
    int32_t probe = -1;
    ASSERT_TRUE(Function_Find("vm_test_stale_records", &probe));
    // 400 deep outgrows the first stack block: the grown block and its records are kept for the
    // next execution.
    for (int16_t depth : {20, 400, 20, 400, 400}) {
        ScriptValue sum = Run(Code().I(depth).Op(0x07, kInt32, kVariable).Call(100000 + deep, 1).Ret());
        EXPECT_EQ(sum.real, depth * (depth + 1) / 2);
        Run(Code().Call(probe, 0).Ret());
    }
    EXPECT_EQ(staleRecords, 0u);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(Interpreter, EndlessRecursionIsAStackOverflowNotACrash) {
    int32_t self = Script_Add("forever", -1);
    Script_GetByIndex(self)->code = Unit(Code().Call(100000 + self, 0).Ret(), 0, "forever");
    m_codes.pop_back();
    ExitCatcher catcher;
    g_ErrorHooks.isLaunchedGame = [] { return false; };
    auto code = ExitCatcher::Run([&] { Run(Code().Call(100000 + self, 0)); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_NE(g_LastError.find("Stack overflow detected - forever"), std::string::npos);
}

TEST_F(Interpreter, BuiltinCallsPadMissingArgumentsWithUndefined) {
    static int seen = -1;
    static uint32_t secondKind = 0;
    seen = -1;
    Function_Add(
        "vm_test_two",
        [](ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
            seen = argc;
            secondKind = args[1].Kind();
            result = ScriptValue::Real(args[0].real * 2);
        },
        2);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("vm_test_two", &index));
    EXPECT_EQ(Run(Code().I(21).Op(0x07, kInt32, kVariable).Call(index, 1).Ret()).real, 42);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(secondKind, VALUE_UNDEFINED);
}

// Arguments pushed above a 4-byte cell lie off a value's alignment: a called script still finds
// them aligned where it reads them, and the caller's cells are where it left them.
TEST_F(Interpreter, AScriptFindsItsArgumentsAlignedAfterAFourByteCell) {
    static uintptr_t misaligned = 0;
    misaligned = 1;
    Function_Add(
        "vm_test_arguments_aligned",
        [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
            misaligned = reinterpret_cast<uintptr_t>(g_CurrentArguments) % alignof(ScriptValue);
            result = ScriptValue::Real(0);
        },
        0);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("vm_test_arguments_aligned", &index));
    Code reads;  // vm_test_arguments_aligned(); return argument0
    reads.Call(index, 0).Raw(Word(0x9E, kVariable)).Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u).Ret();
    int32_t script = Script("reads", reads);
    Code caller;  // 5 stays below as an int32 cell; argument 20; the result is added to the 5
    caller.I(5).D(20).Op(0x07, kDouble, kVariable).Call(100000 + script, 1);
    caller.Op(0x0C, kVariable, kInt32).Ret();
    EXPECT_EQ(Run(caller).real, 25);
    EXPECT_EQ(misaligned, 0u);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Ids from 500000 up are extension functions: they get the arguments in order as one array.
TEST_F(Interpreter, ExtensionIdsCallTheExtensionTable) {
    static int32_t calledId = -1;
    calledId = -1;
    Function_SetExtensionCaller([](int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result) {
        calledId = id;
        *result = ScriptValue::Real(argc == 2 ? args[0].real * 10 + args[1].real : -1);
        return true;
    });
    const Code call = Code().I(7).Op(0x07, kInt32, kVariable).I(5).Op(0x07, kInt32, kVariable);
    EXPECT_EQ(Run(Code(call).Call(FUNCTION_EXTENSION_BASE, 2).Ret()).real, 57);
    EXPECT_EQ(calledId, 0);
    EXPECT_EQ(Run(Code(call).Call(FUNCTION_EXTENSION_BASE + 12, 2).Ret()).real, 57);
    EXPECT_EQ(calledId, 12);
    Function_SetExtensionCaller(nullptr);
    EXPECT_EQ(Run(Code(call).Call(FUNCTION_EXTENSION_BASE + 12, 2).Ret()).real, 0) << "no extension: real 0";
}

TEST_F(Interpreter, OuterLocalsAndOuterArgumentsFollowTheLocalsChain) {
    // The running call's locals (inner) were made by a call whose locals (outer) hold local 3 and
    // the arguments {7, 8}.
    VLObjectBase* outer = VLObjectBase_Alloc(0, VALUE_UNSET, false);
    VLObjectBase* inner = VLObjectBase_Alloc(0, VALUE_UNSET, false);
    inner->prototype = outer;
    *outer->FindOrAllocSlot(3) = ScriptValue::Real(5);
    ScriptValue* arguments = outer->GetOrAddSlotByName("arguments");
    ScriptValue seven = ScriptValue::Real(7), eight = ScriptValue::Real(8);
    ScriptValue_SetElement(arguments, &seven, 0);
    ScriptValue_SetElement(arguments, &eight, 1);
    ASSERT_EQ(arguments->Kind(), VALUE_ARRAY);

    auto outerLocal = [](Code& c, uint32_t opcode, int32_t slot) {
        c.Raw(Word(opcode, kVariable, opcode == 0x45 ? kVariable : 0, 0xFFF4)).Raw(0xA0000000u | (100000u + slot));
    };
    auto argument = [](Code& c, uint32_t opcode, int32_t number, int32_t depth) {
        c.Raw(Word(opcode, kVariable, opcode == 0x45 ? kVariable : 0, 0xFFF3))
            .Raw(0xA0000000u | static_cast<uint32_t>(depth << 8 | number));
    };
    Code code;
    outerLocal(code, 0xC0, 3);
    argument(code, 0xC0, 1, 1);
    code.Op(0x0C, kVariable, kVariable);
    outerLocal(code, 0x45, 3);  // outer's local 3 = 5 + 8
    code.I(1).Op(0x07, kInt32, kVariable);
    outerLocal(code, 0x45, 6);  // set nowhere: the running call's own local
    code.I(9).Op(0x07, kInt32, kVariable);
    argument(code, 0x45, 0, 1);  // outer's argument 0 = 9
    outerLocal(code, 0xC0, 3);
    code.Ret();
    ScriptValue result;
    VM_ExecuteCode(Unit(code), nullptr, nullptr, &result, inner, 0, nullptr);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    EXPECT_EQ(result.real, 13);
    EXPECT_EQ(outer->FindSlot(3)->real, 13);
    EXPECT_EQ(inner->FindSlot(3), nullptr);
    ASSERT_NE(inner->FindSlot(6), nullptr);
    EXPECT_EQ(inner->FindSlot(6)->real, 1);
    ScriptValue first;
    ASSERT_TRUE(ScriptValue_GetElement(&first, arguments, 0));
    EXPECT_EQ(first.real, 9);

    // A scope beyond the chain's end takes no store.
    Code beyond;
    beyond.I(1).Op(0x07, kInt32, kVariable);
    argument(beyond, 0x45, 0, 2);
    VM_ExecuteCode(Unit(beyond), nullptr, nullptr, nullptr, inner, 0, nullptr);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("Unable to find any instance for argument scope '0 / 2'"), std::string::npos);
    inner->prototype = nullptr;
    VLObjectBase_Free(inner, false);
    VLObjectBase_Free(outer, false);
}

TEST_F(Interpreter, AReferenceThroughAStackValueTakesItsValuesOffTheStack) {
    // 42, then the container 7 (and for -10 the key 8) below a push.v: the read fails, and the
    // value left under it is still 42.
    for (int32_t instance : {-9, -10}) {
        g_errors.clear();
        Code code;
        code.I(42).Op(0x07, kInt32, kVariable).I(7).Op(0x07, kInt32, kVariable);
        if (instance == -10) code.I(8).Op(0x07, kInt32, kVariable);
        code.Raw(Word(0xC0, kVariable, 0, static_cast<uint32_t>(instance) & 0xFFFF)).Raw(0xA0000000u | 100003u);
        code.Raw(Word(0x9E, kVariable)).Ret();
        EXPECT_EQ(Run(code).real, 42) << instance;
        EXPECT_FALSE(g_errors.empty()) << instance;
    }
}

// An instance id read from the stack near the top of the int range, which the reference's bit 30
// moves up by 100000: refused by the stack check, never added in 32 bits.
TEST_F(Interpreter, AnInstanceIdPastTheRangeOfIdsIsRefused) {
    const uint32_t reference = 0xC0000000u | 100003u;  // no index, +100000, instance from the stack
    auto pushId = [](Code& code, uint32_t id) { code.Raw(Word(0xC0, kInt32)).Raw(id); };
    for (uint32_t id : {0x7FFFFFFFu, 0x7FFE7960u}) {
        Code push, popValue, popInt;
        pushId(push, id);
        push.Raw(Word(0xC0, kVariable)).Raw(reference).Ret();
        popValue.I(1).Op(0x07, kInt32, kVariable);
        pushId(popValue, id);
        popValue.Raw(Word(0x45, kVariable, kVariable)).Raw(reference);
        pushId(popInt, id);
        popInt.I(1).Op(0x07, kInt32, kVariable).Raw(Word(0x45, kInt32, kVariable)).Raw(reference);
        for (const Code* code : {&push, &popValue, &popInt}) {
            g_errors.clear();
            Run(*code);
            EXPECT_TRUE(Reported("names an instance past the range of ids"))
                << id << ": " << (g_errors.empty() ? "" : g_errors.front());
        }
    }
}

// ---- listing and lines ----

TEST_F(Interpreter, ListingLineLayout) {
    uint32_t words[] = {Word(0x84, kInt32, 0, 5), Branch(0xB6, -2)};
    VMBuffer buffer;
    buffer.data = reinterpret_cast<const uint8_t*>(words);
    buffer.size = sizeof words;
    int32_t length = 0;
    std::string line = VM_ListingLine(&buffer, 0, &length);
    EXPECT_EQ(length, 4);
    // "[address] 00000000 : 05000284" then padding to 25 characters, "push.i.i" padded to 10, "\n".
    std::string tail = line.substr(line.find(']'));
    EXPECT_EQ(tail, "] 00000000 : 05000284                 push.i.i  \n");
    std::string branch = VM_ListingLine(&buffer, 4, &length);
    EXPECT_NE(branch.find("b         0xfffffffc"), std::string::npos) << branch;
    EXPECT_STREQ(VM_OpcodeName(0x99), "call");
    EXPECT_STREQ(VM_OpcodeName(0x42), "unknown");
}

TEST_F(Interpreter, LineTableAndSourceLines) {
    LineTableEntry entries[] = {{0, 5}, {16, 40}};
    VMBuffer table;
    table.data = reinterpret_cast<const uint8_t*>(entries);
    table.size = sizeof entries;
    EXPECT_EQ(LineTable_Find(&table, 12), &entries[0]);
    EXPECT_EQ(LineTable_Find(&table, 16), &entries[1]);
    EXPECT_EQ(LineTable_Find(&table, 400), &entries[1]);
    EXPECT_EQ(LineTable_Find(nullptr, 0), nullptr);

    const char* source = "a = 1;\nb = 2;\nc = 3";
    LineTableEntry start{0, 0}, third{0, 16};
    EXPECT_EQ(Source_LineAt(&start, source, nullptr), 1);
    EXPECT_EQ(Source_LineAt(&third, source, nullptr), 3);
    EXPECT_STREQ(SourceLine_Text(&third, source), "c = 3");
    EXPECT_STREQ(SourceLine_Text(nullptr, source), "<unknown source line>");
    std::string longLine(300, 'x');
    EXPECT_EQ(std::strlen(SourceLine_Text(&start, longLine.c_str())), 255u);
}

// ---- debugger hooks ----

TEST_F(Interpreter, BreakpointTableHoldsTwoHundredFiftyFive) {
    std::vector<uint32_t> words(300, Word(0x9E, 15));
    auto* base = reinterpret_cast<uint8_t*>(words.data());
    for (int i = 0; i < 256; ++i) Breakpoint_Add(base + 4 * i, nullptr, 0);
    EXPECT_NE(Breakpoint_Find(base + 4 * 254), nullptr);
    EXPECT_EQ(Breakpoint_Find(base + 4 * 255), nullptr);
    Debug_MarkBreakpoints();
    EXPECT_EQ(words[0], kBreakWord);
    Breakpoint_RestoreAll();
    EXPECT_EQ(words[0], Word(0x9E, 15));
}

TEST_F(Interpreter, ConditionsDecideWhetherABreakpointPauses) {
    g_LoadedGame.hasHeader = true;
    g_LoadedGame.header.modelVersion = 2;
    static int stops = 0;
    stops = 0;
    g_VMDebugHooks.stopped = [] { ++stops; };
    struct Case {
        Code condition;
        int stops;
    };
    std::vector<Case> cases = {
        {Code().D(0.4).Op(0x07, kDouble, kVariable).Ret(), 0},
        {Code().D(0.6).Op(0x07, kDouble, kVariable).Ret(), 1},
        {Code().Raw(Branch(0xB6, 99)), 1},  // an error in the condition pauses
    };
    for (auto& c : cases) {
        stops = 0;
        Code code;
        code.I(3).Op(0x07, kInt32, kVariable).Ret();
        CCode* unit = Unit(code);
        auto* first = const_cast<uint8_t*>(unit->vmBuffer->data);
        Breakpoint_Add(first, reinterpret_cast<const uint8_t*>(c.condition.words.data()),
                       static_cast<int32_t>(c.condition.words.size() * 4));
        Debug_MarkBreakpoints();
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
        Breakpoint_RestoreAll();
        Breakpoint_ResetAll();
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(result.real, 3);  // the replaced instruction still ran
    }
    g_LoadedGame.hasHeader = false;
}

// A unit that already ran keeps no stale picture of its code: a breakpoint set over one of its
// instructions afterwards stops there, and the instruction still runs.
TEST_F(Interpreter, ABreakpointSetInCodeThatAlreadyRanStops) {
    static int stops = 0;
    stops = 0;
    g_VMDebugHooks.stopped = [] { ++stops; };
    Code code;
    code.I(3).Op(0x07, kInt32, kVariable).D(4).Op(0x07, kDouble, kVariable).Op(0x0C, kVariable, kVariable).Ret();
    CCode* unit = Unit(code);
    ScriptValue result;
    VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
    ASSERT_EQ(result.real, 7);
    auto* add = const_cast<uint8_t*>(unit->vmBuffer->data) + 4 * 6;
    Breakpoint_Add(add, nullptr, 0);
    Debug_MarkBreakpoints();
    VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
    Breakpoint_RestoreAll();
    Breakpoint_ResetAll();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(result.real, 7);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(Interpreter, StepOverDoesNotStopInsideACalledScript) {
    static bool connected = true;
    connected = true;
    g_VMDebugHooks.connected = [] { return connected; };
    static std::vector<std::string> stoppedIn;
    g_VMDebugHooks.stopped = [] { stoppedIn.push_back(g_VMCurrentFrame ? g_VMCurrentFrame->name : ""); };
    static const char* kSource = "line one\nline two\nline three\nline four";
    static LineTableEntry kLines[] = {{0, 0}, {12, 9}, {24, 18}};
    Code callee;
    callee.I(1).Op(0x07, kInt32, kVariable).Raw(Word(0x9E, kVariable)).I(2).Op(0x07, kInt32, kVariable).Ret();
    int32_t script = Script("callee", callee);
    CCode* calleeCode = Script_GetByIndex(script)->code;
    static VMBuffer calleeLines;
    calleeLines.data = reinterpret_cast<const uint8_t*>(kLines);
    calleeLines.size = sizeof kLines;
    calleeCode->lineTable = &calleeLines;
    static const char* kCalleeSource = "x\ny\nz";
    calleeCode->source = kCalleeSource;

    for (int mode : {1, 0}) {
        stoppedIn.clear();
        Code caller;
        caller.Call(100000 + script, 0).Raw(Word(0x9E, kVariable)).I(5).Op(0x07, kInt32, kVariable).Ret();
        CCode* unit = Unit(caller);
        unit->lineTable = &calleeLines;
        unit->source = kSource;
        g_VMStep.mode = mode;
        g_VMStep.source = kSource;
        g_VMStep.line = 1;
        g_VMStep.depth = 1;
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_EQ(result.real, 5);
        ASSERT_EQ(stoppedIn.size(), 1u) << "mode " << mode;
        EXPECT_EQ(stoppedIn[0], mode == 1 ? "gml_test" : "callee") << "mode " << mode;
    }
    connected = false;
}

TEST_F(Interpreter, InstanceListWithoutInstancesIsOneCount) {
    IBuffer buffer(64, 1, 1);
    Debug_WriteInstanceList(&buffer, false);
    EXPECT_EQ(buffer.m_Position, 4);
    uint32_t count = 99;
    std::memcpy(&count, buffer.m_pData, 4);
    EXPECT_EQ(count, 0u);
}

}  // namespace

namespace {

bool g_generalOnly = false;

// A variable reference of one scope (0xFFF9 local, 0xFFFF self, 0xFFFB global) by slot.
uint32_t Reference(int32_t slot) { return 0xA0000000u | (100000u + static_cast<uint32_t>(slot)); }

// How a case reads and writes its variable x (slot 0) and writes its constants.
struct Form {
    const char* name;
    uint32_t pushOpcode;  // 0xC0 push.v, 0xC1 push.l, 0xC2 push.g
    uint32_t instance;    // the reference's instance in the word
};

// A constant of each encoding: the code and the type of the cell it leaves.
struct ConstantForm {
    const char* name;
    std::function<uint32_t(Code&, int16_t)> write;
};

// Every encoding the decoded loop runs in place gives what the general handlers give, for every
// kind of value its variables hold: the same result and the same errors. The general handlers run
// where a debugger is connected.
TEST_F(Interpreter, EveryEncodingRunsInTheDecodedLoopAsTheGeneralHandlersRunIt) {
    bool (*const savedConnected)() = g_VMDebugHooks.connected;
    g_VMDebugHooks.connected = [] { return g_generalOnly; };
    VLObjectBase* const savedGlobal = g_GlobalObject;
    g_GlobalObject = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    VLObjectBase* self = VLObjectBase_Alloc(4, VALUE_UNSET, false);

    const Form forms[] = {{"push.v local", 0xC0, 0xFFF9},
                          {"push.l local", 0xC1, 0xFFF9},
                          {"push.v self", 0xC0, 0xFFFF},
                          {"push.v global", 0xC0, 0xFFFB},
                          {"push.g global", 0xC2, 0xFFFB}};
    const ConstantForm constants[] = {
        {"push.i+conv",
         [](Code& c, int16_t v) {
             c.I(v).Op(0x07, kInt32, kVariable);
             return kVariable;
         }},
        {"push.i.e",
         [](Code& c, int16_t v) {
             c.Raw(Word(0x84, kImmediate, 0, static_cast<uint16_t>(v)));
             return kInt32;
         }},
        {"push.i",
         [](Code& c, int16_t v) {
             c.Raw(Word(0xC0, kInt32)).Raw(static_cast<uint32_t>(int32_t{v}));
             return kInt32;
         }},
        {"push.d",
         [](Code& c, int16_t v) {
             c.D(v);
             return kDouble;
         }},
        {"push.l",
         [](Code& c, int16_t v) {
             const int64_t whole = v;
             c.Raw(Word(0xC0, kInt64)).Raw(static_cast<uint32_t>(whole)).Raw(static_cast<uint32_t>(whole >> 32));
             return kInt64;
         }},
    };
    auto pushX = [](Code& c, const Form& form) {
        c.Raw(Word(form.pushOpcode, kVariable, 0, form.instance)).Raw(Reference(0));
    };
    auto popX = [](Code& c, const Form& form, uint32_t from) {
        c.Raw(Word(0x45, kVariable, from, form.instance)).Raw(Reference(0));
    };
    ScriptValue text;
    ScriptValue_InitString(&text, "ab");
    ScriptValue int32Value;
    int32Value.kind = VALUE_INT32;
    int32Value.v64 = 0;
    int32Value.v32 = 7;
    ScriptValue int64Value;
    int64Value.kind = VALUE_INT64;
    int64Value.v64 = 9;
    const ScriptValue held[] = {ScriptValue::Real(2.5),   ScriptValue::Real(-3),  int32Value, int64Value, text,
                                ScriptValue::Undefined(), ScriptValue::Bool(true)};

    // Runs a unit both ways from the same start (x set to `start` unless it is unset); gives the
    // two results and errors.
    auto both = [&](const Code& body, const Form& form, const ScriptValue* start, const std::string& what) {
        std::string outcome[2];
        for (int general = 0; general < 2; ++general) {
            g_generalOnly = general != 0;
            g_errors.clear();
            for (VLObjectBase* object : {self, g_GlobalObject}) ScriptValue_InitUnset(object->FindOrAllocSlot(0));
            Code c;
            if (start) {
                // x = argument 0, in the form's scope.
                c.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u);
                popX(c, form, kVariable);
            }
            c.words.insert(c.words.end(), body.words.begin(), body.words.end());
            ScriptValue result;
            VM_ExecuteCode(Unit(c), self, self, &result, nullptr, start ? 1 : 0, start);
            char line[160];
            std::snprintf(line, sizeof line, "kind %u flags %u ", result.Kind(), result.flags);
            outcome[general] = line;
            if (result.Kind() == VALUE_STRING) {
                outcome[general] += ScriptValue_GetCString(&result);
            } else {
                std::snprintf(line, sizeof line, "real %.17g v64 %lld", result.real,
                              static_cast<long long>(result.v64));
                outcome[general] += line;
            }
            for (const std::string& error : g_errors) outcome[general] += " | " + error;
            ScriptValue_Free(&result);
        }
        g_generalOnly = false;
        EXPECT_EQ(outcome[0], outcome[1]) << what;
    };

    for (const Form& form : forms) {
        for (const ConstantForm& constant : constants) {
            for (size_t h = 0; h <= std::size(held); ++h) {
                const ScriptValue* start = h < std::size(held) ? &held[h] : nullptr;  // the last: x unset
                const std::string at = std::string(form.name) + ", " + constant.name + ", value " + std::to_string(h);
                // x + k, k - x, x * k, x / k, each returned and each stored back into x
                for (uint32_t op : {0x0Cu, 0x0Du, 0x08u, 0x09u}) {
                    Code right;
                    pushX(right, form);
                    right.Op(op, constant.write(right, 3), kVariable).Ret();
                    both(right, form, start, at + ", x op k, op " + std::to_string(op));
                    Code left;
                    const uint32_t type = constant.write(left, -2);
                    pushX(left, form);
                    left.Op(op, kVariable, type);
                    popX(left, form, kVariable);
                    pushX(left, form);
                    left.Ret();
                    both(left, form, start, at + ", x = k op x, op " + std::to_string(op));
                }
                // x <kind> k as a flag and as a branch
                for (uint32_t kind = 1; kind <= 6; ++kind) {
                    Code flag;
                    pushX(flag, form);
                    flag.Op(0x15, constant.write(flag, 3), kVariable, kind).Op(0x07, kBool, kVariable).Ret();
                    both(flag, form, start, at + ", set " + std::to_string(kind));
                    Code branch;
                    const uint32_t type = constant.write(branch, 3);
                    pushX(branch, form);
                    branch.Op(0x15, kVariable, type, kind).Raw(Branch(0xB8, 3)).I(1).Op(0x07, kInt32, kVariable).Ret();
                    branch.I(0).Op(0x07, kInt32, kVariable).Ret();
                    both(branch, form, start, at + ", k set x then bf " + std::to_string(kind));
                }
                // (int32) x op 7 for the int32 operations, back as a value
                for (uint32_t op : {0x0Cu, 0x0Du, 0x08u, 0x0Eu, 0x0Fu, 0x10u}) {
                    Code ints;
                    pushX(ints, form);
                    ints.Op(0x07, kVariable, kInt32).I(7).Op(op, kInt32, kInt32).Op(0x07, kInt32, kVariable).Ret();
                    both(ints, form, start, at + ", int32 op " + std::to_string(op));
                }
                // x = k from the constant's own cell, then read back
                Code store;
                const uint32_t type = constant.write(store, 5);
                popX(store, form, type);
                pushX(store, form);
                store.Ret();
                both(store, form, start, at + ", x = k");
            }
            // A counting loop whose variable and constants take the form: while (x < 10) x = x + 1
            const std::string at = std::string(form.name) + ", " + constant.name + ", loop";
            for (size_t h = 0; h < std::size(held); ++h) {
                Code loop;
                const int32_t top = static_cast<int32_t>(loop.words.size());
                pushX(loop, form);
                loop.Op(0x15, constant.write(loop, 10), kVariable, 1);
                const auto exit = static_cast<int32_t>(loop.words.size());
                loop.Raw(0);
                pushX(loop, form);
                loop.Op(0x0C, constant.write(loop, 1), kVariable);
                popX(loop, form, kVariable);
                loop.Raw(Branch(0xB6, top - static_cast<int32_t>(loop.words.size())));
                loop.words[static_cast<size_t>(exit)] = Branch(0xB8, static_cast<int32_t>(loop.words.size()) - exit);
                pushX(loop, form);
                loop.Ret();
                both(loop, form, &held[h], at + " from value " + std::to_string(h));
            }
        }
    }
    ScriptValue_Free(&text);
    VLObjectBase_Free(self, false);
    VLObjectBase_Free(g_GlobalObject, false);
    g_GlobalObject = savedGlobal;
    g_VMDebugHooks.connected = savedConnected;
}

// The decoded loop remembers where it found an instance variable or a global: what it reads and
// writes stays the variable of the object it runs on now, in that object's present life.
TEST_F(Interpreter, AVariableReadAgainByOneInstructionIsTheObjectItRunsOnNow) {
    auto x = [](VLObjectBase* object) { return object->FindOrAllocSlot(0); };
    auto makeObject = [&](double value) {
        VLObjectBase* object = VLObjectBase_Alloc(4, VALUE_UNSET, false);
        *x(object) = ScriptValue::Real(value);
        return object;
    };
    // x = x + 1; return x, in the scope given (0xFFFF self, 0xFFFB global).
    auto increment = [](uint16_t scope) {
        Code c;
        c.Raw(Word(0xC0, kVariable, 0, scope)).Raw(Reference(0));
        c.I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable);
        c.Raw(Word(0x45, kVariable, kVariable, scope)).Raw(Reference(0));
        c.Raw(Word(0xC0, kVariable, 0, scope)).Raw(Reference(0)).Ret();
        return c;
    };
    VLObjectBase* const savedGlobal = g_GlobalObject;
    struct Outcome {
        double result;
        bool failed;
        uint64_t fallbacks;
    };
    for (const uint16_t scope : {uint16_t{0xFFFF}, uint16_t{0xFFFB}}) {
        const std::string where = scope == 0xFFFF ? "self" : "global";
        CCode* const unit = Unit(increment(scope));
        // Runs the one unit with the object as self (or as the global object).
        auto run = [&](VLObjectBase* object) {
            if (scope == 0xFFFB) g_GlobalObject = object;
            g_errors.clear();
            const uint64_t before = g_VMDecodedFallbacks;
            ScriptValue result;
            VM_ExecuteCode(unit, object, object, &result, nullptr, 0, nullptr);
            const Outcome outcome{result.Kind() == VALUE_REAL ? result.real : -1, !g_errors.empty(),
                                  g_VMDecodedFallbacks - before};
            ScriptValue_Free(&result);
            return outcome;
        };

        // Two objects through the same instructions, in turn.
        VLObjectBase* a = makeObject(1);
        VLObjectBase* b = makeObject(10);
        EXPECT_EQ(run(a).result, 2) << where;
        const Outcome onB = run(b);
        EXPECT_EQ(onB.result, 11) << where;
        EXPECT_EQ(onB.fallbacks, 0u) << where << ": the steps ran in the decoded loop";
        EXPECT_EQ(x(a)->real, 2) << where << ": b's store went into a";
        EXPECT_EQ(run(a).result, 3) << where;

        // Variables added to the object after its cell was found, then x written by another path.
        for (int32_t slot = 1; slot < 300; ++slot) *a->FindOrAllocSlot(slot) = ScriptValue::Real(slot);
        *x(a) = ScriptValue::Real(50);
        EXPECT_EQ(run(a).result, 51) << where;
        EXPECT_EQ(a->FindSlot(7)->real, 7) << where;

        // x removed (a deleted property's cell holds unset): reading it fails as it does uncached.
        ScriptValue_InitUnset(x(a));
        EXPECT_TRUE(run(a).failed) << where;

        // The object freed and made again at the same address, its old cells taken by another
        // object before the new life gets an x.
        VLObjectBase_Free(a, false);
        VLObjectBase* const reborn = VLObjectBase_Alloc(4, VALUE_UNSET, false);
        ASSERT_EQ(reborn, a) << where << ": a freed object is made again first";
        VLObjectBase* const bystander = VLObjectBase_Alloc(4, VALUE_UNSET, false);
        for (int32_t slot = 0; slot < 300; ++slot) *bystander->FindOrAllocSlot(slot) = ScriptValue::Real(99);
        EXPECT_TRUE(run(reborn).failed) << where << ": the new life has no x yet";
        *x(reborn) = ScriptValue::Real(7);
        EXPECT_EQ(run(reborn).result, 8) << where;
        for (int32_t slot = 0; slot < 300; ++slot) ASSERT_EQ(bystander->FindSlot(slot)->real, 99) << where;
        EXPECT_EQ(run(b).result, 12) << where;

        for (VLObjectBase* object : {b, reborn, bystander}) VLObjectBase_Free(object, false);
        g_GlobalObject = savedGlobal;
    }

    // A with block changes self between two calls of one script that increments self.x.
    const int32_t script = Script("bump", increment(0xFFFF));
    Code caller;
    for (uint32_t argument = 0; argument < 2; ++argument) {
        caller.Raw(Word(0xC0, kVariable, 0, 0xFFF3)).Raw(0xA0000000u | argument);
        const auto with = static_cast<int32_t>(caller.words.size());
        caller.Raw(0xBA800000u | 5u).Call(100000 + script, 0).PopLocal(static_cast<int32_t>(argument));
        caller.Raw(0xBB000000u |
                   (static_cast<uint32_t>(with + 1 - static_cast<int32_t>(caller.words.size())) & 0x7FFFFFu));
    }
    caller.PushLocal(0).I(100).Op(0x07, kInt32, kVariable).Op(0x08, kVariable, kVariable);
    caller.PushLocal(1).Op(0x0C, kVariable, kVariable).Ret();
    VLObjectBase* first = makeObject(1);
    VLObjectBase* second = makeObject(5);
    ScriptValue arguments[2];
    arguments[0].kind = VALUE_OBJECT;
    arguments[0].obj = first;
    arguments[1].kind = VALUE_OBJECT;
    arguments[1].obj = second;
    for (const double expected : {206.0, 307.0}) {
        g_errors.clear();
        ScriptValue result;
        VM_ExecuteCode(Unit(caller), first, first, &result, nullptr, 2, arguments);
        EXPECT_TRUE(g_errors.empty()) << g_errors.front();
        EXPECT_EQ(result.real, expected);
        ScriptValue_Free(&result);
    }
    EXPECT_EQ(x(first)->real, 3);
    EXPECT_EQ(x(second)->real, 7);
    VLObjectBase_Free(first, false);
    VLObjectBase_Free(second, false);
}

// An element reference of a local (the index an int32 cell on top of the stack).
uint32_t ElementOf(int32_t slot) { return 0x20000000u | (100000u + static_cast<uint32_t>(slot)); }

// Strings joined and stored into locals, elements of local arrays read and written: the decoded
// loop gives what the general handlers give, errors included, and runs the common cases without
// sending an instruction to its handler.
TEST_F(Interpreter, StringsAndLocalArraysRunInTheDecodedLoopAsTheGeneralHandlersRunThem) {
    bool (*const savedConnected)() = g_VMDebugHooks.connected;
    g_VMDebugHooks.connected = [] { return g_generalOnly; };
    auto pushElement = [](Code& c, int32_t slot, int16_t index) {
        c.I(index).Raw(Word(0xC0, kVariable, 0, 0xFFF9)).Raw(ElementOf(slot));
    };
    auto popElement = [](Code& c, int32_t slot, int16_t index) {
        c.I(index).Raw(Word(0x45, kVariable, kVariable, 0xFFF9)).Raw(ElementOf(slot));
    };
    auto real = [](Code& c, int16_t value) -> Code& { return c.I(value).Op(0x07, kInt32, kVariable); };
    auto text = [](Code& c, int32_t index) -> Code& { return c.S(index).Op(0x07, kString, kVariable); };
    struct Case {
        const char* name;
        bool decoded;  // runs without an instruction sent to its handler
        std::function<void(Code&)> body;
    };
    const Case cases[] = {
        {"t = s + s, stored over a string", true,
         [&](Code& c) {
             text(c, 2).PopLocal(0);
             text(c, 4).PopLocal(1);
             c.PushLocal(0).PushLocal(1).Op(0x0C, kVariable, kVariable).PopLocal(1);
             c.PushLocal(1);
             text(c, 2).Op(0x0C, kVariable, kVariable).Ret();
         }},
        {"a string over a real and a real over a string", true,
         [&](Code& c) {
             real(c, 4).PopLocal(0);
             text(c, 2).PopLocal(0);
             c.PushLocal(0).PopLocal(1);
             real(c, 5).PopLocal(0);
             c.PushLocal(1).Ret();
         }},
        {"a string and a real added", false,
         [&](Code& c) {
             text(c, 2).PopLocal(0);
             c.PushLocal(0);
             real(c, 1).Op(0x0C, kVariable, kVariable).Ret();
         }},
        {"a string less a string", false,
         [&](Code& c) {
             text(c, 0);
             text(c, 1).Op(0x0D, kVariable, kVariable).Ret();
         }},
        {"an empty string joined", true,
         [&](Code& c) {
             text(c, 5);
             text(c, 2).Op(0x0C, kVariable, kVariable).Ret();
         }},
        {"a string index outside the table", false,
         [&](Code& c) {
             text(c, 40);
             text(c, 2).Op(0x0C, kVariable, kVariable).Ret();
         }},
        {"an array filled and read", true,  // the first store makes the array
         [&](Code& c) {
             for (int16_t i = 0; i < 6; ++i) {
                 real(c, static_cast<int16_t>(10 * i));
                 popElement(c, 0, i);
             }
             pushElement(c, 0, 2);
             pushElement(c, 0, 5);
             c.Op(0x0C, kVariable, kVariable).Ret();
         }},
        {"a read past the end and a negative store", false,
         [&](Code& c) {
             real(c, 1);
             popElement(c, 0, 0);
             real(c, 2);
             popElement(c, 0, -1);
             pushElement(c, 0, 3);
             c.Ret();
         }},
        {"a shared array copied on the store", false,
         [&](Code& c) {
             real(c, 1);
             popElement(c, 0, 0);
             c.PushLocal(0).PopLocal(1);
             real(c, 9);
             popElement(c, 0, 0);
             pushElement(c, 1, 0);
             pushElement(c, 0, 0);
             c.Op(0x0C, kVariable, kVariable).Ret();
         }},
        {"an element holding a string, and a string stored", false,
         [&](Code& c) {
             real(c, 1);
             popElement(c, 0, 0);
             text(c, 2);
             popElement(c, 0, 1);
             pushElement(c, 0, 1);
             c.Ret();
         }},
        {"an element of a local holding a real", false,
         [&](Code& c) {
             real(c, 3).PopLocal(0);
             pushElement(c, 0, 0);
             c.Ret();
         }},
    };
    for (const Case& test : cases) {
        std::string outcome[2];
        uint64_t fallbacks = 0;
        for (int general = 0; general < 2; ++general) {
            g_generalOnly = general != 0;
            g_errors.clear();
            Code c;
            test.body(c);
            const uint64_t before = g_VMDecodedFallbacks;
            ScriptValue result = Run(c);
            if (!general) fallbacks = g_VMDecodedFallbacks - before;
            char line[160];
            std::snprintf(line, sizeof line, "kind %u flags %u ", result.Kind(), result.flags);
            outcome[general] = line;
            if (result.Kind() == VALUE_STRING) {
                outcome[general] += ScriptValue_GetCString(&result);
            } else {
                std::snprintf(line, sizeof line, "real %.17g", result.real);
                outcome[general] += line;
            }
            for (const std::string& error : g_errors) outcome[general] += " | " + error;
            ScriptValue_Free(&result);
        }
        g_generalOnly = false;
        EXPECT_EQ(outcome[0], outcome[1]) << test.name;
        if (test.decoded) EXPECT_EQ(fallbacks, 0u) << test.name << ": " << outcome[0];
    }
    g_VMDebugHooks.connected = savedConnected;
}

// A local array filled one element at a time, then read: the stores past the end and the reads
// in range run in the decoded loop, and every element holds what was stored.
TEST_F(Interpreter, ALocalArrayFilledInALoopRunsInTheDecodedLoop) {
    // a[0] = -1 (the store makes the array); i = 0; while (i < 5000) { a[i] = i; i = i + 1 }; t = 0;
    // i = 0; while (i < 5000) { t = t + a[i]; i = i + 1 }; return t
    Code c;
    c.I(-1).Op(0x07, kInt32, kVariable).I(0).Raw(Word(0x45, kVariable, kVariable, 0xFFF9)).Raw(ElementOf(0));
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) c.I(0).Op(0x07, kInt32, kVariable).PopLocal(2);
        c.I(0).Op(0x07, kInt32, kVariable).PopLocal(1);
        const auto top = static_cast<int32_t>(c.words.size());
        c.PushLocal(1).Raw(Word(0xC0, kInt32)).Raw(5000).Op(0x07, kInt32, kVariable).Op(0x15, kVariable, kVariable, 1);
        const auto exit = static_cast<int32_t>(c.words.size());
        c.Raw(0);
        if (pass == 0) {
            c.PushLocal(1).PushLocal(1).Op(0x07, kVariable, kInt32);
            c.Raw(Word(0x45, kVariable, kVariable, 0xFFF9)).Raw(ElementOf(0));
        } else {
            c.PushLocal(2).PushLocal(1).Op(0x07, kVariable, kInt32);
            c.Raw(Word(0xC0, kVariable, 0, 0xFFF9)).Raw(ElementOf(0));
            c.Op(0x0C, kVariable, kVariable).PopLocal(2);
        }
        c.PushLocal(1).I(1).Op(0x07, kInt32, kVariable).Op(0x0C, kVariable, kVariable).PopLocal(1);
        c.Raw(Branch(0xB6, top - static_cast<int32_t>(c.words.size())));
        c.words[static_cast<size_t>(exit)] = Branch(0xB8, static_cast<int32_t>(c.words.size()) - exit);
    }
    c.PushLocal(2).Ret();
    const uint64_t before = g_VMDecodedFallbacks;
    ScriptValue result = Run(c);
    EXPECT_EQ(result.real, 4999.0 * 5000 / 2);
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(g_VMDecodedFallbacks - before, 0u);
    ScriptValue_Free(&result);
}

}  // namespace
