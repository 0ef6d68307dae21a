// The instruction table run twice in a started game: once by the general handlers (as under the
// debugger) and once by the threaded handlers and the decoded loop. Both give the table's answers,
// so a fast path never answers differently from the general one; the same again in a game by the
// classic rules (the object-model flag off), where the cases that read an unset variable are a
// fatal error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ErrorHooks.h"
#include "Files/Base/ErrorReport.h"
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

// The answer a case's wrapper gives, by the general handlers (as under the debugger) or by the
// threaded handlers and the decoded loop.
std::string Answer(CScript* wrapper, CInstance* self, bool general) {
    g_connected = general;
    ScriptValue result;
    VM_ExecuteCode(wrapper->GetCode(), self, self, &result, nullptr, 0, nullptr);
    g_connected = false;
    std::string shown = Printed(result);
    ScriptValue_Free(&result);
    return shown;
}

// How much of a body the decoded loop claims: whether it is proven at all, and how many of the
// instructions it reaches it runs as short paths of its own.
struct DecodedCover {
    bool proven = false;
    int instructions = 0;
    int handled = 0;
    bool Whole() const { return proven && handled == instructions; }
};

DecodedCover CoverOf(CScript* body) {
    DecodedCover cover;
    const VMBuffer* buffer = body->GetCode()->vmBuffer;
    const VMProof* proof = VM_ProofFor(body->GetCode()->vmBuffer, 0);
    cover.proven = proof != nullptr;
    int32_t foldedUntil = 0;  // the second instruction of a claimed folded pair runs in its step
    for (int32_t pc = 0; proof && buffer && pc + 4 <= buffer->size;) {
        uint32_t word;
        std::memcpy(&word, buffer->data + pc, 4);
        const bool reached = proof->depth[static_cast<size_t>(pc / 4)] >= 0;
        const bool claims = VM_DecodedClaims(proof, pc);
        cover.instructions += reached ? 1 : 0;
        cover.handled += reached && (claims || pc < foldedUntil) ? 1 : 0;
        if (claims) foldedUntil = std::max(foldedUntil, proof->decoded[static_cast<size_t>(pc / 4)].skip * 4);
        pc += 4 + ((word & vm::kOperandFollows) ? static_cast<int32_t>(VM_OperandSize((word >> 16) & 0xF)) : 0);
    }
    return cover;
}

class InstructionTablePaths : public InProcessGameTest {
protected:
    void TearDown() override {
        g_VMDebugHooks.connected = m_savedConnected;
        g_ErrorHooks = m_savedErrorHooks;
        g_ErrorAborting = false;
        InProcessGameTest::TearDown();
    }

    // Starts the table's game with the object model on or off (classic) and finds its instance.
    void Start(bool classic) {
        m_cases = e2e::LoadInstructionTable(std::string(RUNNER_SOURCE_DIR) + "/tests/e2e/data/instruction-table.txt");
        ASSERT_FALSE(m_cases.empty());
        ASSERT_NO_FATAL_FAILURE(StartGame(e2e::InstructionTableGame(m_cases, false, !classic), "game.win", nullptr));
        m_self = Instance_FindById(100001);
        ASSERT_NE(m_self, nullptr);
        g_VMDebugHooks.connected = [] { return g_connected; };
    }

    // Every case that the mode does not end fatally gives the mode's answer by both paths, and a
    // body the decoded loop claims whole sends no instruction back to its handler.
    void ExpectEveryAnswer(bool classic) {
        const char* mode = classic ? " by the classic rules" : "";
        int decoded = 0, claimed = 0, run = 0;
        for (size_t i = 0; i < m_cases.size(); ++i) {
            const e2e::InstructionCase& c = m_cases[i];
            if (classic && c.FatalWhenClassic()) continue;
            ++run;
            CScript* wrapper = Script_GetByIndex(e2e::CaseWrapperScript(i));
            CScript* body = Script_GetByIndex(e2e::CaseWrapperScript(i) + 1);
            ASSERT_TRUE(wrapper && wrapper->GetCode() && body && body->GetCode()) << c.name;
            const std::string& expected = classic ? c.classic : c.expected;
            EXPECT_EQ(Answer(wrapper, m_self, true), expected) << c.name << ", by the general handlers" << mode;
            const uint64_t before = g_VMDecodedFallbacks;
            EXPECT_EQ(Answer(wrapper, m_self, false), expected)
                << c.name << ", by the threaded handlers and the decoded loop" << mode;
            const uint64_t fallbacks = g_VMDecodedFallbacks - before;
            // Which path ran the body: the threaded handlers (not proven), or the decoded loop, which
            // claims each reached instruction as a short path of its own or leaves it to its handler.
            const DecodedCover cover = CoverOf(body);
            std::string path = "threaded handlers";
            if (cover.Whole()) {
                path = "decoded loop";
            } else if (cover.proven) {
                path = "decoded loop, " + std::to_string(cover.instructions - cover.handled) + " of " +
                       std::to_string(cover.instructions) + " instructions by their handlers";
            }
            std::printf("%-60s %s\n", c.name.c_str(), path.c_str());
            if (cover.proven) ++decoded;
            // Where the loop claims every instruction of the body, none of them goes to its handler
            // (the wrapper's call and return are its own steps), but where a case gives a step
            // operands it leaves to the handler by design: a string where + - * / take reals.
            const bool handlerByDesign = c.name == "sub.v.v of a real and a string value";
            if (cover.Whole() && !handlerByDesign) {
                ++claimed;
                EXPECT_EQ(fallbacks, 0u) << c.name << ": a short path fell back to its handler" << mode;
            }
        }
        std::printf("%d of %d bodies proven, %d claimed whole by the decoded loop%s\n", decoded, run, claimed, mode);
        // Most bodies are proven, and so ran in the decoded loop; the others ran on the threaded handlers.
        EXPECT_GT(decoded, run / 2) << decoded << " of " << run << " ran decoded" << mode;
    }

    std::vector<e2e::InstructionCase> m_cases;
    CInstance* m_self = nullptr;
    bool (*m_savedConnected)() = g_VMDebugHooks.connected;
    ErrorHooks m_savedErrorHooks = g_ErrorHooks;  // as start-up left them, before a case's own
};

TEST_F(InstructionTablePaths, TheGeneralHandlersAndTheDecodedLoopGiveTheTablesAnswers) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    ExpectEveryAnswer(false);
}

TEST_F(InstructionTablePaths, EveryCaseAgreesUnderTheClassicRules) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ExpectEveryAnswer(true);
}

// By the classic rules reading an unset variable is an execution error, by either path: a fatal
// report that ends the process with exit code -1 (the end-to-end run of the table sees that exit),
// or, in a game started by another game, ends the game and returns to the one that started it.
// Here the game counts as started by another, so each case's report is seen in this process.
std::vector<std::string> g_endedWith;

TEST_F(InstructionTablePaths, ReadingAnUnsetVariableIsAFatalErrorUnderTheClassicRules) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    m_savedErrorHooks = g_ErrorHooks;
    g_ErrorHooks.isLaunchedGame = [] { return true; };
    g_ErrorHooks.endGame = [] {
        g_endedWith.push_back(g_LastError);
        g_ErrorAborting = false;  // the next case reports again
    };
    g_ErrorHooks.requestQuit = [] {};  // the game stays for the next case
    int fatal = 0;
    for (size_t i = 0; i < m_cases.size(); ++i) {
        const e2e::InstructionCase& c = m_cases[i];
        if (!c.FatalWhenClassic()) continue;
        ++fatal;
        CScript* wrapper = Script_GetByIndex(e2e::CaseWrapperScript(i));
        ASSERT_TRUE(wrapper && wrapper->GetCode()) << c.name;
        for (bool general : {true, false}) {
            const char* path =
                general ? ", by the general handlers" : ", by the threaded handlers and the decoded loop";
            g_endedWith.clear();
            Answer(wrapper, m_self, general);
            ASSERT_FALSE(g_endedWith.empty()) << c.name << path << ": the game did not end";
            EXPECT_NE(g_endedWith.front().find("FATAL ERROR"), std::string::npos) << c.name << path;
            EXPECT_NE(g_endedWith.front().find(c.FatalMessage()), std::string::npos)
                << c.name << path << ": " << g_endedWith.front();
        }
    }
    EXPECT_GT(fatal, 0);
}

}  // namespace
