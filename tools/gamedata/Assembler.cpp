/*
 * Turns lists of instruction text into bytecode words, and packs finished line tables and source
 * texts into a debug file. A code entry is walked twice by the same encoding code: the first walk
 * fixes the label offsets and its words are thrown away, the second gives the result. Both walks
 * look up variables, functions and strings in the caller's tables, so a lookup must find what the
 * first walk added, while occurrences are recorded in the second walk only. Entries assembled with
 * the same AsmReferences share its variables and functions. Asm_DebugFile needs nothing from the
 * assembler's state.
 */
#include "tools/gamedata/Assembler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/gamedata/FormWriter.h"

namespace {

struct Opcode {
    const char* name;
    uint8_t byte;
    int suffixes;
};

// Listing names, their opcode bytes and how many type suffixes the listing prints after them.
constexpr Opcode kOpcodes[] = {
    {"push", 0xC0, 1},   {"pushv", 0x80, 1}, {"push.l", 0xC1, 1}, {"push.g", 0xC2, 1},  {"push.b", 0xC3, 1},
    {"push.i", 0x84, 1}, {"pop", 0x45, 2},   {"popv", 0x05, 2},   {"dup", 0x86, 1},     {"conv", 0x07, 2},
    {"mul", 0x08, 2},    {"div", 0x09, 2},   {"rem", 0x0A, 2},    {"mod", 0x0B, 2},     {"add", 0x0C, 2},
    {"sub", 0x0D, 2},    {"and", 0x0E, 2},   {"or", 0x0F, 2},     {"xor", 0x10, 2},     {"neg", 0x11, 2},
    {"not", 0x12, 2},    {"shl", 0x13, 2},   {"shr", 0x14, 2},    {"set", 0x15, 2},     {"b", 0xB6, 0},
    {"bt", 0xB7, 0},     {"bf", 0xB8, 0},    {"call", 0xD9, 1},   {"pushenv", 0xBA, 0}, {"popenv", 0xBB, 0},
    {"ret", 0x9C, 1},    {"exit", 0x9D, 1},  {"popz", 0x9E, 1},   {"break", 0xFF, 0},
};

// The position of a suffix is its 4-bit type code, so the order is part of the encoding: "e" has
// to stay at 15. Null marks a code that no suffix names, and Suffix() passes over it.
const char* const kSuffixes[16] = {"d", "f", "i",     "l",     "b",     "v",     "s",     "ds",
                                   "~", "u", nullptr, nullptr, nullptr, nullptr, nullptr, "e"};

// Positions in kSuffixes. kString must stay the highest of them, because Instruction() tests
// types[0] <= kString to find the pushes with a typed operand.
enum : uint32_t { kDouble = 0, kFloat = 1, kInt32 = 2, kInt64 = 3, kBool = 4, kVariable = 5, kString = 6 };

struct Scope {
    const char* name;
    int32_t instance;
};
// The instance ends up in the low 16 bits of the instruction, so self is 0xFFFF and local 0xFFF9.
// "stack" is missing here because Reference() treats it apart: it also changes the flag bits of
// the operand.
constexpr Scope kScopes[] = {{"self", -1},    {"other", -2},  {"all", -3},       {"noone", -4}, {"global", -5},
                             {"builtin", -6}, {"local", -7},  {"localself", -8}, {"value", -9}, {"keyed", -10},
                             {"chain", -11},  {"outer", -12}, {"arg", -13}};

struct Line {
    std::string text;
    size_t number;
};

// State for one code entry. Make a new object for each entry: m_labels is kept after Run(), so a
// second Run() over the same labels would fail on them as repeats.
class Assembler {
public:
    Assembler(const std::string& where, const std::string& codeName, AsmReferences& refs,
              uint32_t (*stringIndex)(void*, const std::string&), void* stringContext, BuiltinVariableTest isBuiltin)
        : m_where(where),
          m_code(codeName),
          m_refs(refs),
          m_stringIndex(stringIndex),
          m_stringContext(stringContext),
          m_isBuiltin(isBuiltin) {}

    AssembledCode Run(const std::vector<std::string>& lines, const std::string* source) {
        // Labels first, so branches may point forward.
        std::vector<std::vector<std::string>> tokens;
        // Blank and comment lines stay as empty token lists, which keeps m_line equal to the index
        // in the input and the line numbers in messages right.
        for (size_t i = 0; i < lines.size(); ++i) tokens.push_back(Split(lines[i]));
        m_pass = 0;
        // This walk encodes every instruction as well, because a label's offset depends on the
        // length of all that stands before it.
        Walk(tokens, source);
        // Offset() is counted from m_out.words, so the output must be empty again for the second
        // walk to meet the same offsets. The labels stay.
        m_out = AssembledCode{};
        m_pass = 1;
        Walk(tokens, source);
        // Locals() adds an empty name list for an entry that uses no locals, so localNames gets a
        // record for it too.
        m_out.localsCount = static_cast<int32_t>(Locals().size());
        return m_out;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const {
        throw BuildError(m_where + ": asm line " + std::to_string(m_line + 1) + ": " + message);
    }

    // Splits at white space and ends at a ";" outside quotes. A quoted token keeps a quote at both
    // ends, which is how push.s later tells a text from a bare word.
    static std::vector<std::string> Split(const std::string& line) {
        std::vector<std::string> out;
        size_t i = 0;
        while (i < line.size()) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            if (std::isspace(c)) {
                ++i;
            } else if (c == ';') {
                break;
            } else if (c == '"') {
                // A quoted text keeps its spaces; \" and \\ escape.
                std::string text = "\"";
                ++i;
                while (i < line.size() && line[i] != '"') {
                    // Drops the backslash and takes the next byte as it stands, so \n in a text
                    // gives the letter n and not a line break.
                    if (line[i] == '\\' && i + 1 < line.size()) ++i;
                    text += line[i++];
                }
                text += '"';
                if (i < line.size()) ++i;
                out.push_back(text);
            } else {
                size_t start = i;
                while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ';') ++i;
                out.push_back(line.substr(start, i - start));
            }
        }
        return out;
    }

    void Walk(const std::vector<std::vector<std::string>>& lines, const std::string* source) {
        for (m_line = 0; m_line < lines.size(); ++m_line) {
            // A copy, since a label is erased from it below and the second walk needs the tokens
            // whole.
            std::vector<std::string> t = lines[m_line];
            if (t.empty()) continue;
            if (t[0].size() > 1 && t[0].back() == ':') {
                std::string label = t[0].substr(0, t[0].size() - 1);
                // The offset is that of the next word, so several labels may name one place and a
                // label at the end points just past the last word. Only the first walk fills the
                // map; in the second every label would look like a repeat.
                if (m_pass == 0 && !m_labels.emplace(label, Offset()).second) Fail("label \"" + label + "\" twice");
                t.erase(t.begin());
                if (t.empty()) continue;
            }
            if (t[0] == ".line") {
                if (!source) Fail(".line needs the entry's \"source\"");
                if (t.size() != 2) Fail(".line takes one line number");
                int64_t line = Number(t[1]);
                if (line < 1) Fail("source lines count from 1");
                // Waits for the next Emit(), which ties it to that word's offset. Of two .line
                // entries in a row only the later one is kept.
                m_pendingLine = SourcePosition(*source, line);
                continue;
            }
            if (t[0] == ".word") {
                if (t.size() != 2) Fail(".word takes one word");
                Emit(static_cast<uint32_t>(Number(t[1])));
                continue;
            }
            Instruction(t);
        }
        if (m_pass == 1 && m_pendingLine >= 0) Fail(".line at the end names no instruction");
    }

    int32_t SourcePosition(const std::string& source, int64_t line) {
        int64_t current = 1;
        int32_t points = 0;
        for (size_t i = 0; i < source.size() && current < line; ++i) {
            unsigned char c = static_cast<unsigned char>(source[i]);
            // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é" is one
            // point although it takes two bytes.
            if ((c & 0xC0) != 0x80) ++points;
            if (c == '\n') ++current;
        }
        if (current < line) Fail("the source has no line " + std::to_string(line));
        return points;
    }

    // Byte offset of the word that comes next. Called before Emit() it is the instruction's own
    // offset; called after, it has moved on by 4.
    int64_t Offset() const { return 4 * static_cast<int64_t>(m_out.words.size()); }

    // The first word of an instruction must go through here to pick up a waiting .line. Its
    // operand words may be pushed straight to m_out.words, as the line is used up by then.
    void Emit(uint32_t word) {
        if (m_pendingLine >= 0) {
            m_out.lineTable.emplace_back(static_cast<int32_t>(Offset()), m_pendingLine);
            m_pendingLine = -1;
        }
        m_out.words.push_back(word);
    }

    // Base 0 takes decimal, hex with 0x, and octal with a leading 0, so 010 is 8. The result is 64
    // bits wide and callers narrow it: 0xFFFFFFFFFFFFFFFF comes back as -1.
    int64_t Number(const std::string& text) const {
        errno = 0;
        char* end = nullptr;
        long long value = std::strtoll(text.c_str(), &end, 0);
        if (text.empty() || *end != '\0' || errno == ERANGE) {
            // Words above the signed range ("0xFFFFFFFF") are fine too.
            unsigned long long u = std::strtoull(text.c_str(), &end, 0);
            // strtoull accepts a minus sign and wraps the value round, so a negative number that
            // was out of range for strtoll has to be refused by hand.
            if (text.empty() || *end != '\0' || text[0] == '-') Fail("\"" + text + "\" is not a number");
            return static_cast<int64_t>(u);
        }
        return value;
    }

    double Real(const std::string& text) const {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') Fail("\"" + text + "\" is not a number");
        return value;
    }

    uint32_t Suffix(const std::string& text) const {
        for (uint32_t i = 0; i < 16; ++i) {
            if (kSuffixes[i] && text == kSuffixes[i]) return i;
        }
        Fail("unknown type suffix \"." + text + "\"");
    }

    // The listing name is the longest known name that leaves as many suffixes as it takes.
    const Opcode* Decode(const std::string& mnemonic, uint32_t types[2]) const {
        std::vector<std::string> parts;
        std::stringstream in(mnemonic);
        std::string part;
        while (std::getline(in, part, '.')) parts.push_back(part);
        // Tries two name parts before one. "push.i.e" matches "push.i" with one suffix left, type
        // 15; "push.i" leaves none for that name, so it falls back to "push" with suffix i, type
        // 2.
        for (size_t take = std::min<size_t>(parts.size(), 2); take >= 1; --take) {
            std::string name = parts[0];
            for (size_t i = 1; i < take; ++i) name += "." + parts[i];
            for (const Opcode& op : kOpcodes) {
                if (name != op.name || parts.size() - take != static_cast<size_t>(op.suffixes)) continue;
                // Types the instruction has no suffix for are not written, so the caller has to
                // set both to 0 first.
                for (int s = 0; s < op.suffixes; ++s) types[s] = Suffix(parts[take + s]);
                return &op;
            }
        }
        Fail("unknown instruction \"" + mnemonic + "\" (names and type suffixes as the listing prints them)");
    }

    // Takes the signed and the unsigned reading of 16 bits: -1 and 65535 both give 0xFFFF, 70000
    // fails. The mask keeps a negative value from spilling into the type and opcode bits.
    int32_t Field(const std::string& text) const {
        int64_t value = Number(text);
        if (value < -32768 || value > 65535) Fail("\"" + text + "\" does not fit the 16-bit field");
        return static_cast<int32_t>(value & 0xFFFF);
    }

    int32_t BranchCount(const std::string& target) const {
        int64_t to;
        // A target that starts with a digit or a minus sign is read as a word count, so a label
        // that starts with a digit cannot be reached by name.
        if (target.size() > 0 && (std::isdigit(static_cast<unsigned char>(target[0])) || target[0] == '-')) {
            return static_cast<int32_t>(Number(target));
        }
        // A later label is not known yet. Any count will do, as a branch is one word long whatever
        // its target; an unknown name is reported in the second walk.
        if (m_pass == 0) return 0;
        auto found = m_labels.find(target);
        if (found == m_labels.end()) Fail("no label \"" + target + "\"");
        to = found->second;
        // Counted in words from the branch itself, because this runs before its word is emitted. A
        // branch at word 5 to a label at 0 gives (0 - 20) / 4 = -5.
        return static_cast<int32_t>((to - Offset()) / 4);
    }

    // Finds the name list of this code entry or adds it. Use the returned reference before another
    // list is added, which may move them all.
    std::vector<std::string>& Locals() {
        for (auto& [code, names] : m_refs.localNames) {
            if (code == m_code) return names;
        }
        m_refs.localNames.emplace_back(m_code, std::vector<std::string>{});
        return m_refs.localNames.back().second;
    }

    // The variable record a name refers to in a scope, made on first use.
    AsmVariable& Variable(const std::string& name, int32_t instance, bool forceBuiltin) {
        int32_t kind;
        int32_t id;
        std::string code;
        auto declared = m_refs.declared.find(name);
        // Comes before the declared names, so a local may share its name with a declared variable.
        // The slot in the entry's list is the id, given in order of first use; instance -12 uses
        // the same slots.
        if (instance == -7 || instance == -12) {
            kind = -7;
            code = m_code;
            std::vector<std::string>& locals = Locals();
            size_t slot = 0;
            while (slot < locals.size() && locals[slot] != name) ++slot;
            if (slot == locals.size()) locals.push_back(name);
            id = static_cast<int32_t>(slot);
        } else if (declared != m_refs.declared.end()) {
            kind = declared->second.first;
            id = declared->second.second;
        } else if (forceBuiltin || (m_isBuiltin && m_isBuiltin(name))) {
            kind = -6;
            id = -6;
        } else if (instance == -5) {
            kind = -5;
            id = -1;
        } else {
            kind = -1;
            id = -1;
        }
        // Only locals put the code entry into the key. Two entries that use a local i get two
        // records, while a global lives is the one record "-5//lives" for all of them.
        std::string key = std::to_string(kind) + "/" + code + "/" + name;
        auto found = m_refs.variableIndex.find(key);
        if (found != m_refs.variableIndex.end()) return m_refs.variables[found->second];
        // Declared names that come with a negative id are numbered here too. From counters 0 and 0
        // a new global takes id 0 and sets nextGlobal to 1; a new instance variable then takes
        // max(1, 0) = 1 and sets nextInstance to 2.
        if (id < 0 && (kind == -5 || kind == -1)) {
            id = std::max(m_refs.nextGlobal, m_refs.nextInstance);
            // The counter is set to id + 1 next, which would overflow at this value.
            if (id == INT32_MAX) Fail("no variable id is left for \"" + name + "\"");
            (kind == -5 ? m_refs.nextGlobal : m_refs.nextInstance) = id + 1;
        }
        m_refs.variableIndex[key] = m_refs.variables.size();
        m_refs.variables.push_back(AsmVariable{name, kind, id, code, {}});
        return m_refs.variables.back();
    }

    // A variable reference operand: SCOPE.NAME, SCOPE.NAME[] (array index on the stack) or
    // SCOPE.#ID (a raw id with no variable record). SCOPE is a name, a number, or "stack" (the
    // instance is on the stack).
    uint32_t Reference(const std::string& text, int32_t* field, int32_t defaultInstance, bool forceBuiltin) {
        std::string scope, name = text;
        size_t dot = text.find('.');
        // 0x7FFF means there is no default, which makes the scope compulsory. push.l, push.g and
        // push.b pass an instance of their own, so they take a bare name as well, and a written
        // scope replaces their default.
        if (defaultInstance == 0x7FFF || dot != std::string::npos) {
            if (dot == std::string::npos) Fail("a variable is written SCOPE.NAME");
            scope = text.substr(0, dot);
            name = text.substr(dot + 1);
        }
        // Bit 31 is set when no array index is used, bit 30 when the instance was written as
        // 100000 or more, and bit 29 unless the instance is on the stack. self.x gives 0xA0000000
        // and stack.hp[] gives 0.
        uint32_t bits = 0;
        bool indexed = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
        if (indexed) name.resize(name.size() - 2);
        if (!indexed) bits |= 1u << 31;
        int32_t instance = defaultInstance;
        if (!scope.empty()) {
            bool known = false;
            for (const Scope& s : kScopes) {
                if (scope == s.name) {
                    instance = s.instance;
                    known = true;
                }
            }
            if (scope == "stack") {
                instance = 0;
                known = true;
            } else if (!known) {
                int64_t value = Number(scope);
                // The 16-bit field cannot hold such numbers, so the 100000 is moved into a flag:
                // 100005 becomes instance 5 with bit 30 set.
                if (value >= 100000) {
                    bits |= 1u << 30;
                    value -= 100000;
                }
                if (value < -32768 || value > 32767) Fail("the instance " + scope + " does not fit the 16-bit field");
                instance = static_cast<int32_t>(value);
            }
            if (scope != "stack") bits |= 1u << 29;
        } else {
            bits |= 1u << 29;
        }
        *field = instance & 0xFFFF;
        if (name.empty()) Fail("a variable needs a name");
        // A raw id goes into the low 28 bits and returns before Variable(), so it adds no record
        // and no occurrence and leaves m_refs.any as it was.
        if (name[0] == '#') return bits | (static_cast<uint32_t>(Number(name.substr(1))) & 0x0FFFFFFF);
        AsmVariable& variable = Variable(name, instance, forceBuiltin);
        // Callers must emit the instruction word after this call, since the offset recorded is the
        // instruction's and not the operand's. Recording in both walks would list each use twice.
        if (m_pass == 1) variable.occurrences.emplace_back(m_code, Offset());
        m_refs.any = true;
        return bits;
    }

    // The count leaves out the mnemonic in t[0].
    void Needs(const std::vector<std::string>& t, size_t count, const char* what) const {
        if (t.size() != count + 1) Fail(t[0] + " takes " + what);
    }

    void Instruction(const std::vector<std::string>& t) {
        uint32_t types[2] = {0, 0};
        const Opcode* op = Decode(t[0], types);
        const std::string name = op->name;
        // The opcode is in the top byte, the second type in bits 20 to 23 and the first in bits 16
        // to 19: add.i.v is 0x0C520000. The forms below fill in the lower bits.
        uint32_t word = static_cast<uint32_t>(op->byte) << 24 | types[1] << 20 | types[0] << 16;
        if (name == "push" || name == "pushv") {
            const bool operand = name == "push" && types[0] <= kString;
            if (!operand) {
                if (types[0] == 7) {
                    Needs(t, 1, "a debugger string index");
                    // Bit 30 is the 0x40 of the opcode byte, so pushv.ds goes out with 0xC0 in
                    // place of 0x80, followed by the index as a second word.
                    Emit(word | 1u << 30);
                    Emit(static_cast<uint32_t>(Number(t[1])));
                    return;
                }
                if (types[0] == 15) {
                    Needs(t, 1, "a value");
                    // The value sits in the instruction word itself and no operand follows: push.e
                    // -3 is 0xC00FFFFD.
                    Emit(word | static_cast<uint32_t>(Field(t[1])));
                    return;
                }
                if (t.size() == 2) {
                    Emit(word | static_cast<uint32_t>(Field(t[1])));
                    return;
                }
                Needs(t, 0, "no operand");
                Emit(word);
                return;
            }
            Needs(t, 1, "one operand");
            const std::string& value = t[1];
            switch (types[0]) {
                case kDouble: {
                    double d = Real(value);
                    uint64_t bits;
                    std::memcpy(&bits, &d, 8);
                    Emit(word);
                    // 64-bit operands are stored low word first, so 1.5 gives 0x00000000 and then
                    // 0x3FF80000.
                    m_out.words.push_back(static_cast<uint32_t>(bits));
                    m_out.words.push_back(static_cast<uint32_t>(bits >> 32));
                    return;
                }
                case kFloat: {
                    float f = static_cast<float>(Real(value));
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    Emit(word);
                    m_out.words.push_back(bits);
                    return;
                }
                case kInt32:
                    Emit(word);
                    m_out.words.push_back(static_cast<uint32_t>(Number(value)));
                    return;
                case kInt64: {
                    uint64_t bits = static_cast<uint64_t>(Number(value));
                    Emit(word);
                    m_out.words.push_back(static_cast<uint32_t>(bits));
                    m_out.words.push_back(static_cast<uint32_t>(bits >> 32));
                    return;
                }
                case kBool:
                    Emit(word);
                    m_out.words.push_back(value == "true"    ? 1u
                                          : value == "false" ? 0u
                                                             : static_cast<uint32_t>(Number(value)));
                    return;
                case kString: {
                    if (value.size() < 2 || value.front() != '"') Fail("push.s takes a quoted text");
                    // Called in both walks, so the callback has to give the same index when it is
                    // asked for the same text again.
                    uint32_t index = m_stringIndex(m_stringContext, value.substr(1, value.size() - 2));
                    Emit(word);
                    m_out.words.push_back(index);
                    return;
                }
                case kVariable: {
                    int32_t field = 0;
                    uint32_t reference = Reference(value, &field, 0x7FFF, false);
                    Emit(word | static_cast<uint32_t>(field));
                    m_out.words.push_back(reference);
                    return;
                }
            }
        }
        if (name == "push.l" || name == "push.g" || name == "push.b") {
            Needs(t, 1, "a variable name");
            int32_t field = 0;
            int32_t instance = name == "push.l" ? -7 : name == "push.g" ? -5 : -6;
            // push.b makes the name a built-in without asking m_isBuiltin, but a declared name
            // still keeps its declared kind and id.
            uint32_t reference = Reference(t[1], &field, instance, name == "push.b");
            Emit(word | static_cast<uint32_t>(field));
            m_out.words.push_back(reference);
            return;
        }
        if (name == "push.i" || name == "dup" || name == "popz" || name == "ret" || name == "exit") {
            // push.i needs its value; the others may leave it out, and their low 16 bits are then
            // 0.
            if (t.size() == 1 && name != "push.i") {
                Emit(word);
                return;
            }
            Needs(t, 1, "a 16-bit value");
            Emit(word | static_cast<uint32_t>(Field(t[1])));
            return;
        }
        if (name == "break") {
            Needs(t, 1, "a 16-bit code");
            // break has no suffix in the listing, so its type is put in here: break -1 is
            // 0xFF02FFFF.
            Emit(word | kInt32 << 16 | static_cast<uint32_t>(Field(t[1])));
            return;
        }
        if (name == "pop" || name == "popv") {
            if (types[0] == 15) {
                // The rotation form: D and K in words of 4 bytes.
                Needs(t, 2, "the two word counts of the rotation");
                // D goes into the low byte and K into the next one, each cut to 8 bits: pop.e.v 4
                // -2 ends in 0xFE04.
                Emit(word | (static_cast<uint32_t>(Number(t[1])) & 0xFF) |
                     (static_cast<uint32_t>(Number(t[2])) & 0xFF) << 8);
                return;
            }
            if (name == "popv") {
                Needs(t, 1, "the instance of its variable");
                Emit(word | static_cast<uint32_t>(Field(t[1])));
                return;
            }
            Needs(t, 1, "a variable");
            int32_t field = 0;
            uint32_t reference = Reference(t[1], &field, 0x7FFF, false);
            Emit(word | 1u << 30 | static_cast<uint32_t>(field));
            m_out.words.push_back(reference);
            return;
        }
        if (name == "set" || name == "conv" || name == "neg" || name == "not" || op->suffixes == 2) {
            uint32_t mode = 0;
            if (t.size() == 2) {
                static const char* const kinds[] = {"", "lt", "le", "eq", "ne", "ge", "gt"};
                bool named = false;
                for (uint32_t k = 1; k < 7; ++k) {
                    // Comparison names belong to set only; other instructions give the mode as a
                    // number. The position in kinds is the mode, so "eq" is 3 and set.d.d eq is
                    // 0x15000300.
                    if (name == "set" && t[1] == kinds[k]) {
                        mode = k;
                        named = true;
                    }
                }
                if (!named) mode = static_cast<uint32_t>(Number(t[1]));
                // The mode has four bits, 8 to 11. A small negative number has become a huge
                // unsigned one by now and fails here as well.
                if (mode > 15) Fail("the mode is 0 to 15");
            } else if (t.size() > 2) {
                Fail(name + " takes at most a mode");
            }
            Emit(word | mode << 8);
            return;
        }
        if (name == "b" || name == "bt" || name == "bf" || name == "pushenv" || name == "popenv") {
            if (name == "popenv" && t.size() == 2 && t[1] == "early") {
                // This form has no target: 0xF0 in bits 16 to 23 takes the place of a count and
                // gives 0xBBF00000.
                Emit(word | 0xF0u << 16);
                return;
            }
            bool structForm = name == "pushenv" && t.size() == 3 && t[1] == "struct";
            if (!structForm) Needs(t, 1, "a label or a word count");
            int32_t count = BranchCount(t.back());
            // The count is a signed 23-bit number, -4194304 to 4194303. Bit 23 is kept free of it
            // because the struct form of pushenv uses that bit.
            if (count < -(1 << 22) || count >= (1 << 22)) Fail("the branch is too far");
            Emit(word | (static_cast<uint32_t>(count) & 0x7FFFFF) | (structForm ? 1u << 23 : 0));
            return;
        }
        if (name == "call") {
            if (types[0] == kVariable) {
                Needs(t, 1, "an argument count");
                // A call through a value has an opcode byte of its own, 0x99, and no function word
                // after it: call.v 3 is 0x99050003.
                Emit(0x99u << 24 | kVariable << 16 | static_cast<uint32_t>(Field(t[1])));
                return;
            }
            Needs(t, 2, "a function and an argument count");
            Emit(word | 1u << 30 | static_cast<uint32_t>(Field(t[2])));
            if (t[1][0] == '#') {
                m_out.words.push_back(static_cast<uint32_t>(Number(t[1].substr(1))));
                return;
            }
            auto found = m_refs.functionIndex.find(t[1]);
            if (found == m_refs.functionIndex.end()) {
                found = m_refs.functionIndex.emplace(t[1], m_refs.functions.size()).first;
                m_refs.functions.push_back(AsmFunction{t[1], {}});
            }
            // The call word is already out at this point, so 4 is taken off to record the
            // instruction's offset, as Reference() does for variables.
            if (m_pass == 1) m_refs.functions[found->second].occurrences.emplace_back(m_code, Offset() - 4);
            m_refs.any = true;
            // Holds the place of the function word, so the offsets after it are right. The
            // recorded occurrence says which call it belongs to.
            m_out.words.push_back(0);
            return;
        }
        Fail("\"" + t[0] + "\" cannot be assembled");
    }

    std::string m_where;
    std::string m_code;
    AsmReferences& m_refs;
    uint32_t (*m_stringIndex)(void*, const std::string&);
    void* m_stringContext;
    BuiltinVariableTest m_isBuiltin;
    AssembledCode m_out;
    std::map<std::string, int64_t> m_labels;
    // -1 means no .line is waiting. 0 is a real position, the start of the source, so tests must
    // use >= 0.
    int32_t m_pendingLine = -1;
    size_t m_line = 0;
    int m_pass = 0;
};

// Overwrites four bytes that must already exist, in the byte order of the host. memcpy lets the
// offset have any alignment.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) { std::memcpy(out.data() + at, &value, 4); }
void Add32(std::vector<uint8_t>& out, uint32_t value) {
    size_t at = out.size();
    out.resize(at + 4);
    Put32(out, at, value);
}
void AddTag(std::vector<uint8_t>& out, const char* tag) {
    size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, tag, 4);
}

}  // namespace

// Names go into the references while the entry is being read, so after a BuildError they still
// hold what was added before the faulty line.
AssembledCode Asm_Assemble(const std::string& where, const std::string& codeName, const std::vector<std::string>& lines,
                           const std::string* source, AsmReferences& references,
                           uint32_t (*stringIndex)(void* context, const std::string& text), void* stringContext,
                           BuiltinVariableTest isBuiltin) {
    Assembler assembler(where, codeName, references, stringIndex, stringContext, isBuiltin);
    return assembler.Run(lines, source);
}

std::vector<uint8_t> Asm_DebugFile(const std::vector<AsmDebugUnit>& units) {
    // FORM, then DBGI, SCPT and INST; every offset counts from the start of the file.
    std::vector<uint8_t> out;
    AddTag(out, "FORM");
    // Lengths are not known until their content is written, so a 0 is put down and filled in
    // later, here at the very end.
    Add32(out, 0);
    const uint32_t count = static_cast<uint32_t>(units.size());

    AddTag(out, "DBGI");
    size_t lengthAt = out.size();
    Add32(out, 0);
    size_t start = out.size();
    Add32(out, count);
    size_t table = out.size();
    // The new bytes are zero, so a unit without a line table keeps offset 0. With two units the
    // table starts at 20 and the first line table at 28.
    out.resize(table + 4 * count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!units[i].present || !units[i].hasLineTable) continue;
        Put32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
        // Counts 32-bit words, not entries: two entries give 4.
        Add32(out, static_cast<uint32_t>(2 * units[i].lineTable.size()));
        for (const auto& [offset, position] : units[i].lineTable) {
            Add32(out, static_cast<uint32_t>(offset));
            Add32(out, static_cast<uint32_t>(position));
        }
    }
    Put32(out, lengthAt, static_cast<uint32_t>(out.size() - start));

    AddTag(out, "SCPT");
    lengthAt = out.size();
    Add32(out, 0);
    start = out.size();
    Add32(out, count);
    table = out.size();
    out.resize(table + 4 * count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!units[i].present || !units[i].hasSource) continue;
        Put32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
        // The table leads to this word, and this word leads to the text right behind it, hence the
        // 4 for its own size.
        Add32(out, static_cast<uint32_t>(out.size() + 4));
        out.insert(out.end(), units[i].source.begin(), units[i].source.end());
        // The text ends in a zero byte and is padded to a multiple of 4, which keeps the words
        // that follow aligned.
        out.push_back(0);
        while (out.size() % 4) out.push_back(0);
    }
    Put32(out, lengthAt, static_cast<uint32_t>(out.size() - start));

    AddTag(out, "INST");
    // An INST chunk with no entries: its length is 4 and its only word is a count of 0.
    Add32(out, 4);
    Add32(out, 0);

    // The length leaves out the FORM tag and the length word itself, 8 bytes together.
    Put32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}
