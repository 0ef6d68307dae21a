#pragma once
// Turning bytecode positions into something a person reads: the listing of a code unit (one line
// per instruction), opcode names and type suffixes, and the lookups from a code offset to its
// line-table entry, its source line number and the text of that line.

#include <cstdint>
#include <string>

class VMBuffer;
class tagIConsole;

// One line-table entry: a code offset and the source position (in code points) it came from.
struct LineTableEntry {
    int32_t codeOffset;
    int32_t sourcePosition;
};

const char* VM_OpcodeName(uint32_t opcode);
const char* VM_TypeSuffix(uint32_t type);
// Operand bytes of a type as the loader's walk counts them (type 7 carries none here).
int32_t VM_DataTypeSize(uint32_t type);

// The listing line of the instruction at offset (ends with "\n"); its length in *length.
std::string VM_ListingLine(const VMBuffer* code, int32_t offset, int32_t* length);
// Prints the listing of the whole buffer to the console.
void VM_DumpCode(const char* codeName, const VMBuffer* code, tagIConsole* console);

// The last entry whose code offset is not above the offset; null for a null table or when the
// first entry already lies above it.
const LineTableEntry* LineTable_Find(const VMBuffer* lineTable, int32_t codeOffset);
// The line number of an entry's source position (-1 for none). A "#line NAME N" directive at the
// start of a line renumbers what follows; *fileName (when given) then receives a copy of NAME,
// which the caller frees with free().
int32_t Source_LineAt(const LineTableEntry* entry, const char* source, char** fileName);
// The text of the line holding the entry's source position, at most 255 bytes; valid until the
// next call. "<unknown source line>" for a null entry.
const char* SourceLine_Text(const LineTableEntry* entry, const char* source);
