// The instruction table run twice in a started game: once by the general handlers (as under the
// debugger) and once by the threaded handlers and the decoded loop. Both give the table's answers,
// so a fast path never answers differently from the general one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Decode.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Verify.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Object.h"
#include "tests/e2e/InstructionTable.h"
#include "tests/support/InProcessGame.h"

namespace {

bool g_connected = false;

// What the game's print script shows of a value: its kind as typeof names it and its text.
std::string Printed(const ScriptValue& value) {
    ScriptValue text;
    std::string shown = ScriptValue_KindName(value);
    if (F_JS_ToString(&text, &value) == CONV_DONE && text.Kind() == VALUE_STRING) {
        const char* chars = ScriptValue_GetCString(&text);
        shown += std::string(":") + (chars ? chars : "");
    } else {
        shown += ":<no text>";
    }
    ScriptValue_Free(&text);
    return shown;
}

class InstructionTablePaths : public InProcessGameTest {
protected:
    void TearDown() override {
        g_VMDebugHooks.connected = m_savedConnected;
        InProcessGameTest::TearDown();
    }
    bool (*m_savedConnected)() = g_VMDebugHooks.connected;
};

TEST_F(InstructionTablePaths, TheGeneralHandlersAndTheDecodedLoopGiveTheTablesAnswers) {
    const auto cases =
        e2e::LoadInstructionTable(std::string(RUNNER_SOURCE_DIR) + "/tests/e2e/data/instruction-table.txt");
    ASSERT_FALSE(cases.empty());
    ASSERT_NO_FATAL_FAILURE(StartGame(e2e::InstructionTableGame(cases, false), "game.win", nullptr));
    CInstance* self = Instance_FindById(100001);
    ASSERT_NE(self, nullptr);
    g_VMDebugHooks.connected = [] { return g_connected; };
    int decoded = 0, claimed = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const e2e::InstructionCase& c = cases[i];
        CScript* wrapper = Script_GetByIndex(e2e::CaseWrapperScript(i));
        CScript* body = Script_GetByIndex(e2e::CaseWrapperScript(i) + 1);
        ASSERT_TRUE(wrapper && wrapper->GetCode() && body && body->GetCode()) << c.name;
        std::string answers[2];
        uint64_t fallbacks = 0;
        for (bool general : {true, false}) {
            g_connected = general;
            ScriptValue result;
            const uint64_t before = g_VMDecodedFallbacks;
            VM_ExecuteCode(wrapper->GetCode(), self, self, &result, nullptr, 0, nullptr);
            if (!general) fallbacks = g_VMDecodedFallbacks - before;
            answers[general ? 0 : 1] = Printed(result);
            ScriptValue_Free(&result);
        }
        g_connected = false;
        EXPECT_EQ(answers[0], c.expected) << c.name << ", by the general handlers";
        EXPECT_EQ(answers[1], c.expected) << c.name << ", by the threaded handlers and the decoded loop";
        // Which path ran the body: the threaded handlers (not proven), or the decoded loop, which
        // claims each reached instruction as a short path of its own or leaves it to its handler.
        const VMBuffer* buffer = body->GetCode()->vmBuffer;
        const VMProof* proof = VM_ProofFor(body->GetCode()->vmBuffer, 0);
        int instructions = 0, handled = 0;
        int32_t foldedUntil = 0;  // the second instruction of a claimed folded pair runs in its step
        for (int32_t pc = 0; proof && buffer && pc + 4 <= buffer->size;) {
            uint32_t word;
            std::memcpy(&word, buffer->data + pc, 4);
            const bool reached = proof->depth[static_cast<size_t>(pc / 4)] >= 0;
            const bool claims = VM_DecodedClaims(proof, pc);
            instructions += reached ? 1 : 0;
            handled += reached && (claims || pc < foldedUntil) ? 1 : 0;
            if (claims) foldedUntil = std::max(foldedUntil, proof->decoded[static_cast<size_t>(pc / 4)].skip * 4);
            pc += 4 + ((word & vm::kOperandFollows) ? static_cast<int32_t>(VM_OperandSize((word >> 16) & 0xF)) : 0);
        }
        std::string path = "threaded handlers";
        if (proof && handled == instructions) {
            path = "decoded loop";
        } else if (proof) {
            path = "decoded loop, " + std::to_string(instructions - handled) + " of " + std::to_string(instructions) +
                   " instructions by their handlers";
        }
        std::printf("%-60s %s\n", c.name.c_str(), path.c_str());
        if (proof) ++decoded;
        // Where the loop claims every instruction of the body, none of them goes to its handler
        // (the wrapper's call and return are its own steps), but where a case gives a step
        // operands it leaves to the handler by design: a string where + - * / take reals.
        const bool handlerByDesign = c.name == "sub.v.v of a real and a string value";
        if (proof && handled == instructions && !handlerByDesign) {
            ++claimed;
            EXPECT_EQ(fallbacks, 0u) << c.name << ": a short path fell back to its handler";
        }
    }
    std::printf("%d of %zu bodies proven, %d claimed whole by the decoded loop\n", decoded, cases.size(), claimed);
    // Most bodies are proven, and so ran in the decoded loop; the others ran on the threaded handlers.
    EXPECT_GT(decoded, static_cast<int>(cases.size()) / 2) << decoded << " of " << cases.size() << " ran decoded";
}

}  // namespace
