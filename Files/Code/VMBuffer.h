#pragma once
// The bytecode of a code unit (or its line table) and its threaded form: one handler per
// instruction and, per 4-byte word of the code, the number of the instruction it starts. The
// bytes normally lie inside the loaded game data file and belong to it; bytes from elsewhere (code
// sent by the debugger) belong to the buffer.

#include <cstdint>

struct VMProofs;

// A handler as the interpreter chose it for an instruction (Files/Interpreter/VM_Dispatch.h).
using VMHandler = void (*)();

// Operand bytes of a data type in the threaded form's walk (type 7 carries 4 here). Inline: the
// interpreter asks it for every instruction.
inline uint32_t VM_OperandSize(uint32_t type) {
    switch (type) {
        case 0:
        case 3: return 8;
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 7: return 4;
        default: return 0;
    }
}

class VMBuffer {
public:
    VMBuffer() = default;
    ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t size = 0;  // bytes of code (or of the line table)
    int32_t localsWord = 0;
    int32_t argumentsWord = 0;
    const uint8_t* data = nullptr;
    bool ownsData = false;          // data came from the memory manager, not from the game data file
    VMHandler* dispatch = nullptr;  // count + 1 handlers once built
    int32_t* wordIndex = nullptr;   // size / 4 + 1 entries once built
    int32_t instructionCount = 0;
    VMProofs* proofs = nullptr;  // the proven stack use of each entry (VM_Verify.h), made on first use
    void (*freeProofs)(VMProofs* proofs) = nullptr;  // set by the proofs' maker, which knows them
};

// Bytes taken by the instruction at `at`; 0 when it would run past the end of the code.
int32_t VMBuffer_InstructionSize(const VMBuffer& buffer, int32_t at);
// True when an instruction starts at the offset (a walk from the start of the code).
bool VMBuffer_IsInstructionStart(const VMBuffer* buffer, int32_t offset);
