/*
 * Turns bytecode into readable listing lines and leads a bytecode offset back to its place in the
 * source. VM_DumpCode walks a buffer one instruction at a time; VM_ListingLine formats each
 * instruction and reports its length, which is the step to the next. On the source side,
 * LineTable_Find picks the table entry for an offset, and from that entry's position Source_LineAt
 * gives a number and SourceLine_Text the text. Source positions count UTF-8 code points, not
 * bytes, so both walk the source from its start.
 */
#include "Files/Interpreter/VM_Listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Strings.h"

using namespace vm;

namespace {

constexpr size_t kLineTextSize = 256;
// Shared result of SourceLine_Text: each successful lookup overwrites the last, so a caller that
// keeps the text must copy it first.
char g_lineText[kLineTextSize];

void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& out, const char* format, ...) {
    char scratch[4096];
    va_list args;
    va_start(args, format);
    // A formatted piece longer than 4095 bytes is cut here, which bounds how much of a long string
    // operand reaches the listing.
    std::vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    out += scratch;
}

// Bytes of the UTF-8 sequence that starts with this byte (a stray byte counts as one).
int SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Advances over one code point without passing the end.
const char* NextCodePoint(const char* p) {
    int length = SequenceLength(static_cast<unsigned char>(*p));
    // The test for the terminator keeps a sequence cut short at the end of the text from carrying
    // the pointer past it.
    for (int i = 0; i < length && *p; ++i) ++p;
    return p;
}

int32_t CodePointCount(const char* text) {
    int32_t count = 0;
    for (const char* p = text; *p; p = NextCodePoint(p)) ++count;
    return count;
}

void PadTo(std::string& out, int& column, int target) {
    while (column < target) {
        out += ' ';
        ++column;
    }
}

}  // namespace

const char* VM_OpcodeName(uint32_t opcode) {
    switch (opcode & 0xFF) {
        case 0xC0: return "push";
        case 0x80: return "pushv";
        case 0xC1: return "push.l";
        case 0xC2: return "push.g";
        case 0xC3: return "push.b";
        case 0x84: return "push.i";
        case 0x45: return "pop";
        case 0x05: return "popv";
        case 0x86: return "dup";
        case 0x07: return "conv";
        case 0x08: return "mul";
        case 0x09: return "div";
        case 0x0A: return "rem";
        case 0x0B: return "mod";
        case 0x0C: return "add";
        case 0x0D: return "sub";
        case 0x0E: return "and";
        case 0x0F: return "or";
        case 0x10: return "xor";
        case 0x11: return "neg";
        case 0x12: return "not";
        case 0x13: return "shl";
        case 0x14: return "shr";
        case 0x15: return "set";
        case 0xB6: return "b";
        case 0xB7: return "bt";
        case 0xB8: return "bf";
        case 0xD9:
        case 0x99: return "call";
        case 0xBA: return "pushenv";
        case 0xBB: return "popenv";
        case 0x9C: return "ret";
        case 0x9D: return "exit";
        case 0x9E: return "popz";
        case 0xFF: return "break";
        default: return "unknown";
    }
}

const char* VM_TypeSuffix(uint32_t type) {
    static const char* const kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                              ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    return kSuffixes[type & 0xF];
}

int32_t VM_DataTypeSize(uint32_t type) {
    switch (type & 0xF) {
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

// Needs at least four bytes at the offset, because the instruction word is loaded before the size
// is checked.
std::string VM_ListingLine(const VMBuffer* code, int32_t offset, int32_t* length) {
    std::string line;
    const uint8_t* at = code->data + offset;
    uint32_t word = Load<uint32_t>(at);
    int32_t size = 4;
    if (word & kOperandFollows) size += VM_DataTypeSize(T1(word));
    // An operand that runs past the buffer is cut to the bytes left: a 12-byte push at offset 8 of
    // a 16-byte buffer reports length 8.
    if (offset + size > code->size) size = code->size - offset;
    *length = size;
    Appendf(line, "[%08x] %08x : ", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)),
            static_cast<uint32_t>(offset));
    // Columns are counted after the bracketed address, so the eight offset digits and " : " make
    // 11. Twelve instruction bytes add 24 and reach 35, still short of the name's column at 36.
    int column = 11;
    for (int32_t i = 0; i < size; ++i) {
        Appendf(line, "%02x", at[i]);
        column += 2;
    }
    PadTo(line, column, 36);
    uint32_t opcode = word >> 24;
    const char* name = VM_OpcodeName(opcode);
    line += name;
    column += static_cast<int>(std::strlen(name));
    // Two opcode bits choose the suffixes: 0xC0 (push) has 0x80 without 0x20 and shows one type,
    // 0x07 (conv) has neither and shows two, and 0xB6 (b) has both and shows none.
    if ((opcode & 0xA0) == 0x80) {
        line += VM_TypeSuffix(T1(word));
        column += 2;
    } else if ((opcode & 0xA0) == 0) {
        line += VM_TypeSuffix(T1(word));
        line += VM_TypeSuffix(T2(word));
        column += 4;
    }
    PadTo(line, column, 46);
    if (word & kOperandFollows) {
        const uint8_t* operand = at + 4;
        bool whole = size >= 4 + VM_DataTypeSize(T1(word));
        // 16 lies outside the sixteen type codes of the suffix table, so a cut-off operand matches
        // no case and is left blank instead of being read past the end.
        switch (whole ? T1(word) : 15u + 1) {
            case kDouble: Appendf(line, "%f", Load<double>(operand)); break;
            case kFloat: Appendf(line, "%f", static_cast<double>(Load<float>(operand))); break;
            case kInt32: {
                int32_t value = Load<int32_t>(operand);
                const BuiltinFunction* record = value >= 0 && value < 100000 ? Function_Record(value) : nullptr;
                // In a call, numbers below 100000 are looked up as built-in functions and shown by
                // name; from 100000 up, or in other instructions, the plain number is printed.
                if (opcode == 0xD9 && value < 100000)
                    Appendf(line, "%s", record ? record->name : "<unknown>");
                else
                    Appendf(line, "%d", value);
                break;
            }
            case kInt64: Appendf(line, "%lld", static_cast<long long>(Load<int64_t>(operand))); break;
            case kBool: line += Load<int32_t>(operand) == 1 ? "true" : "false"; break;
            case kVariable: {
                uint32_t reference = Load<uint32_t>(operand);
                // Only a reference with bit 29 set is resolved to a name: its low 28 bits are the
                // variable's index, and bit 30 moves the instance number up by 100000, so 5
                // becomes 100005.
                if (reference & (1u << 29)) {
                    int32_t instance = Field16(word) + ((reference & (1u << 30)) ? 100000 : 0);
                    const char* variable =
                        Variable_GetName(nullptr, instance, static_cast<int32_t>(reference & 0x0FFFFFFF));
                    Appendf(line, "$%s$", variable ? variable : "");
                } else {
                    line += "$unknown$";
                }
                break;
            }
            case kString:
            case kDebugString: {
                const char* text = T1(word) == kString ? VM_GameString(Load<int32_t>(operand))
                                                       : VM_DebugString(Load<int32_t>(operand));
                Appendf(line, "\"%s\"", text ? text : "");
                break;
            }
            case kImmediate: Appendf(line, "%d", Field16(word)); break;
            default: break;
        }
    } else if (opcode & 0x20) {
        // Branch distances are in four-byte words from the branch itself: at offset 0x10 a
        // distance of -2 gives 0x00000008.
        Appendf(line, "0x%08x", static_cast<uint32_t>(offset + 4 * Branch23(word)));
    }
    line += "\n";
    return line;
}

void VM_DumpCode(const char* codeName, const VMBuffer* code, tagIConsole* console) {
    if (!code || !console) return;
    (void)codeName;
    for (int32_t offset = 0, length = 0; offset + 4 <= code->size; offset += length) {
        std::string line = VM_ListingLine(code, offset, &length);
        // The line goes in as an argument, not as the format, because string operands may contain
        // percent signs.
        console->Output("%s", line.c_str());
        if (length <= 0) break;
    }
}

// Gives the last entry at or before the offset, which needs entries sorted by ascending code
// offset. With entries at 0, 8 and 20, offset 12 finds the one at 8; an offset before the first
// entry gives null. The result points into the table's own data.
const LineTableEntry* LineTable_Find(const VMBuffer* lineTable, int32_t codeOffset) {
    if (!lineTable || !lineTable->data) return nullptr;
    const auto* entries = reinterpret_cast<const LineTableEntry*>(lineTable->data);
    int32_t count = lineTable->size / static_cast<int32_t>(sizeof(LineTableEntry));
    const LineTableEntry* found = nullptr;
    for (int32_t i = 0; i < count && entries[i].codeOffset <= codeOffset; ++i) found = &entries[i];
    return found;
}

int32_t Source_LineAt(const LineTableEntry* entry, const char* source, char** fileName) {
    if (!entry || !source) return -1;
    int32_t count = entry->sourcePosition;
    int32_t bytes = static_cast<int32_t>(std::strlen(source));
    // For a position beyond the byte length the walk is limited to the text; an empty source then
    // gives -1 and is refused below.
    if (bytes < count) count = bytes - 1;
    if (count < 0) return -1;
    int32_t newlines = 0;
    const char* p = source;
    for (int32_t i = 0; i < count && *p; ++i) {
        char c = *p;
        p = NextCodePoint(p);
        if (c != '\n') continue;
        ++newlines;
        // A directive is recognised only straight after a newline, and the first one met ends the
        // walk. The file name comes before the number, the reverse of the C preprocessor's order.
        if (std::strncmp(p, "#line ", 6) != 0) continue;
        const char* name = p + 6;
        const char* nameEnd = name;
        while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\t' && *nameEnd != '\n' && *nameEnd != '\r') ++nameEnd;
        const char* number = nameEnd;
        while (*number == ' ' || *number == '\t') ++number;
        int32_t line = static_cast<int32_t>(std::strtol(number, nullptr, 10));
        // The name is a malloc'd copy that the caller must free. Without a directive the pointer
        // is left untouched, so the caller should set it to null beforehand.
        if (fileName) {
            size_t length = static_cast<size_t>(nameEnd - name);
            *fileName = static_cast<char*>(std::malloc(length + 1));
            std::memcpy(*fileName, name, length);
            (*fileName)[length] = '\0';
        }
        return line + newlines - 1;
    }
    return newlines + 1;
}

const char* SourceLine_Text(const LineTableEntry* entry, const char* source) {
    if (!entry || !source) return "<unknown source line>";
    int32_t position = entry->sourcePosition;
    // For an empty source this is -1, so the walk does not start and the result is an empty
    // string.
    int32_t last = CodePointCount(source) - 1;
    if (position > last) position = last;
    const char* lineStart = source;
    const char* p = source;
    for (int32_t i = 0; i < position && *p; ++i) {
        char c = *p;
        p = NextCodePoint(p);
        if (c == '\n') lineStart = p;
    }
    size_t used = 0;
    for (const char* q = lineStart; *q && *q != '\n';) {
        const char* next = NextCodePoint(q);
        size_t length = static_cast<size_t>(next - q);
        // Copies whole code points only, keeping one byte for the terminator: with 254 bytes used,
        // a three-byte character would make 257, over the limit of 255, so the text ends before
        // it.
        if (used + length > kLineTextSize - 1) break;
        std::memcpy(g_lineText + used, q, length);
        used += length;
        q = next;
    }
    g_lineText[used] = '\0';
    return g_lineText;
}
