#pragma once
// The threaded form of a code unit's bytecode (Files/Code/VMBuffer.h): the interpreter's handler
// for each instruction, chosen from its table.

#include "Files/Code/VMBuffer.h"

// The handlers the threaded form chooses from: one per dispatch index (opcode & 0x1F) and the
// fast forms of four common instructions. The interpreter fills them when it starts; unfilled ones
// stay null.
struct VMHandlerTable {
    VMHandler general[32];
    VMHandler popLocalFast;    // pop.v.v into a local (instance -7) with an operand
    VMHandler convIntToValue;  // conv.i.v in mode 0
    VMHandler callBuiltin;     // call.i of a built-in (index below 100000)
    VMHandler callScript;      // call.i of a script (index 100000 .. 500000)
};
extern VMHandlerTable g_VMHandlers;

// Builds the threaded form once. An instruction whose operand would run past the end of the code
// ends the walk there, so a damaged unit never reads outside its bytes.
void VMBuffer_BuildDispatch(VMBuffer* buffer);
