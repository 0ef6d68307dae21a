/*
 * Checks the assembler at two levels. The first tests call Asm_Assemble through a small helper and
 * compare words, collected references and error messages. The last one builds a whole file from a
 * JSON description, reads it back with the runner's own parsers and looks up source lines in the
 * debug file. The byte offsets it expects follow from the length of each instruction, so a change
 * to the listing in the description moves them.
 */
#include "tools/gamedata/Assembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Listing.h"
#include "Files/Debug/DebugData.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Run/GameFileCode.h"
#include "tools/gamedata/FormWriter.h"
#include "tools/gamedata/GameData.h"

namespace {

// Returns the index of an equal text before adding a new one. The assembler asks for each text in
// both of its walks, so adding every time would give the second walk another index.
uint32_t TestStringIndex(void* context, const std::string& text) {
    auto* strings = static_cast<std::vector<std::string>*>(context);
    for (size_t i = 0; i < strings->size(); ++i) {
        if ((*strings)[i] == text) return static_cast<uint32_t>(i);
    }
    strings->push_back(text);
    return static_cast<uint32_t>(strings->size() - 1);
}

// The pool starts with one string, so the first new text gets index 1 and cannot be mistaken for a
// default of 0. There is no source and no built-in test, so .line fails and only push.b makes a
// name a built-in.
std::vector<uint32_t> Assemble(const std::vector<std::string>& lines, AsmReferences* refs = nullptr,
                               std::vector<std::string>* strings = nullptr) {
    AsmReferences local;
    std::vector<std::string> pool{"zero"};
    return Asm_Assemble("test", "code", lines, nullptr, refs ? *refs : local, TestStringIndex,
                        strings ? strings : &pool, nullptr)
        .words;
}

// Each line is assembled alone with fresh references. Named variables therefore show only their
// flag bits in the operand, while raw # ids show the number as well.
TEST(Assembler, EachInstructionFormGivesTheWordsTheInterpreterReads) {
    struct Case {
        const char* line;
        std::vector<uint32_t> words;
    } cases[] = {
        {"push.i.e -1", {0x840FFFFF}},
        {"push.i 7", {0xC0020000, 7}},
        {"push.d 1.5", {0xC0000000, 0x00000000, 0x3FF80000}},
        {"push.l 0x100000002", {0xC0030000, 2, 1}},
        {"push.b true", {0xC0040000, 1}},
        {"push.s \"a b\"", {0xC0060000, 1}},
        {"push.e -3", {0xC00FFFFD}},
        {"pop.v.i local.n", {0x4525FFF9, 0xA0000000}},
        {"push.v 100005.score", {0xC0050005, 0xE0000000}},
        {"push.v stack.hp[]", {0xC0050000, 0x00000000}},
        {"push.v self.#100003", {0xC005FFFF, 0xA0000000 | 100003}},
        {"pop.e.v 4 -2", {0x455FFE04}},
        {"add.i.v", {0x0C520000}},
        {"set.d.d eq", {0x15000300}},
        {"conv.d.i 1", {0x07200100}},
        {"dup.v 0x8001", {0x86058001}},
        {"b -1", {0xB67FFFFF}},
        {"pushenv struct 2", {0xBA800002}},
        {"popenv early", {0xBBF00000}},
        {"call.i #100001 2", {0xD9020002, 100001}},
        {"call.v 3", {0x99050003}},
        {"ret.v", {0x9C050000}},
        {"popz.v", {0x9E050000}},
        {"break -1", {0xFF02FFFF}},
        {".word 0xDEADBEEF", {0xDEADBEEF}},
    };
    for (const Case& c : cases) {
        // The listing line is printed on a mismatch, since the words alone do not tell which case
        // failed.
        EXPECT_EQ(Assemble({c.line}), c.words) << c.line;
    }
}

// One entry with a branch in each direction, two calls of one function and variables of several
// scopes, so that words and shared records can be checked together.
TEST(Assembler, LabelsResolveBothWaysAndReferencesAreCollected) {
    AsmReferences refs;
    refs.declared["score"] = {-5, 3};
    std::vector<uint32_t> words =
        Assemble({"top: push.g.v score", "bt out", "call.i show_debug_message 1", "b top", "out:", "push.l.v i",
                  "pop.v.v local.j", "push.v global.lives", "push.v self.speed", "call.i show_debug_message 0"},
                 &refs);
    // bt at word 2 forward to word 6 (past the call's two words and b); b at word 5 back to 0.
    EXPECT_EQ(words[2], 0xB7000000u | 4u) << std::hex << words[2];
    // The mask cuts -5 to the 23 bits that a branch has for its count.
    EXPECT_EQ(words[5], 0xB6000000u | (static_cast<uint32_t>(-5) & 0x7FFFFF));
    // Both calls use the same name, so they share one record with two occurrences.
    ASSERT_EQ(refs.functions.size(), 1u);
    EXPECT_EQ(refs.functions[0].occurrences.size(), 2u);
    // The first call is at word 3, after two words of push.g.v and one of bt, and 3 * 4 = 12. The
    // offset is that of the call word, not of the function word behind it.
    EXPECT_EQ(refs.functions[0].occurrences[0].second, 12);
    // The declared global keeps its id; the new ones are numbered after it; locals per entry.
    auto find = [&refs](const std::string& name) -> const AsmVariable* {
        for (const AsmVariable& v : refs.variables)
            if (v.name == name) return &v;
        return nullptr;
    };
    // Has to stop the test on a missing name, because the checks below read through the returned
    // pointers.
    ASSERT_TRUE(find("score") && find("lives") && find("speed") && find("i") && find("j"));
    EXPECT_EQ(find("score")->id, 3);
    EXPECT_EQ(find("lives")->kind, -5);
    EXPECT_EQ(find("speed")->kind, -1);
    EXPECT_EQ(find("i")->kind, -7);
    EXPECT_EQ(find("i")->id, 0);
    // Slots follow first use: i is pushed before j is popped.
    EXPECT_EQ(find("j")->id, 1);
    ASSERT_EQ(refs.localNames.size(), 1u);
    EXPECT_EQ(refs.localNames[0].second, (std::vector<std::string>{"i", "j"}));
}

// Each message is searched for as part of the whole text, so a case may give the line number or
// leave it out.
TEST(Assembler, FaultsNameTheEntryAndTheLine) {
    struct Case {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {{"push.i 1", "jump 3"}, "asm line 2: unknown instruction \"jump\""},
        {{"b nowhere"}, "asm line 1: no label \"nowhere\""},
        {{"push.q 1"}, "unknown type suffix \".q\""},
        {{".line 1", "exit.i"}, ".line needs the entry's \"source\""},
        {{"push.s text"}, "push.s takes a quoted text"},
        {{"push.i.e 70000"}, "does not fit the 16-bit field"},
        {{"again:", "again:"}, "label \"again\" twice"},
        {{"push.v x"}, "a variable is written SCOPE.NAME"},
    };
    for (const Case& c : cases) {
        try {
            Assemble(c.lines);
            // Reached only when nothing was thrown. It marks the test as failed but lets the
            // remaining cases run.
            ADD_FAILURE() << "assembled: " << c.message;
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the name given as where.
            EXPECT_EQ(std::string(e.what()).rfind("test: ", 0), 0u) << e.what();
        }
    }
}

// A whole file: the chains that the writer makes from assembled code are the ones the runner's
// parsers walk, and the debug data file gives every line back.
TEST(Assembler, AFileWithAssembledCodeCarriesChainsStringsAndDebugData) {
    // The description lists no VARI or FUNC chunk, yet both are parsed and checked below. The
    // first entry has a source and .line marks, the second has neither, so both sides of the debug
    // data are covered.
    const char* description = R"({"chunks": [
        {"tag": "GEN8"},
        {"tag": "CODE", "entries": [
            {"name": "first", "source": "x = 1\n// note\npoints = \"héllo\"\n", "asm": [
                ".line 1", "push.i.e 1", "conv.i.v", "pop.v.v self.x",
                ".line 3", "push.s \"héllo\"", "pop.v.s global.points"]},
            {"name": "second", "asm": ["push.v global.points", "call.i show_message 1", "popz.v", "push.l.v count",
                                       "popz.v"]}]},
        {"tag": "STRG", "strings": ["first string"]}
    ]})";
    std::vector<uint8_t> file;
    std::vector<GameDataSideFile> side;
    std::string error;
    ASSERT_TRUE(GameData_Build(description, file, side, error)) << error;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());

    std::vector<CodeEntry> code;
    std::vector<const char*> strings;
    VariableRefs variables;
    FunctionRefs functions;
    // The chunks are handled in whatever order the file has them; tags without a parser here
    // return true so that the walk goes on.
    ASSERT_TRUE(GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            ChunkReader reader(chunk);
            if (chunk.tag == ChunkTag("CODE")) return Code_Parse(reader, 17, code);
            if (chunk.tag == ChunkTag("STRG")) return Strings_Parse(reader, strings);
            if (chunk.tag == ChunkTag("VARI")) return Variables_Parse(reader, 17, variables);
            if (chunk.tag == ChunkTag("FUNC")) return Functions_Parse(reader, 17, functions);
            return true;
        },
        nullptr));
    ASSERT_EQ(code.size(), 2u);
    EXPECT_EQ(code[1].localsCount, 1u);

    // The table's own string keeps index 0; push.s names its text by index.
    ASSERT_GE(strings.size(), 2u);
    EXPECT_STREQ(strings[0], "first string");
    uint32_t pushS = 0;
    // The instructions before push.s take 1 + 1 + 2 = 4 words, so its own word is at 16 and the
    // string index at 20.
    std::memcpy(&pushS, block.Data() + code[0].bytecodeOffset + 20, 4);
    ASSERT_LT(pushS, strings.size());
    EXPECT_STREQ(strings[pushS], "héllo");

    // points is used by both entries: one record, two occurrences in file order.
    bool sawScore = false, sawX = false, sawCount = false;
    for (const VariableRef& v : variables.variables) {
        std::string name = v.name;
        if (name == "points") {
            sawScore = true;
            EXPECT_EQ(v.kind, -5);
            ASSERT_EQ(v.occurrences.size(), 2u);
            // push.s fills bytes 16 to 23, which puts pop.v.s at 24. In the second entry push.v is
            // the first instruction, at offset 0.
            EXPECT_EQ(v.occurrences[0], code[0].bytecodeOffset + 24);
            EXPECT_EQ(v.occurrences[1], code[1].bytecodeOffset);
        }
        if (name == "x") {
            sawX = true;
            EXPECT_EQ(v.id, -6) << "x is the runner's own variable, looked up by name";
        }
        if (name == "count") {
            sawCount = true;
            EXPECT_EQ(v.kind, -7);
        }
    }
    EXPECT_TRUE(sawScore && sawX && sawCount);
    // Only points counts as a global; x is a built-in and count is a local.
    EXPECT_EQ(variables.globalCount, 1);
    EXPECT_EQ(variables.localCount, 1);
    ASSERT_EQ(functions.functions.size(), 1u);
    EXPECT_STREQ(functions.functions[0].name, "show_message");
    // Only the second entry uses a local, so the first must not appear in this list.
    ASSERT_EQ(functions.locals.size(), 1u);
    EXPECT_STREQ(functions.locals[0].codeName, "second");

    // The debug data: entry 0 has a source and two line-table entries, entry 1 neither.
    ASSERT_EQ(side.size(), 1u);
    EXPECT_EQ(side[0].name, ".vldebug");
    GameFileBlock debugBlock = GameFileBlock::Copy(side[0].bytes.data(), side[0].bytes.size());
    DebugData debug;
    ASSERT_TRUE(DebugData_Open(debugBlock, &debug));
    // One slot for each code entry, including the second, which has no line table.
    EXPECT_EQ(DebugData_LineTableCount(debug), 2u);
    EXPECT_EQ(DebugData_InstanceCount(debug), 0u);
    const char* source = DebugData_Source(debug, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(DebugData_Source(debug, 1), nullptr);
    DebugLineTable table;
    ASSERT_TRUE(DebugData_LineTable(debug, 0, &table));
    // Passes when there is no table for entry 1 and also when there is an empty one.
    EXPECT_FALSE(DebugData_LineTable(debug, 1, &table) && table.entryCount > 0);
    // Fetched again because the call for entry 1 was given the same struct and may have changed
    // it.
    ASSERT_TRUE(DebugData_LineTable(debug, 0, &table));
    ASSERT_EQ(table.entryCount, 2u);
    VMBuffer lines;
    lines.data = table.entries;
    // An entry is two 32-bit numbers, the code offset and the source position, so 8 bytes.
    lines.size = static_cast<int32_t>(8 * table.entryCount);
    EXPECT_EQ(Source_LineAt(LineTable_Find(&lines, 8), source, nullptr), 1);
    EXPECT_EQ(Source_LineAt(LineTable_Find(&lines, 16), source, nullptr), 3);
    EXPECT_STREQ(SourceLine_Text(LineTable_Find(&lines, 20), source), "points = \"héllo\"");
    // The entries were only lent to the buffer, so it lets go of them before it goes out of scope.
    lines.data = nullptr;
}

}  // namespace
