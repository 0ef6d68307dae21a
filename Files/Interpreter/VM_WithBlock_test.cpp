// test-label: script
// With blocks in proven code: their stack use is proven with the code around them, and the decoded
// loop runs them, visiting the instances in the order and with the self and other the general
// handlers give, without sending the body's instructions to their handlers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Decode.h"
#include "Files/Interpreter/VM_Dispatch.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Verify.h"
#include "Files/Object/InstanceFixture.h"
#include "Files/Runner/ModuleReset.h"

namespace {

using namespace vm;

uint32_t WithWord(uint32_t opcode, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t low16 = 0, uint32_t mode = 0) {
    return opcode << 24 | t2 << 20 | t1 << 16 | mode << 8 | (low16 & 0xFFFF);
}

// Code with labels: a branch names the label it goes to, patched once the code is whole.
struct WithCode {
    std::vector<uint32_t> words;
    std::vector<std::pair<size_t, std::string>> branches;
    std::vector<std::pair<std::string, int32_t>> labels;

    WithCode& Real(int16_t value) {  // push.i.e and conv.i.v: a real value
        words.push_back(WithWord(0x84, kInt32, 0, static_cast<uint16_t>(value)));
        words.push_back(WithWord(0x07, kInt32, kVariable));
        return *this;
    }
    WithCode& Int(int16_t value) {  // push.i.e: an int32 cell
        words.push_back(WithWord(0x84, kInt32, 0, static_cast<uint16_t>(value)));
        return *this;
    }
    // push.v / pop.v.v of a local (-7), a variable of self (-1) or of other (-2), by slot.
    WithCode& Push(uint16_t scope, int32_t slot) {
        words.insert(words.end(), {WithWord(0xC0, kVariable, 0, scope), 0xA0000000u | (100000u + slot)});
        return *this;
    }
    WithCode& Pop(uint16_t scope, int32_t slot) {
        words.insert(words.end(), {WithWord(0x45, kVariable, kVariable, scope), 0xA0000000u | (100000u + slot)});
        return *this;
    }
    WithCode& Op(uint32_t opcode, uint32_t t1, uint32_t t2, uint32_t mode = 0) {
        words.push_back(WithWord(opcode, t1, t2, 0, mode));
        return *this;
    }
    WithCode& Raw(uint32_t word) {
        words.push_back(word);
        return *this;
    }
    WithCode& Jump(uint32_t opcode, const std::string& label) {  // b, bt, bf, pushenv, popenv
        branches.emplace_back(words.size(), label);
        words.push_back(opcode << 24);
        return *this;
    }
    WithCode& Label(const std::string& name) {
        labels.emplace_back(name, static_cast<int32_t>(words.size()));
        return *this;
    }
    std::vector<uint32_t> Words() const {
        std::vector<uint32_t> out = words;
        for (const auto& [at, name] : branches) {
            for (const auto& [label, to] : labels) {
                if (label == name) out[at] |= static_cast<uint32_t>(to - static_cast<int32_t>(at)) & 0x7FFFFFu;
            }
        }
        return out;
    }
};

constexpr uint16_t kLocal = 0xFFF9, kSelf = 0xFFFF, kOther = 0xFFFE;
constexpr int32_t kTotal = 0, kSeen = 1;  // locals
constexpr int32_t kNumber = 0;            // each instance's number, 1 up

// total = total * 10 + (self's number), as a visit's record.
void RecordVisit(WithCode& c) {
    c.Push(kLocal, kTotal).Real(10).Op(0x08, kVariable, kVariable).Push(kSelf, kNumber);
    c.Op(0x0C, kVariable, kVariable).Pop(kLocal, kTotal);
}

// with (target) { RecordVisit } around `before` and `after` code; the result is total.
WithCode VisitAll(int16_t target) {
    WithCode c;
    c.Real(0).Pop(kLocal, kTotal).Int(target).Jump(0xBA, "end").Label("body");
    RecordVisit(c);
    c.Label("end").Jump(0xBB, "body").Push(kLocal, kTotal).Raw(WithWord(0x9C, kVariable));
    return c;
}

bool g_withGeneralOnly = false;

// The real an outcome's text gives ("kind 0 real 123 ...").
double RealIn(const std::string& text) { return std::stod(text.substr(text.find("real ") + 5)); }

class WithBlocks : public RoomFixture {
protected:
    void SetUp() override {
        Runner_ResetAll();
        RoomFixture::SetUp();
        VM_Install();
        g_Headless = true;
        g_ErrorHooks.isLaunchedGame = [] { return true; };
        g_ErrorHooks.endGame = [] {
            s_errors.push_back(g_LastError);
            g_ErrorAborting = false;
        };
        s_errors.clear();
        m_savedConnected = g_VMDebugHooks.connected;
        g_VMDebugHooks.connected = [] { return g_withGeneralOnly; };
        g_InstanceSlotCount = 4;
    }
    void TearDown() override {
        g_withGeneralOnly = false;
        g_VMDebugHooks.connected = m_savedConnected;
        RoomFixture::TearDown();
        for (CCode* code : m_codes) delete code;
        Runner_ResetAll();
    }

    // count instances of object 0, numbered 1 up, then count2 of object 2 numbered from 6.
    void MakeInstances(int32_t count, int32_t count2 = 0) {
        for (int32_t i = 0; i < count + count2; ++i) {
            CInstance* instance = Create(i < count ? 0 : 2, 100001 + i);
            *instance->FindOrAllocSlot(kNumber) = ScriptValue::Real(i < count ? i + 1 : 6 + i - count);
            m_instances.push_back(instance);
        }
    }

    CCode* Unit(const WithCode& code) {
        auto* unit = new CCode(-1, 0);
        unit->name = "gml_with";
        m_bytes.push_back(code.Words());
        Code_SetBytecode(unit, reinterpret_cast<const uint8_t*>(m_bytes.back().data()),
                         static_cast<int32_t>(m_bytes.back().size() * 4), 4);
        m_codes.push_back(unit);
        return unit;
    }

    struct Outcome {
        std::string text;  // the result, self and other afterwards, and any error
        uint64_t fallbacks = 0;
    };
    // The code run with self and other `self`, by the general handlers or decoded.
    Outcome Run(const WithCode& code, VLObjectBase* self, bool general) {
        g_withGeneralOnly = general;
        s_errors.clear();
        CCode* const unit = Unit(code);
        const uint64_t before = g_VMDecodedFallbacks;
        ScriptValue result;
        VM_ExecuteCode(unit, self, self, &result, nullptr, 0, nullptr);
        g_withGeneralOnly = false;
        Outcome outcome;
        outcome.fallbacks = g_VMDecodedFallbacks - before;
        char line[128];
        std::snprintf(line, sizeof line, "kind %u real %.17g", result.Kind(), result.real);
        outcome.text = line;
        for (const std::string& error : s_errors) outcome.text += " | " + error;
        ScriptValue_Free(&result);
        return outcome;
    }
    // The code gives the same by both paths, and that is `expected`; decoded, no instruction of a
    // proven unit went back to its handler.
    void ExpectBothPaths(const WithCode& code, VLObjectBase* self, double expected, const std::string& what) {
        const Outcome general = Run(code, self, true);
        const Outcome decoded = Run(code, self, false);
        EXPECT_EQ(general.text, decoded.text) << what;
        char line[128];
        std::snprintf(line, sizeof line, "kind 0 real %.17g", expected);
        EXPECT_EQ(decoded.text, line) << what;
        EXPECT_NE(VM_ProofFor(m_codes.back()->vmBuffer, 0), nullptr) << what << ": the unit is proven";
        EXPECT_EQ(decoded.fallbacks, 0u) << what;
    }

    static std::vector<std::string> s_errors;
    std::vector<CInstance*> m_instances;
    std::vector<CCode*> m_codes;
    std::vector<std::vector<uint32_t>> m_bytes;
    bool (*m_savedConnected)() = nullptr;
};
std::vector<std::string> WithBlocks::s_errors;

TEST_F(WithBlocks, TheStackUseOfWithBlocksIsProvenWhereEveryPathKeepsItsFrame) {
    WithCode takesTheFrame;  // a popz in the block reaches below its frame
    takesTheFrame.Real(1).Int(-1).Jump(0xBA, "end").Label("body").Raw(WithWord(0x9E, kVariable));
    takesTheFrame.Label("end").Jump(0xBB, "body").Raw(WithWord(0x9D));
    WithCode leavesAValue;  // the block ends with a value above its frame
    leavesAValue.Int(-1).Jump(0xBA, "end").Label("body").Real(1).Label("end").Jump(0xBB, "body");
    leavesAValue.Raw(WithWord(0x9D));
    WithCode jumpsOut;  // a branch leaves the block without its popenv, to code also run outside it
    jumpsOut.Int(-1).Jump(0xBA, "end").Label("body").Jump(0xB6, "after").Label("end").Jump(0xBB, "body");
    jumpsOut.Label("after").Real(3).Raw(WithWord(0x9C, kVariable));
    WithCode popenvOutside;  // popenv with no with block open
    popenvOutside.Label("top").Jump(0xBB, "top").Raw(WithWord(0x9D));
    const struct {
        const char* what;
        WithCode code;
        bool proven;
    } cases[] = {
        {"a with block over all", VisitAll(-3), true},
        {"a with block that takes its frame", takesTheFrame, false},
        {"a with block that leaves a value on its frame", leavesAValue, false},
        {"a branch out of a with block", jumpsOut, false},
        {"popenv outside a with block", popenvOutside, false},
    };
    for (const auto& c : cases) {
        CCode* unit = Unit(c.code);
        VMBuffer_BuildDispatch(unit->vmBuffer);
        EXPECT_EQ(VM_ProofFor(unit->vmBuffer, 0) != nullptr, c.proven) << c.what;
    }
    // Unproven, the checks stop what would take the frame, on either path.
    MakeInstances(2);
    for (const bool general : {true, false}) {
        EXPECT_NE(Run(takesTheFrame, m_instances[0], general).text.find("takes 16 bytes from a stack that holds 0"),
                  std::string::npos);
    }
}

TEST_F(WithBlocks, TheDecodedLoopVisitsTheInstancesTheGeneralHandlersVisit) {
    // Up to two instances a frame holds them itself, from three on it holds a list.
    for (const int32_t count : {0, 1, 2, 3, 5}) {
        m_instances.clear();
        m_room.active = InstanceList{};
        Instance_DeleteAll();
        MakeInstances(count, 2);
        CInstance* const self = m_instances.back();
        const std::string what = std::to_string(count) + " instances";
        // The object's instances in the order both paths visit them, recorded by their numbers.
        const Outcome general = Run(VisitAll(0), self, true);
        const double visits = RealIn(general.text);
        ExpectBothPaths(VisitAll(0), self, visits, what + " of the object");
        // All of them, the two of object 2 (numbers 6 and 7) among them.
        const Outcome all = Run(VisitAll(-3), self, true);
        const double allTotal = RealIn(all.text);
        ExpectBothPaths(VisitAll(-3), self, allTotal, what + ", all");
        double digits = 0;
        for (double rest = allTotal; rest >= 1; rest = std::floor(rest / 10)) ++digits;
        EXPECT_EQ(digits, count + 2) << what << ": each instance once";

        // An early exit after the second visit leaves the block and restores self and other; self's
        // number is added after the block.
        WithCode early;
        early.Real(0).Pop(kLocal, kTotal).Real(0).Pop(kLocal, kSeen).Int(0).Jump(0xBA, "end").Label("body");
        RecordVisit(early);
        early.Push(kLocal, kSeen).Real(1).Op(0x0C, kVariable, kVariable).Pop(kLocal, kSeen);
        early.Push(kLocal, kSeen).Real(2).Op(0x15, kVariable, kVariable, 3).Jump(0xB8, "end");
        early.Raw(0xBBF00000u).Jump(0xB6, "after");
        early.Label("end").Jump(0xBB, "body").Label("after");
        early.Push(kLocal, kTotal).Real(100).Op(0x08, kVariable, kVariable).Push(kSelf, kNumber);
        early.Op(0x0C, kVariable, kVariable).Raw(WithWord(0x9C, kVariable));
        const double firstTwo = count >= 2 ? std::floor(visits / std::pow(10, count - 2)) : visits;
        ExpectBothPaths(early, self, firstTwo * 100 + 7, what + ", left early");

        // Nested blocks: each visit of the object's instances visits object 2's, with the outer
        // instance as other; total = total * 10 + other's number - self's number + 5.
        WithCode nested;
        nested.Real(0).Pop(kLocal, kTotal).Int(0).Jump(0xBA, "outerEnd").Label("outer");
        nested.Int(2).Jump(0xBA, "innerEnd").Label("inner");
        nested.Push(kLocal, kTotal).Real(10).Op(0x08, kVariable, kVariable).Push(kOther, kNumber);
        nested.Op(0x0C, kVariable, kVariable).Push(kSelf, kNumber).Op(0x0D, kVariable, kVariable);
        nested.Real(5).Op(0x0C, kVariable, kVariable).Pop(kLocal, kTotal);
        nested.Label("innerEnd").Jump(0xBB, "inner").Label("outerEnd").Jump(0xBB, "outer");
        nested.Push(kLocal, kTotal).Raw(WithWord(0x9C, kVariable));
        const Outcome nestedGeneral = Run(nested, self, true);
        ExpectBothPaths(nested, self, RealIn(nestedGeneral.text), what + ", nested");
    }
}

// The cells of instance variables found through an instance's cell index stay each instance's own:
// one instruction run over many instances in turn, and again after their variables were freed.
TEST_F(WithBlocks, OneInstructionOverManyInstancesReadsAndWritesEachOnesVariables) {
    MakeInstances(40);
    WithCode bump;  // with (object 0) number = number + 1; then the sum of the numbers
    bump.Int(0).Jump(0xBA, "end").Label("body");
    bump.Push(kSelf, kNumber).Real(1).Op(0x0C, kVariable, kVariable).Pop(kSelf, kNumber);
    bump.Label("end").Jump(0xBB, "body");
    bump.Real(0).Pop(kLocal, kTotal).Int(0).Jump(0xBA, "sumEnd").Label("sum");
    bump.Push(kLocal, kTotal).Push(kSelf, kNumber).Op(0x0C, kVariable, kVariable).Pop(kLocal, kTotal);
    bump.Label("sumEnd").Jump(0xBB, "sum").Push(kLocal, kTotal).Raw(WithWord(0x9C, kVariable));
    // By the general handlers, then decoded: each run adds 1 to every number.
    EXPECT_EQ(Run(bump, m_instances[0], true).text, "kind 0 real 860");
    const Outcome decoded = Run(bump, m_instances[0], false);
    EXPECT_EQ(decoded.text, "kind 0 real 900");
    EXPECT_EQ(decoded.fallbacks, 0u);
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(m_instances[static_cast<size_t>(i)]->FindSlot(kNumber)->real, i + 3);
    // Each instance's variables freed and made again: the cells found before are not used.
    for (CInstance* instance : m_instances) {
        instance->FreeVariables(true, nullptr, nullptr);
        for (int32_t slot = 3; slot >= 0; --slot) *instance->FindOrAllocSlot(slot) = ScriptValue::Real(slot);
    }
    const Outcome again = Run(bump, m_instances[0], false);
    EXPECT_EQ(again.text, "kind 0 real 40");
    EXPECT_EQ(again.fallbacks, 0u);
    for (CInstance* instance : m_instances) EXPECT_EQ(instance->FindSlot(kNumber)->real, 1);
}

}  // namespace
