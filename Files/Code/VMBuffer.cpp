/*
 * Finds instruction boundaries by stepping through the code from offset 0, and releases what a
 * buffer holds.
 */
#include "Files/Code/VMBuffer.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kOperandFollows = 1u << 30;

uint32_t WordAt(const uint8_t* data, int32_t at) {
    uint32_t word;
    std::memcpy(&word, data + at, 4);
    return word;
}

}  // namespace

int32_t VMBuffer_InstructionSize(const VMBuffer& b, int32_t at) {
    if (at + 4 > b.size) return 0;
    uint32_t word = WordAt(b.data, at);
    int32_t size = 4;
    // The first operand type sits in bits 16 to 19: type 0 makes 4 + 8 = 12 bytes.
    if (word & kOperandFollows) size += static_cast<int32_t>(VM_OperandSize((word >> 16) & 0xF));
    return at + size <= b.size ? size : 0;
}

VMBuffer::~VMBuffer() {
    Mem_Free(dispatch);
    Mem_Free(wordIndex);
    // Released through the maker's own function, as VMProofs is only declared here.
    if (proofs && freeProofs) freeProofs(proofs);
    if (ownsData) Mem_Free(const_cast<uint8_t*>(data));
}

bool VMBuffer_IsInstructionStart(const VMBuffer* buffer, int32_t offset) {
    if (!buffer || !buffer->data || offset < 0) return false;
    // A size of 0 marks a truncated instruction and must end the walk, which would otherwise stand
    // still.
    for (int32_t at = 0, step; at <= offset && (step = VMBuffer_InstructionSize(*buffer, at)) > 0; at += step) {
        if (at == offset) return true;
    }
    return false;
}
