#include "Files/Interpreter/VM_Dispatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void General() {}
void PopLocal() {}
void ConvInt() {}
void CallBuiltin() {}
void CallScript() {}

class VMBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = g_VMHandlers;
        for (VMHandler& h : g_VMHandlers.general) h = General;
        g_VMHandlers.popLocalFast = PopLocal;
        g_VMHandlers.convIntToValue = ConvInt;
        g_VMHandlers.callBuiltin = CallBuiltin;
        g_VMHandlers.callScript = CallScript;
    }
    void TearDown() override { g_VMHandlers = m_saved; }

    VMHandlerTable m_saved;
};

TEST_F(VMBufferTest, ThreadedFormPicksFastHandlersAndIndexesWords) {
    std::vector<uint32_t> code = {
        0x4555FFF9u, 0x000186A1u,      // pop.v.v into local -7 with its operand: fast local store
        0x4555FFF8u, 0x000186A1u,      // the same into another instance: general
        0x07520000u,                   // conv.i.v mode 0: fast conversion
        0x07520100u,                   // conv.i.v mode 1: general
        0x59020002u, 42u,              // call.i of a built-in
        0x59020002u, 100005u,          // call.i of a script
        0x59020002u, 600000u,          // call.i past the script range: general
        0x19020002u,                   // call.i without its operand bit: one word, general
        0xC0000000u, 1u,          2u,  // push.d: an 8-byte operand
        0x00000000u,                   // bit 30 clear: one word even though its type has an operand
    };
    VMBuffer buffer;
    buffer.data = reinterpret_cast<const uint8_t*>(code.data());
    buffer.size = static_cast<int32_t>(code.size() * 4);
    VMBuffer_BuildDispatch(&buffer);
    ASSERT_EQ(buffer.instructionCount, 10);
    const VMHandler expected[] = {PopLocal,   General, ConvInt, General, CallBuiltin,
                                  CallScript, General, General, General, General};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(buffer.dispatch[i], expected[i]) << i;
    const int starts[][2] = {{0, 0}, {2, 1}, {4, 2}, {5, 3}, {6, 4}, {8, 5}, {10, 6}, {12, 7}, {13, 8}, {16, 9}};
    for (const auto& [word, instruction] : starts) EXPECT_EQ(buffer.wordIndex[word], instruction) << word;

    const VMHandler* built = buffer.dispatch;
    VMBuffer_BuildDispatch(&buffer);  // built once
    EXPECT_EQ(buffer.dispatch, built);
}

TEST_F(VMBufferTest, AnOperandRunningPastTheEndStopsTheWalk) {
    std::vector<uint32_t> code = {0x84000001u, 0xC0000000u, 1u};  // push.d lacks half its operand
    VMBuffer buffer;
    buffer.data = reinterpret_cast<const uint8_t*>(code.data());
    buffer.size = 12;
    VMBuffer_BuildDispatch(&buffer);
    EXPECT_EQ(buffer.instructionCount, 1);
}

}  // namespace
