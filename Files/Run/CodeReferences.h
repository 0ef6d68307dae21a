#pragma once
// Binding the game data's bytecode to the running program: older code entries converted to the
// current instruction encoding, and every variable and function reference patched in place with
// the runtime's variable index or function index. Every chain was checked against the file when
// its chunk was parsed; the patches check each word again before writing it.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Run/GameFileCode.h"

class GameFileBlock;

// Instruction-word fields used here.
constexpr uint32_t kVariableIndexMask = 0x0FFFFFFF;

// Converts one older code entry's instructions (opcode numbering of bytecode versions below 15)
// to the current encoding, stepping over operands.
void Code_ConvertOldOpcodes(uint8_t* code, uint32_t length);

// The code chunk: older versions get their instructions converted once. False when a block cannot
// be patched (a view of bytes the runner does not own).
bool Code_Prepare(GameFileBlock& block, const std::vector<CodeEntry>& entries, int bytecodeVersion);

// The variable chunk of the header pass: name tables from the counts, every name registered and
// its occurrences patched. False with `error` set ("Error on load\nUnable to find variable %s\n").
// Names the file's variables again under the ids VARI_Load gave them (after the name tables were
// set up afresh for the compiled code), so that names added later cannot take those ids.
void VARI_RegisterNames(const VariableRefs& refs, int bytecodeVersion, bool objectModel);
bool VARI_Load(GameFileBlock& block, const VariableRefs& refs, int bytecodeVersion, bool objectModel,
               std::string* error);

// The function chunk of the load pass: every name looked up among the built-ins and scripts and
// its occurrences patched; the local-variable names kept per code entry. False with `error` set
// ("Error on load\nUnable to find function %s\n").
bool FUNC_Load(GameFileBlock& block, const FunctionRefs& refs, uint32_t chunkOffset, int bytecodeVersion,
               std::string* error);
