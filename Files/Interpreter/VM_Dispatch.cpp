/*
 * Turns a code unit's bytes into an array of handlers, one per instruction, plus a map from word
 * offset to instruction number. ChooseHandler picks each entry from g_VMHandlers, so that table
 * must be filled before a buffer is built.
 */
#include "Files/Interpreter/VM_Dispatch.h"

#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Platform/MemoryManager.h"

VMHandlerTable g_VMHandlers = {};

namespace {

constexpr uint32_t kOperandFollows = 1u << 30;
constexpr uint32_t kPop = 5, kConv = 7, kCall = 25;
constexpr uint32_t kTypeInt32 = 2, kTypeVariable = 5;

uint32_t WordAt(const uint8_t* data, int32_t at) {
    uint32_t word;
    std::memcpy(&word, data + at, 4);
    return word;
}

VMHandler ChooseHandler(const VMBuffer& b, int32_t at) {
    uint32_t word = WordAt(b.data, at);
    uint32_t d = (word >> 24) & 0x1F;
    uint32_t t1 = (word >> 16) & 0xF, t2 = (word >> 20) & 0xF;
    // 0xFFF9 is -7 as a signed 16-bit instance number.
    if (d == kPop && t1 == kTypeVariable && t2 == kTypeVariable && (word & 0xFFFF) == 0xFFF9 &&
        (word & kOperandFollows)) {
        return g_VMHandlers.popLocalFast;
    }
    if (d == kConv && ((word >> 8) & 0xF) == 0 && ((word >> 16) & 0xFF) == 0x52) return g_VMHandlers.convIntToValue;
    // The size test keeps the operand read inside the buffer.
    if (d == kCall && t1 == kTypeInt32 && (word & kOperandFollows) && at + 8 <= b.size) {
        int32_t f = static_cast<int32_t>(WordAt(b.data, at + 4));
        if (f < 100000) return g_VMHandlers.callBuiltin;
        if (f >= FUNCTION_EXTENSION_BASE) return g_VMHandlers.general[d];
        return g_VMHandlers.callScript;
    }
    return g_VMHandlers.general[d];
}

}  // namespace

void VMBuffer_BuildDispatch(VMBuffer* buffer) {
    // Handlers are chosen once; later changes to the code bytes do not alter them.
    if (!buffer || buffer->dispatch) return;
    VMBuffer& b = *buffer;
    int32_t count = 0;
    for (int32_t at = 0, step; (step = VMBuffer_InstructionSize(b, at)) > 0; at += step) ++count;
    // The extra entry stays null, so a cursor just past the last instruction finds no handler.
    b.dispatch = static_cast<VMHandler*>(Mem_Alloc(sizeof(VMHandler) * static_cast<size_t>(count + 1)));
    size_t words = static_cast<size_t>(b.size > 0 ? b.size : 0) / 4 + 1;
    b.wordIndex = static_cast<int32_t*>(Mem_Alloc(sizeof(int32_t) * words));
    std::memset(b.dispatch, 0, sizeof(VMHandler) * static_cast<size_t>(count + 1));
    std::memset(b.wordIndex, 0, sizeof(int32_t) * words);
    int32_t n = 0;
    for (int32_t at = 0, step; (step = VMBuffer_InstructionSize(b, at)) > 0; at += step, ++n) {
        // Operand words keep 0, which is also the first instruction's number: a two-word
        // instruction followed by another gives 0, 0, 1. Readers must therefore accept 0 only at
        // offset 0.
        b.wordIndex[at / 4] = n;
        b.dispatch[n] = ChooseHandler(b, at);
    }
    b.instructionCount = count;
}
