/*
 * Builds game data files from JSON descriptions and reads them back, either through the whole load
 * pass or by giving a single chunk to its parser. The load tests capture both consoles and compare
 * the text, since the messages are part of what is promised. Damaged files begin as sound ones, or
 * as descriptions that are wrong in themselves, and single bytes are then overwritten at offsets
 * counted from a chunk's data. The consoles and the receiver table are global, so the fixture puts
 * them back after each test.
 */
#include "Files/Run/GameFileChunks.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Run/GameFileCode.h"
#include "Files/File/GameFileHeader.h"
#include "Files/Language/GameFileLanguage.h"
#include "Files/Option/GameFileOptions.h"
#include "tools/gamedata/GameData.h"

namespace {

// Collects everything printed into one string, so that tests can compare the exact text and the
// order of messages.
class CaptureConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        // vsnprintf cuts a longer message at 1023 characters and still ends it with a zero.
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};

// A description the builder refuses is reported here with the builder's own error, rather than
// showing up only as a puzzling parse failure later.
std::vector<uint8_t> BuildFile(const std::string& json) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(json, file, error)) << error;
    return file;
}

// Writes the lowest byte first, as the file stores its words. The four bytes must already exist,
// since the vector does not grow here.
void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& file, size_t at) {
    uint32_t value;
    // Copied rather than read through a cast pointer, because the offset need not be aligned for a
    // 32-bit value.
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

// The data offset of the first chunk with this tag.
size_t FindChunk(const std::vector<uint8_t>& file, const char* tag) {
    // The walk starts behind the 8 bytes of FORM and its length, and each step passes a chunk's
    // tag, length and data: a chunk at 8 with 20 bytes of data is followed by one at 36.
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + GetU32(file, at + 4)) {
        if (std::memcmp(file.data() + at, tag, 4) == 0) return at + 8;
    }
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// TPAG is deliberately empty, to show that such a chunk is announced but not handed over. The
// names and texts end up in a STRG chunk that is not listed here.
const char* kSmallGame = R"({"chunks": [
    {"tag": "GEN8", "project_name": "TestGame", "display_name": "Test", "room_order": [0, 2], "game_speed": 30},
    {"tag": "OPTN", "bit_names": ["new_audio", "show_cursor"],
     "constants": [{"name": "@@DrawColour", "value": "0xFF0000"}, {"name": "VersionMajor", "value": "3"}]},
    {"tag": "TPAG", "words": []},
    {"tag": "SCPT", "scripts": [{"name": "scr_move", "code_index": 0}]},
    {"tag": "GLOB", "code_indices": [1]},
    {"tag": "ROOM", "words": [0]}
]})";

// Points the global consoles at its own for the length of a test. Tests that change receivers need
// no cleanup, because TearDown restores the default table.
class GameFileLoad : public ::testing::Test {
protected:
    void SetUp() override {
        m_release = ReleaseConsole;
        m_debug = DebugConsole;
        ReleaseConsole = &release;
        DebugConsole = &debug;
    }
    void TearDown() override {
        ReleaseConsole = m_release;
        DebugConsole = m_debug;
        GameFile_ResetReceivers();
    }
    // The block is kept in the fixture, so a test can walk the same bytes again or set a reader on
    // them after the load.
    bool Load(const std::vector<uint8_t>& bytes) {
        block = GameFileBlock::Copy(bytes.data(), bytes.size());
        return GameFile_LoadChunks(block);
    }

    CaptureConsole release;
    CaptureConsole debug;
    GameFileBlock block;

private:
    tagIConsole* m_release = nullptr;
    tagIConsole* m_debug = nullptr;
};

// Receivers installed by a test record what they were handed.
std::vector<std::string> g_handed;
// Notes the tag, length and version, such as "ROOM:4:v17" for a chunk of one word. It reads
// nothing from the chunk, so the reader can't fail and the chunk is accepted.
bool RecordChunk(ChunkReader& chunk, const GameFileInfo& info) {
    g_handed.push_back(ChunkTag_Text(chunk.Chunk().tag) + ":" + std::to_string(chunk.Length()) + ":v" +
                       std::to_string(info.bytecodeVersion));
    return true;
}

TEST_F(GameFileLoad, EveryChunkIsAnnouncedAndHandedToItsReceiverInFileOrder) {
    std::vector<uint8_t> file = BuildFile(kSmallGame);
    g_handed.clear();
    for (const char* tag : {"GEN8", "OPTN", "TPAG", "SCPT", "GLOB", "ROOM", "STRG"}) {
        // ChunkTag takes an array of five characters, which a pointer from the list no longer is;
        // the cast is valid as each literal has four letters and its ending zero.
        GameFile_SetReceiver(ChunkTag(reinterpret_cast<const char(&)[5]>(*tag)), RecordChunk);
    }
    ASSERT_TRUE(Load(file)) << release.text;
    EXPECT_EQ(release.text, "");

    // The expected text comes from walking the same block, so the test doesn't depend on the sizes
    // the builder happens to produce. The version 17 is what the builder writes when the
    // description names none.
    std::string expected;
    std::vector<std::string> handed;
    GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            expected += "Process Chunk: " + ChunkTag_Text(chunk.tag) + "   " + std::to_string(chunk.length) + "\n";
            if (chunk.length > 0)
                handed.push_back(ChunkTag_Text(chunk.tag) + ":" + std::to_string(chunk.length) + ":v17");
            return true;
        },
        nullptr);
    EXPECT_EQ(debug.text, expected);
    // The empty TPAG chunk is announced but not handed over.
    EXPECT_NE(debug.text.find("Process Chunk: TPAG   0\n"), std::string::npos);
    // Comparing the whole lists checks the order as well as the contents.
    EXPECT_EQ(g_handed, handed);
    // Five of the listed chunks have data, and STRG makes the sixth.
    EXPECT_EQ(g_handed.size(), 6u);
}

TEST_F(GameFileLoad, BuiltValuesReadBackThroughTheRunnersParsers) {
    std::vector<uint8_t> file = BuildFile(kSmallGame);
    block = GameFileBlock::Copy(file.data(), file.size());
    // FindChunk gives the offset of the data; the chunk's length is the word just before it.
    GameChunk gen8{&block, ChunkTag("GEN8"), static_cast<uint32_t>(FindChunk(file, "GEN8")),
                   GetU32(file, FindChunk(file, "GEN8") - 4)};
    ChunkReader headerReader(gen8);
    GameHeader header;
    ASSERT_TRUE(GameHeader_Parse(headerReader, header)) << headerReader.Problem();
    EXPECT_STREQ(header.projectName, "TestGame");
    EXPECT_STREQ(header.displayName, "Test");
    // Neither this name nor the window width of 640 below is in the description: both are values
    // the builder fills in.
    EXPECT_STREQ(header.configName, "Default");
    EXPECT_EQ(header.roomOrder, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(header.hasGameSpeed);
    EXPECT_FLOAT_EQ(header.gameSpeed, 30.0f);
    EXPECT_EQ(header.windowWidth, 640);

    size_t optn = FindChunk(file, "OPTN");
    ChunkReader optionsReader(GameChunk{&block, ChunkTag("OPTN"), static_cast<uint32_t>(optn), GetU32(file, optn - 4)});
    OptionsChunk options;
    ASSERT_TRUE(Options_Parse(optionsReader, 17, options));
    // The names in the description must turn into exactly these two bits, with no other bit set.
    EXPECT_EQ(options.bits, kOptionNewAudio | kOptionShowCursor);
    ASSERT_EQ(options.constants.size(), 2u);
    EXPECT_STREQ(options.constants[0].name, "@@DrawColour");
    EXPECT_STREQ(options.constants[0].value, "0xFF0000");
    EXPECT_STREQ(options.constants[1].value, "3");
}

// The tag and the length are read from the 8 bytes before the data. The chunk points at the block,
// so the block must outlive the reader; the file vector is only used for finding offsets.
ChunkReader ReaderFor(const GameFileBlock& block, const std::vector<uint8_t>& file, const char* tag) {
    size_t at = FindChunk(file, tag);
    return ChunkReader(GameChunk{&block, GetU32(file, at - 8), static_cast<uint32_t>(at), GetU32(file, at - 4)});
}

TEST(GameFileHeader, DisplayNameDefaultsAndOptionWordKeepsItsHighWordClear) {
    // 2147483652 is 0x80000004, so bits 31 and 2 are set. Widened as a signed value it would
    // become 0xFFFFFFFF80000004.
    std::vector<uint8_t> file = BuildFile(R"({"chunks": [{"tag": "GEN8", "option_word": 2147483652}]})");
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    ChunkReader reader = ReaderFor(block, file, "GEN8");
    GameHeader header;
    ASSERT_TRUE(GameHeader_Parse(reader, header));
    EXPECT_STREQ(header.displayName, kDefaultDisplayName);
    // Bit 31 of the low word must not spill into the high word (bit 57 would read as set).
    EXPECT_EQ(header.optionWord, 0x80000004ull);
}

TEST(GameFileHeader, Version14TakesRoomOrderAt128AndSpeedAfterIt) {
    // A bare header without FORM or a tag, laid out by hand to pin down the offsets. The room
    // count of 2 is at 128 and the rooms 7 and 3 follow at 132 and 136.
    std::vector<uint8_t> data(184, 0);
    data[1] = 14;
    // The same word from which GameFile_ScanInfo takes the newer model, for values of 2 and up.
    PutU32(data, 44, 2);
    PutU32(data, 128, 2);
    PutU32(data, 132, 7);
    PutU32(data, 136, 3);
    float speed = 45.0f;
    // The room order moves the speed along by 4 bytes a room: with two rooms it is at 172 + 8 =
    // 180, the last four of the 184 bytes.
    std::memcpy(data.data() + 172 + 8, &speed, 4);
    GameFileBlock block = GameFileBlock::Copy(data.data(), data.size());
    ChunkReader reader(GameChunk{&block, ChunkTag("GEN8"), 0, static_cast<uint32_t>(data.size())});
    GameHeader header;
    ASSERT_TRUE(GameHeader_Parse(reader, header)) << reader.Problem();
    EXPECT_EQ(header.roomOrder, (std::vector<int32_t>{7, 3}));
    EXPECT_FLOAT_EQ(header.gameSpeed, 45.0f);
}

// Writes one set of options in both layouts and expects equal results, apart from the flag that
// tells which layout was read.
TEST(GameFileOptions, OldAndNewLayoutsCarryTheSameSettings) {
    for (const char* layout : {"new", "old"}) {
        std::string json = std::string(R"({"chunks": [{"tag": "OPTN", "layout": ")") + layout +
                           R"(", "bit_names": ["alt_enter", "abort_on_error", "full_screen"], "window_colour": 255,
                               "resolution": 3, "option_text": "x", "constants": [{"name": "A", "value": "1"}]}]})";
        std::vector<uint8_t> file = BuildFile(json);
        GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
        ChunkReader reader = ReaderFor(block, file, "OPTN");
        OptionsChunk options;
        ASSERT_TRUE(Options_Parse(reader, 17, options)) << layout << ": " << reader.Problem();
        EXPECT_EQ(options.newLayout, std::string(layout) == "new");
        EXPECT_EQ(options.bits, kOptionAltEnter | kOptionAbortOnError | kOptionFullScreen) << layout;
        EXPECT_EQ(options.windowColour, 255u);
        EXPECT_EQ(options.resolution, 3);
        EXPECT_STREQ(options.optionText, "x");
        ASSERT_EQ(options.constants.size(), 1u);
        EXPECT_STREQ(options.constants[0].name, "A");
    }
}

TEST_F(GameFileLoad, OptionsOfAnotherVersionAreRefusedWithoutFailingTheLoad) {
    std::vector<uint8_t> file = BuildFile(R"({"chunks": [{"tag": "GEN8"}, {"tag": "OPTN", "version": 3}]})");
    EXPECT_TRUE(Load(file)) << release.text;
    ChunkReader reader = ReaderFor(block, file, "OPTN");
    OptionsChunk options;
    // A refusal is no parse failure: the parser returns true and sets the flag, so the default
    // receiver accepts the chunk and the load succeeds.
    ASSERT_TRUE(Options_Parse(reader, 17, options));
    EXPECT_TRUE(options.refused);
}

TEST(GameFileLanguage, TwoLanguagesOfThreeEntriesMake64Bytes) {
    std::vector<uint8_t> file = BuildFile(R"({"chunks": [{"tag": "LANG", "entries": ["a", "b", "c"], "languages": [
        {"name": "English", "region": "en", "texts": ["A", "B", "C"]},
        {"name": "Deutsch", "region": null, "texts": ["X", null, "Z"]}]}]})");
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    ChunkReader reader = ReaderFor(block, file, "LANG");
    // 64 bytes are 16 words: three for the entries, five for each language (name, region and three
    // texts), and three words ahead of them.
    EXPECT_EQ(reader.Length(), 64u);
    LanguageTables tables;
    ASSERT_TRUE(Language_Parse(reader, tables)) << reader.Problem();
    ASSERT_EQ(tables.languages.size(), 2u);
    EXPECT_EQ(tables.currentLanguage, 0);
    EXPECT_STREQ(tables.languages[1].name, "Deutsch");
    // A null in the description comes back as a null pointer, not as an empty text, for the region
    // as well as for a single text.
    EXPECT_EQ(tables.languages[1].region, nullptr);
    EXPECT_STREQ(tables.languages[1].texts[2], "Z");
    EXPECT_EQ(tables.languages[1].texts[1], nullptr);

    std::vector<uint8_t> none = BuildFile(R"({"chunks": [{"tag": "LANG", "entries": [], "languages": [
        {"name": "English", "texts": []}]}]})");
    GameFileBlock noneBlock = GameFileBlock::Copy(none.data(), none.size());
    ChunkReader noneReader = ReaderFor(noneBlock, none, "LANG");
    // The tables still hold the two languages from above, so this also checks that a parse clears
    // earlier results. With no entries the named language isn't kept, and the current one is -1.
    ASSERT_TRUE(Language_Parse(noneReader, tables));
    EXPECT_EQ(tables.currentLanguage, -1);
    EXPECT_TRUE(tables.languages.empty());
}

// Three uses of one variable: the chain runs through all three instructions, and the bits of each
// second word above the distance are the instruction's own.
TEST(GameFileCode, VariableChainVisitsEveryOccurrenceAndKeepsTheTopBits) {
    // Entry a has six words: hp is used at bytes 0 and 16 and the function f at byte 8, each use
    // taking two words. The last use of hp is in entry b, so its chain has to cross from one entry
    // into the next.
    std::vector<uint8_t> file = BuildFile(R"({"chunks": [
        {"tag": "GEN8"},
        {"tag": "CODE", "entries": [
            {"name": "a", "bytecode": ["0xC0000005", "0xA0000000", 0, 0, "0xC0000005", "0x50000000"]},
            {"name": "b", "bytecode": ["0xC0000005", "0xF0000000"]}]},
        {"tag": "VARI", "instances": 1, "variables": [{"name": "hp", "kind": -1, "id": 3,
            "occurrences": [{"code": "a", "at": 0}, {"code": "a", "at": 16}, {"code": "b", "at": 0}]}]},
        {"tag": "FUNC", "functions": [{"name": "f", "occurrences": [{"code": "a", "at": 8}]}],
         "locals": [{"code": "a", "names": ["arguments", "i"]}]}
    ]})");
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    ChunkReader codeReader = ReaderFor(block, file, "CODE");
    std::vector<CodeEntry> code;
    ASSERT_TRUE(Code_Parse(codeReader, 17, code)) << codeReader.Problem();
    ASSERT_EQ(code.size(), 2u);
    // Six words of 4 bytes.
    EXPECT_EQ(code[0].length, 24u);

    ChunkReader variReader = ReaderFor(block, file, "VARI");
    VariableRefs refs;
    // The variable parser is given no code entries; it follows the chain through the block itself,
    // beyond its own chunk, and reports offsets in the file.
    ASSERT_TRUE(Variables_Parse(variReader, 17, refs)) << variReader.Problem();
    ASSERT_EQ(refs.variables.size(), 1u);
    const VariableRef& hp = refs.variables[0];
    EXPECT_STREQ(hp.name, "hp");
    EXPECT_EQ(hp.id, 3);
    ASSERT_EQ(hp.occurrences,
              (std::vector<uint32_t>{code[0].bytecodeOffset, code[0].bytecodeOffset + 16, code[1].bytecodeOffset}));
    // The builder stored the distance in the low bits of this word, which was 0xA0000000 in the
    // description; the shift leaves the 0xA that must have survived.
    EXPECT_EQ(GetU32(file, hp.occurrences[0] + 4) >> 28, 0xAu);
    EXPECT_EQ(GetU32(file, hp.occurrences[1] + 4) >> 28, 0x5u);

    ChunkReader funcReader = ReaderFor(block, file, "FUNC");
    FunctionRefs functions;
    ASSERT_TRUE(Functions_Parse(funcReader, 17, functions)) << funcReader.Problem();
    ASSERT_EQ(functions.functions.size(), 1u);
    // The function's use lies between two uses of hp and must stay out of that chain.
    EXPECT_EQ(functions.functions[0].occurrences, (std::vector<uint32_t>{code[0].bytecodeOffset + 8}));
    ASSERT_EQ(functions.locals.size(), 1u);
    EXPECT_STREQ(functions.locals[0].localNames[1], "i");
}

TEST(GameFileCode, OlderVersionsUseTheShortEntryAndThreeWordRecords) {
    // The uses of y fall between those of x, so a chain that took in a neighbour's word would show
    // up in the list compared at the end. The variable z has no use at all and must still get a
    // record.
    std::vector<uint8_t> file = BuildFile(R"({"chunks": [
        {"tag": "GEN8", "bytecode_version": 14},
        {"tag": "CODE", "entries": [{"name": "a", "bytecode": [1, 2, 3, 4]}]},
        {"tag": "VARI", "variables": [{"name": "x", "occurrences": [{"code": "a", "at": 0}, {"code": "a", "at": 8}]},
                                      {"name": "y", "occurrences": [{"code": "a", "at": 4}]},
                                      {"name": "z", "occurrences": []}]}
    ]})");
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    EXPECT_EQ(GameFile_ScanInfo(block).bytecodeVersion, 14);
    ChunkReader codeReader = ReaderFor(block, file, "CODE");
    std::vector<CodeEntry> code;
    ASSERT_TRUE(Code_Parse(codeReader, 14, code));
    // The older entry is two words long and its bytecode follows directly, hence the 8 bytes.
    EXPECT_EQ(code[0].bytecodeOffset, code[0].entryOffset + 8);
    EXPECT_EQ(code[0].localsCount, 0);
    ChunkReader variReader = ReaderFor(block, file, "VARI");
    VariableRefs refs;
    ASSERT_TRUE(Variables_Parse(variReader, 14, refs)) << variReader.Problem();
    EXPECT_FALSE(refs.hasCounts);
    ASSERT_EQ(refs.variables.size(), 3u);
    EXPECT_EQ(refs.variables[0].occurrences,
              (std::vector<uint32_t>{code[0].bytecodeOffset, code[0].bytecodeOffset + 8}));
}

// Damaged files: each fails the load with a message and "Failed to load the game", never a crash.
struct DamageCase {
    // Shown as the trace when a case fails, since all cases run in one test.
    const char* name;
    const char* json;
    // Changes the built file in place; null when the description alone already makes a bad file.
    void (*damage)(std::vector<uint8_t>& file);
    // A part of the expected release console text, not the whole of it.
    const char* message;
};

const char* kHeaderOnly = R"({"chunks": [{"tag": "GEN8", "project_name": "P"}]})";

// The plain offsets count from the start of the file: 4 is the FORM length and 12 the length of
// the first chunk, whose tag is at 8. Offsets added to FindChunk count from the chunk's data. In
// the STRG case the word at 8 is the length of "abc", changed from 3 to 2.
const DamageCase kDamageCases[] = {
    {"truncated file", kHeaderOnly, [](std::vector<uint8_t>& f) { f.resize(f.size() - 10); }, "does not match the"},
    {"wrong FORM length", kHeaderOnly, [](std::vector<uint8_t>& f) { PutU32(f, 4, GetU32(f, 4) + 4); }, "FORM length"},
    {"too short for a header", kHeaderOnly, [](std::vector<uint8_t>& f) { f.resize(6); }, "too short"},
    {"chunk length past the end", kHeaderOnly, [](std::vector<uint8_t>& f) { PutU32(f, 12, 0x7FFFFFF0); },
     "runs past the end of the file"},
    {"stray bytes after the last chunk", kHeaderOnly,
     [](std::vector<uint8_t>& f) {
         f.insert(f.end(), {1, 2, 3});
         // The FORM length is brought up to date, so that the three extra bytes are what the load
         // trips over and not a length mismatch.
         PutU32(f, 4, static_cast<uint32_t>(f.size() - 8));
     },
     "stray bytes"},
    {"extra chunk ABCD", R"({"chunks": [{"tag": "GEN8"}, {"tag": "ABCD", "hex": "00"}]})", nullptr,
     "unknown Chunk ABCD:1145258561\n"},
    {"name offset past the end", kHeaderOnly,
     [](std::vector<uint8_t>& f) { PutU32(f, FindChunk(f, "GEN8") + 40, 0xFFFF0000); }, "Damaged Chunk GEN8"},
    {"text without its end", kHeaderOnly,
     [](std::vector<uint8_t>& f) {
         f.back() = 'x';  // the string table's last padding byte
         // Points the project name at the overwritten last byte of the file, so no ending zero
         // follows before the data runs out.
         PutU32(f, FindChunk(f, "GEN8") + 40, static_cast<uint32_t>(f.size() - 1));
     },
     "runs past the end of the file"},
    {"count larger than its chunk", R"({"chunks": [{"tag": "GLOB", "words": [1000, 1, 2]}]})", nullptr,
     "Damaged Chunk GLOB: 1000 code indices"},
    {"script entry past the end", R"({"chunks": [{"tag": "SCPT", "words": [1, 4000000]}]})", nullptr,
     "Damaged Chunk SCPT"},
    {"room order larger than the header", kHeaderOnly,
     [](std::vector<uint8_t>& f) { PutU32(f, FindChunk(f, "GEN8") + 128, 1000000); }, "room order entries"},
    {"language table larger than its chunk", R"({"chunks": [{"tag": "LANG", "words": [0, 100000, 100000, 0]}]})",
     nullptr, "Damaged Chunk LANG"},
    {"bytecode past the end",
     R"({"chunks": [{"tag": "GEN8"}, {"tag": "CODE", "entries": [{"name": "a", "bytecode": [1]}]}]})",
     [](std::vector<uint8_t>& f) { PutU32(f, FindChunk(f, "CODE") + 12, 0x10000000); }, "Damaged Chunk CODE"},
    {"reference chain leaving the file",
     R"({"chunks": [{"tag": "GEN8"}, {"tag": "CODE", "entries": [{"name": "a", "bytecode": [0, 0, 0, 0]}]},
        {"tag": "VARI", "variables": [{"name": "x", "occurrences": [{"code": "a", "at": 0}, {"code": "a", "at": 8}]}]}]})",
     [](std::vector<uint8_t>& f) {
         size_t code = FindChunk(f, "CODE");
         // Passes the count, the single entry offset (8 bytes together) and the entry's 20 bytes
         // to reach the first instruction.
         size_t bytecode = code + 8 + 20;
         // The second word of an instruction carries the distance to the next use, which is what
         // the chain follows.
         PutU32(f, bytecode + 4, 0x07FFFFF0);  // a distance far past the end
     },
     "Damaged Chunk VARI"},
    {"reference count larger than the file",
     R"({"chunks": [{"tag": "GEN8"}, {"tag": "CODE", "entries": [{"name": "a", "bytecode": [0, 0]}]},
        {"tag": "VARI", "variables": [{"name": "x", "occurrences": [{"code": "a", "at": 0}]}]}]})",
     [](std::vector<uint8_t>& f) { PutU32(f, FindChunk(f, "VARI") + 12 + 12, 0x40000000); },
     "more than the file can hold"},
    {"string table entry with a wrong length", R"({"chunks": [{"tag": "STRG", "strings": ["abc"]}]})",
     [](std::vector<uint8_t>& f) { PutU32(f, FindChunk(f, "STRG") + 8, 2); }, "Damaged Chunk STRG"},
};

TEST_F(GameFileLoad, DamagedFilesFailWithAReason) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        // The fixture's console lives through the whole loop, so without this a message from an
        // earlier case could satisfy a later one.
        release.text.clear();
        std::vector<uint8_t> file = BuildFile(c.json);
        if (c.damage) c.damage(file);
        EXPECT_FALSE(Load(file));
        EXPECT_NE(release.text.find(c.message), std::string::npos) << release.text;
        const std::string last = "Failed to load the game\n";
        // Makes sure that the subtraction below can't wrap around when too little was printed.
        ASSERT_GE(release.text.size(), last.size());
        EXPECT_EQ(release.text.substr(release.text.size() - last.size()), last) << release.text;
    }
}

TEST_F(GameFileLoad, UnknownChunkDoesNotStopThePass) {
    // The unknown chunk comes first, so the announcement of GEN8 proves that the pass went on,
    // even though the load as a whole fails.
    std::vector<uint8_t> file = BuildFile(R"({"chunks": [{"tag": "ABCD", "hex": "00"}, {"tag": "GEN8"}]})");
    EXPECT_FALSE(Load(file));
    EXPECT_NE(debug.text.find("Process Chunk: GEN8"), std::string::npos);
}

TEST_F(GameFileLoad, AReceiverCanTakeOverOrRemoveATag) {
    std::vector<uint8_t> file =
        BuildFile(R"({"chunks": [{"tag": "ABCD", "hex": "0102"}, {"tag": "ROOM", "hex": "00"}]})");
    g_handed.clear();
    GameFile_SetReceiver(ChunkTag("ABCD"), RecordChunk);
    // ROOM is given a byte of data on purpose: an empty chunk is passed over before its receiver
    // is looked up and would not be reported as unknown.
    GameFile_SetReceiver(ChunkTag("ROOM"), nullptr);
    EXPECT_FALSE(Load(file));
    // There is no header chunk in this file, so the version stays at its default of 0.
    EXPECT_EQ(g_handed, (std::vector<std::string>{"ABCD:2:v0"}));
    EXPECT_NE(release.text.find("unknown Chunk ROOM"), std::string::npos);
}

TEST(GameFileRead, MissingFileIsReportedAndLeavesNoBlock) {
    CaptureConsole release;
    tagIConsole* saved = ReleaseConsole;
    ReleaseConsole = &release;
    GameFileBlock block;
    EXPECT_FALSE(GameFile_Read("/nonexistent/data.win", block));
    // Restored by hand because this test has no fixture, and the global must not go on pointing at
    // a local console.
    ReleaseConsole = saved;
    EXPECT_EQ(release.text, "FAILED to load File /nonexistent/data.win\n");
    EXPECT_TRUE(block.Empty());
}

}  // namespace
