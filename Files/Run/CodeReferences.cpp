/*
 * Patches loaded bytecode in place so that it can run against this program's own tables.
 * Code_Prepare renumbers the instructions of older files, while VARI_Load and FUNC_Load look up
 * each name once and write the resulting index into the second word of every instruction that
 * refers to it. The bytecode version selects the path: older files skip the name tables and the
 * local names, current ones skip the renumbering. A failed load leaves the patches made up to that
 * point in the block.
 */
#include "Files/Run/CodeReferences.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/File/GameFileReader.h"

namespace {

// Copying the bytes avoids an unaligned read, since file offsets need not be multiples of 4.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Operand bytes of a type as the loader's walk counts them (type 7 carries none here).
uint32_t LoaderOperandSize(uint32_t type) {
    // The instruction word itself is not counted. An unlisted type gives 0, so the walk goes on at
    // the very next word.
    switch (type) {
        case 0:
        case 3: return 8;
        case 1:
        case 2:
        case 4:
        case 5:
        case 6: return 4;
        default: return 0;
    }
}

// Old dispatch numbers 0..31 to current ones.
constexpr uint8_t kOldOpcodeMap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
// Old numbers 17 to 22 all become this one opcode; which of the six it was moves into the
// second-lowest byte.
constexpr uint32_t kCompare = 21;

// The second word of the instruction at a file offset, when the whole word lies inside the block.
uint8_t* SecondWord(GameFileBlock& block, uint32_t occurrence) {
    // The sum is made in 64 bits because an offset near the top of the 32-bit range would wrap and
    // pass the check. The 8 bytes are the instruction word and the word after it.
    if (!block.MutableData() || static_cast<uint64_t>(occurrence) + 8 > block.Size()) return nullptr;
    return block.MutableData() + occurrence + 4;
}

// A null name prints as empty, and text beyond 511 characters is cut.
std::string Format(const char* format, const char* name) {
    char text[512];
    std::snprintf(text, sizeof text, format, name ? name : "");
    return text;
}

}  // namespace

// Must run exactly once over the same bytes: old 1 becomes 5, and a second pass would turn that 5
// into 9.
void Code_ConvertOldOpcodes(uint8_t* code, uint32_t length) {
    for (uint32_t at = 0; at + 4 <= length;) {
        uint32_t word = Load32(code + at);
        uint32_t opcode = word >> 24;
        // Only the low five bits are the number; the upper three are flags and are carried over,
        // among them 0x40, which marks operands.
        uint32_t converted = kOldOpcodeMap[opcode & 0x1F] | (opcode & 0xE0);
        uint32_t result = (word & 0x00FFFFFF) | converted << 24;
        // For example 0x12550000 has old number 18, so it becomes 0x15550200: opcode 21 with 18 -
        // 16 = 2 as the comparison.
        if ((converted & 0x1F) == kCompare) {
            result = (result & ~0x0000FF00u) | ((opcode - 16) & 0xFF) << 8;
        }
        Store32(code + at, result);
        at += 4;
        // Without this step operand data would be rewritten as if it were instructions. With type
        // 0 the next instruction is 4 + 8 = 12 bytes on.
        if (opcode & 0x40) at += LoaderOperandSize((word >> 16) & 0xF);
    }
}

// On false, entries before the failing one are already converted, so the same block must not be
// prepared again.
bool Code_Prepare(GameFileBlock& block, const std::vector<CodeEntry>& entries, int bytecodeVersion) {
    if (bytecodeVersion >= kCurrentCodeLayoutVersion) return true;
    for (const CodeEntry& entry : entries) {
        if (!entry.present || entry.length == 0) continue;
        if (!block.MutableData() || static_cast<uint64_t>(entry.bytecodeOffset) + entry.length > block.Size()) {
            return false;
        }
        Code_ConvertOldOpcodes(block.MutableData() + entry.bytecodeOffset, entry.length);
    }
    return true;
}

namespace {
// Shared by VARI_Load and VARI_RegisterNames so that both register a name under the same kind and
// id. Under the object model "arguments" gets a fixed id whatever the file says, and an id equal
// to VARIABLE_KIND_LOOKUP overrides the file's kind.
int32_t RegisterName(const VariableRef& variable, bool objectModel) {
    int32_t kind = variable.kind;
    int32_t id = variable.id;
    if (objectModel && variable.name && std::strcmp(variable.name, "arguments") == 0) {
        kind = VARIABLE_KIND_INSTANCE;
        id = 10000000;
    } else if (id == VARIABLE_KIND_LOOKUP) {
        kind = VARIABLE_KIND_LOOKUP;
    }
    return Variable_RegisterName(variable.name, kind, id);
}
}  // namespace

void VARI_RegisterNames(const VariableRefs& refs, int bytecodeVersion, bool objectModel) {
    if (refs.ignored || bytecodeVersion < kCurrentCodeLayoutVersion) return;
    for (const VariableRef& variable : refs.variables) {
        if (variable.kind == VARIABLE_KIND_GLOBAL || variable.kind == VARIABLE_KIND_INSTANCE) {
            RegisterName(variable, objectModel);
        }
    }
}

bool VARI_Load(GameFileBlock& block, const VariableRefs& refs, int bytecodeVersion, bool objectModel,
               std::string* error) {
    if (refs.ignored) return true;
    const bool current = bytecodeVersion >= kCurrentCodeLayoutVersion;
    if (current) {
        int32_t instances = refs.instanceCount == 0 ? 2 : refs.instanceCount;
        // Has to come before any registration below, as it sets up the tables those names go into.
        Variable_InitNameTables(refs.globalCount, instances, refs.localCount);
        DebugConsole->Output("got %d global variables\n", refs.globalCount);
        DebugConsole->Output("got %d instance variables\n", instances);
        DebugConsole->Output("got %d local variables\n", refs.localCount);
        if (objectModel) Variable_RegisterName("arguments", VARIABLE_KIND_INSTANCE, 10000000);
    }
    for (const VariableRef& variable : refs.variables) {
        int32_t index;
        if (current) {
            index = RegisterName(variable, objectModel);
        } else {
            // Older files are bound by name alone; the kind and id in the record are not used.
            index = Variable_FindOrAddId(variable.name);
        }
        if (index < 0) {
            *error = Format("Error on load\nUnable to find variable %s\n", variable.name);
            return false;
        }
        for (uint32_t occurrence : variable.occurrences) {
            uint8_t* word = SecondWord(block, occurrence);
            if (!word) {
                *error = Format("Error on load\nUnable to find variable %s\n", variable.name);
                return false;
            }
            // The top four bits of the word are kept: 0xA0000123 with index 5 becomes 0xA0000005.
            Store32(word, (Load32(word) & ~kVariableIndexMask) | (static_cast<uint32_t>(index) & kVariableIndexMask));
        }
    }
    return true;
}

bool FUNC_Load(GameFileBlock& block, const FunctionRefs& refs, uint32_t chunkOffset, int bytecodeVersion,
               std::string* error) {
    for (const FunctionRef& function : refs.functions) {
        int32_t index = -1;
        // The null test comes first, so a missing name never reaches Function_Find.
        if (!function.name || !Function_Find(function.name, &index) || index < 0) {
            *error = Format("Error on load\nUnable to find function %s\n", function.name);
            return false;
        }
        for (uint32_t occurrence : function.occurrences) {
            uint8_t* word = SecondWord(block, occurrence);
            if (!word) {
                *error = Format("Error on load\nUnable to find function %s\n", function.name);
                return false;
            }
            // Unlike a variable reference, the whole word is replaced.
            Store32(word, static_cast<uint32_t>(index));
        }
    }
    if (bytecodeVersion >= kCurrentCodeLayoutVersion) {
        // The local names follow the count word and the three-word function records.
        size_t localsAt = static_cast<size_t>(chunkOffset) + 4 + 12 * refs.functions.size();
        // With two functions the names start 4 + 24 = 28 bytes after chunkOffset.
        if (!refs.locals.empty() && !Variable_LoadLocalNames(block.Data(), block.Size(), localsAt)) {
            *error = "Error on load\nThe local variable names lie outside the game file\n";
            return false;
        }
    }
    return true;
}
