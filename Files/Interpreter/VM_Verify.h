#pragma once
// The stack use of a code unit, proven once when the unit is first entered: from its entry, along
// every path, the bytes each instruction finds on the running call's stack are known from the code,
// so an instruction that takes no more than that needs no check as it runs. A unit whose stack use
// cannot be proven (calls of function values, break words, paths that meet with different depths
// or inside different with blocks) runs with the check before every instruction, as does every
// instruction whose use depends on the values it meets (marked checked in the proof).

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Decode.h"

struct VMProof {
    int32_t entry = 0;
    // Per 4-byte word of the code (and one for its end): the bytes held before the instruction
    // starting there (-1 where no proven path reaches), and 1 where that instruction runs without
    // the check.
    std::vector<int32_t> depth;
    std::vector<uint8_t> fast;
    // The decoded form, per 4-byte word as above, and the deepest the running call's stack goes
    // below its record at any proven instruction plus the largest cell a decoded step pushes.
    std::vector<VMDecoded> decoded;
    int32_t deepest = 0;
    int32_t localReach = 0;  // past the highest local slot a decoded step reads or writes in place
    uint32_t epoch = 0;      // g_VMCodeEpoch when decoded
    bool threaded = false;   // the decoded steps know their code in the run loop
};

// The proofs of one code buffer, one per entry offset it was entered at.
struct VMProofs {
    std::vector<std::unique_ptr<VMProof>> entries;
    // The last entry asked for and its proof (null: unprovable), so that a call entering the unit
    // where the last one did finds it with one comparison.
    int32_t lastEntry = -1;
    const VMProof* last = nullptr;
};

// The proof for the buffer entered at `entry`, made on first use; null when none can be made.
// Inline: every call enters a unit, mostly where the last one did.
const VMProof* VM_FindProof(VMBuffer* buffer, int32_t entry);
inline const VMProof* VM_ProofFor(VMBuffer* buffer, int32_t entry) {
    const VMProofs* proofs = buffer ? buffer->proofs : nullptr;
    if (proofs && proofs->lastEntry == entry && entry >= 0) return proofs->last;
    return VM_FindProof(buffer, entry);
}
void VM_FreeProofs(VMProofs* proofs);
