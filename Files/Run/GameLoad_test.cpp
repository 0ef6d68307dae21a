// The load pass on files the data-file tool wrote: options, languages and the code references
// reach the runner's state as the chunks describe them.
#include "Files/Run/GameLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Language/Language.h"
#include "Files/Option/Options.h"
#include "Files/Run/CodeReferences.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Run/GameFileCode.h"
#include "Files/Object/Instance.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Variable/Variable_Globals.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tools/gamedata/GameData.h"

namespace {

// Collects what the release console prints while it lives.
struct ReleaseCapture : tagIConsole {
    ReleaseCapture() : saved(ReleaseConsole) { ReleaseConsole = this; }
    ~ReleaseCapture() { ReleaseConsole = saved; }
    void Output(const char* format, ...) override {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    tagIConsole* saved;
    std::string text;
};

class LoadPass : public ::testing::Test {
protected:
    void SetUp() override { CommandLine_ResetForTests(); }
    void TearDown() override {
        Script_FreeAll(true);
        Game_FreeData();
        Language_Free();
        Options_SetDefaults();
        Function_FreeAll();
        GameFile_ResetReceivers();
    }

    // Builds the file, lets `damage` change its bytes (the tool writes only what loads), and runs the
    // header and load passes on it.
    bool Load(const std::string& json, const std::function<void(std::vector<uint8_t>&)>& damage = nullptr) {
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_TRUE(GameData_Build(json, file, error)) << error;
        if (damage) damage(file);
        g_LoadedGame.block = GameFileBlock::Copy(file.data(), file.size());
        return Code_Load() && LoadGameData();
    }

    uint32_t WordAt(uint32_t offset) const {
        uint32_t word;
        std::memcpy(&word, g_LoadedGame.block.Data() + offset, 4);
        return word;
    }
};

TEST_F(LoadPass, OptionsConstantsSetDrawColourAndVersion) {
    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "OPTN", "bit_names": ["abort_on_error", "full_screen"],
         "constants": [{"name": "@@DrawColour", "value": "0xFF0000"}, {"name": "VersionMajor", "value": "3"},
                       {"name": "VersionMinor", "value": "012"}]}]})"));
    EXPECT_TRUE(g_Options.hasDrawColour);
    EXPECT_EQ(g_Options.drawColour, 0xFF0000u);
    EXPECT_EQ(g_Options.versionMajor, 3);
    EXPECT_EQ(g_Options.versionMinor, 12);  // decimal, not octal
    ASSERT_EQ(g_Options.constantNames.size(), 2u);
    EXPECT_STREQ(g_Options.constantNames[0], "VersionMajor");
    EXPECT_STREQ(g_Options.constantValues[0], "3");
    EXPECT_TRUE(g_Options.startFullScreen);
    // The newer model (the tool's default) counts the collision-tree bits as set.
    EXPECT_TRUE(g_Options.useCollisionTree);
    EXPECT_TRUE(g_Options.collisionTreeCompat);
}

TEST_F(LoadPass, OptionsOfAnotherVersionAreRefusedAndTheLoadGoesOn) {
    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8", "model_version": 1},
        {"tag": "OPTN", "version": 3, "bit_names": ["full_screen"],
         "constants": [{"name": "@@DrawColour", "value": "0xFF"}]}]})"));
    EXPECT_FALSE(g_Options.startFullScreen);
    EXPECT_FALSE(g_Options.hasDrawColour);
    EXPECT_TRUE(g_Options.showCursor);  // the default
    EXPECT_FALSE(g_Options.useCollisionTree);
}

TEST_F(LoadPass, InAWindowClearsFullScreenInHeaderAndOptions) {
    CommandLine_Parse({"-inawindow"});
    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8", "flag_names": ["full_screen", "show_cursor"]},
        {"tag": "OPTN", "bit_names": ["full_screen"]}]})"));
    EXPECT_EQ(g_LoadedGame.header.flags & 1u, 0u);
    EXPECT_FALSE(g_Options.startFullScreen);
}

TEST_F(LoadPass, LanguagesAreReadWhole) {
    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "LANG", "entries": ["greet", "bye", "ok"],
         "languages": [{"name": "English", "region": "GB", "texts": ["Hello", "Bye", "OK"]},
                       {"name": "Deutsch", "texts": ["Hallo", null, "Gut"]}]}]})"));
    ASSERT_EQ(Language_Count(), 2);
    ASSERT_EQ(Language_EntryCount(), 3);
    EXPECT_EQ(Language_Current(), 0);
    EXPECT_STREQ(g_Languages.languages[0].region, "GB");
    EXPECT_STREQ(Language_Text(0, 2), "OK");
    EXPECT_STREQ(Language_Text(1, 0), "Hallo");
    EXPECT_EQ(Language_Text(1, 1), nullptr);
    EXPECT_EQ(Language_Text(2, 0), nullptr);

    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8"}, {"tag": "LANG", "entries": [], "languages": []}]})"));
    EXPECT_EQ(Language_Current(), -1);
}

// Three occurrences of one variable get its index in their low 28 bits; the top four bits stay.
TEST_F(LoadPass, VariableReferencesArePatchedInPlace) {
    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "CODE", "entries": [{"name": "a", "bytecode": ["0x45000000", "0xF0000000", "0x45000000", "0x30000000",
                                                             "0x45000000", "0x00000000"]}]},
        {"tag": "VARI", "globals": 1, "instances": 4, "variables": [
            {"name": "hp", "kind": -1, "id": 3,
             "occurrences": [{"code": "a", "at": 0}, {"code": "a", "at": 8}, {"code": "a", "at": 16}]}]}]})"));
    ASSERT_EQ(g_GameData.variables.variables.size(), 1u);
    const auto& occurrences = g_GameData.variables.variables[0].occurrences;
    ASSERT_EQ(occurrences.size(), 3u);
    const uint32_t tops[] = {0xF0000000u, 0x30000000u, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(WordAt(occurrences[i] + 4), tops[i] | 100003u) << i;
    }
}

// The reset every test program runs before each case forgets what a load bound: the global object
// the load made is freed by the reset, and a later case must not find it.
TEST_F(LoadPass, TheResetForgetsTheGlobalObjectAndSlotCountsTheLoadBound) {
    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "VARI", "globals": 3, "instances": 5, "variables": [{"name": "v"}]}]})"));
    ASSERT_NE(g_GlobalObject, nullptr);
    EXPECT_EQ(g_GlobalCount, 3);
    EXPECT_EQ(g_InstanceSlotCount, 5);
    Runner_ResetAll();
    EXPECT_EQ(g_GlobalObject, nullptr);
    EXPECT_EQ(g_GlobalCount, 0);
    EXPECT_EQ(g_InstanceSlotCount, 0);
}

// The variable counts make the name tables; a count up to the stated limit loads, one past it is
// a damaged chunk.
TEST_F(LoadPass, VariableCountsAreBoundedByTheStatedLimit) {
    ReleaseCapture release;
    auto file = [](int64_t globals, int64_t instances) {
        return R"({"chunks": [{"tag": "GEN8"}, {"tag": "VARI", "globals": )" + std::to_string(globals) +
               R"(, "instances": )" + std::to_string(instances) + R"(, "variables": [{"name": "v"}]}]})";
    };
    EXPECT_TRUE(Load(file(kVariableCountLimit, kVariableCountLimit)));
    EXPECT_EQ(g_GameData.variables.globalCount, kVariableCountLimit);
    // The registration's high-score step announces the save area; nothing else is said.
    std::string said = release.text;
    if (said.rfind("SavePrePend = ", 0) == 0) said.erase(0, said.find('\n') + 1);
    EXPECT_EQ(said, "");
    EXPECT_FALSE(Load(file(kVariableCountLimit + 1, 1)));
    EXPECT_NE(release.text.find("Damaged Chunk VARI: global variable count 65537 is outside 0 to 65536\n"),
              std::string::npos)
        << release.text;
}

// A game variable's id is its slot in the name tables, which grow to hold it: an id past the
// limit is a damaged chunk (a global id of 2^31 - 1 grew the global names to 16 GiB).
TEST_F(LoadPass, VariableIdsAreBoundedByTheStatedLimit) {
    ReleaseCapture release;
    auto file = [](const char* kind, int64_t id) {
        return std::string(
                   R"({"chunks": [{"tag": "GEN8"}, {"tag": "VARI", "globals": 1, "instances": 1, "variables": [)") +
               R"({"name": "v", "kind": )" + kind + R"(, "id": )" + std::to_string(id) + "}]}]}";
    };
    EXPECT_TRUE(Load(file("-5", kVariableCountLimit - 1)));
    EXPECT_TRUE(Load(file("-1", kVariableCountLimit - 1)));
    // The tool refuses such an id, so the word is set in the written chunk.
    auto idOf2147483647 = [](std::vector<uint8_t>& bytes) {
        const uint8_t tag[] = {'V', 'A', 'R', 'I'}, limit[] = {0xFF, 0xFF, 0, 0}, set[] = {0xFF, 0xFF, 0xFF, 0x7F};
        auto chunk = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
        auto id = std::search(chunk, bytes.end(), std::begin(limit), std::end(limit));
        ASSERT_NE(id, bytes.end());
        std::copy(std::begin(set), std::end(set), id);
    };
    for (const char* kind : {"-5", "-1"}) {
        release.text.clear();
        EXPECT_FALSE(Load(file(kind, kVariableCountLimit - 1), idOf2147483647)) << kind;
        EXPECT_NE(release.text.find("Damaged Chunk VARI: variable v has id 2147483647, past 65535\n"),
                  std::string::npos)
            << release.text;
    }
}

TEST_F(LoadPass, FunctionReferencesBecomeRegistryIndices) {
    Function_Add("test_builtin_a", nullptr, 0);
    Function_Add("test_builtin_b", nullptr, 1);
    ASSERT_TRUE(Load(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "CODE", "entries": [{"name": "a", "bytecode": ["0xD9020001", 0, "0xD9020001", 0]}]},
        {"tag": "FUNC", "functions": [{"name": "test_builtin_b", "occurrences": [{"code": "a", "at": 0},
                                                                                 {"code": "a", "at": 8}]}],
         "locals": [{"code": "a", "names": ["i"]}]}]})"));
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("test_builtin_b", &index));
    const CodeEntry& entry = g_GameData.codeEntries.at(0);
    EXPECT_EQ(WordAt(entry.bytecodeOffset + 4), static_cast<uint32_t>(index));
    EXPECT_EQ(WordAt(entry.bytecodeOffset + 12), static_cast<uint32_t>(index));
    // The runner alone has no compiled functions, so it keeps the bytecode for the interpreter.
    ASSERT_NE(GameData_Bytecode(0), nullptr);
    EXPECT_EQ(GameData_Bytecode(0)->size, 16);
    EXPECT_EQ(GameData_Bytecode(1), nullptr);
}

TEST_F(LoadPass, AnUnknownFunctionFailsTheLoad) {
    tagIConsole* release = ReleaseConsole;
    DummyConsole quiet;
    ReleaseConsole = &quiet;
    EXPECT_FALSE(Load(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "CODE", "entries": [{"name": "a", "bytecode": ["0xD9020001", 0]}]},
        {"tag": "FUNC", "functions": [{"name": "no_such_builtin", "occurrences": [{"code": "a", "at": 0}]}]}]})"));
    ReleaseConsole = release;
}

// A damaged reference whose name offset is 0 refuses the load with a "Damaged Chunk" line; no null
// name reaches the variable and function tables.
TEST_F(LoadPass, ANameOffsetOfZeroIsADamagedChunk) {
    struct Case {
        const char* json;
        const char* tag;
        uint32_t word;  // chunk-relative offset of the name offset to clear
        const char* line;
    };
    const Case cases[] = {
        {R"({"chunks": [{"tag": "GEN8", "bytecode_version": 14},
            {"tag": "CODE", "entries": [{"name": "a", "bytecode": ["0x45000000", 0, "0x45000000", 0, "0x45000000", 0]}]},
            {"tag": "VARI", "variables": [{"name": "hp", "occurrences": [{"code": "a", "at": 0}]},
                {"name": "mp", "occurrences": [{"code": "a", "at": 8}]},
                {"name": "xp", "occurrences": [{"code": "a", "at": 16}]}]}]})",
         "VARI", 12, "Damaged Chunk VARI: a variable reference has no name\n"},
        {R"({"chunks": [{"tag": "GEN8"},
            {"tag": "CODE", "entries": [{"name": "a", "bytecode": ["0xD9020001", 0]}]},
            {"tag": "FUNC", "functions": [{"name": "abs", "occurrences": [{"code": "a", "at": 0}]}]}]})",
         "FUNC", 4, "Damaged Chunk FUNC: a function reference has no name\n"},
        {R"({"chunks": [{"tag": "GEN8"},
            {"tag": "SCPT", "scripts": [{"name": "scr", "code_index": 0}]}]})",
         "SCPT", 4, "Damaged Chunk SCPT: a script has no name\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(GameData_Build(c.json, file, error)) << error;
        // Walk the chunks to the one to damage.
        uint32_t at = 8;
        for (;;) {
            ASSERT_LE(at + 8, file.size()) << c.tag;
            uint32_t length;
            std::memcpy(&length, file.data() + at + 4, 4);
            if (std::memcmp(file.data() + at, c.tag, 4) == 0) break;
            at += 8 + length;
        }
        uint32_t target = at + 8 + c.word;
        if (std::strcmp(c.tag, "SCPT") == 0) {
            // The script table holds record offsets; the name offset is the record's first word.
            std::memcpy(&target, file.data() + target, 4);
        }
        std::memset(file.data() + target, 0, 4);

        ReleaseCapture release;
        g_LoadedGame.block = GameFileBlock::Copy(file.data(), file.size());
        EXPECT_FALSE(Code_Load() && LoadGameData()) << c.tag;
        EXPECT_NE(release.text.find(c.line), std::string::npos) << c.tag << ": " << release.text;
        Game_FreeData();
        Function_FreeAll();
        GameFile_ResetReceivers();
    }
}

// Older bytecode: opcodes are renumbered, compare kinds come from the old opcode, operands skipped.
TEST(OldOpcodes, ConvertToTheCurrentEncoding) {
    struct Case {
        uint32_t before;
        uint32_t after;
    };
    const Case cases[] = {
        {0x13000000u, 0x15000300u},  // old compare 0x13: compare (21) with kind 3
        {0x11000000u, 0x15000100u}, {0x01000000u, 0x05000000u}, {0x17000000u, 0x16000000u},
        {0x1F000000u, 0x1F000000u}, {0xC0000000u, 0xC0000000u},
    };
    for (const Case& c : cases) {
        uint8_t code[4];
        std::memcpy(code, &c.before, 4);
        Code_ConvertOldOpcodes(code, 4);
        uint32_t after;
        std::memcpy(&after, code, 4);
        EXPECT_EQ(after, c.after) << std::hex << c.before;
    }
    // A push of a double (bit 6 set, type 0) carries 8 operand bytes that are not instructions.
    uint32_t words[4] = {0xC0000000u, 0x13131313u, 0x13131313u, 0x01000000u};
    Code_ConvertOldOpcodes(reinterpret_cast<uint8_t*>(words), sizeof words);
    EXPECT_EQ(words[1], 0x13131313u);
    EXPECT_EQ(words[2], 0x13131313u);
    EXPECT_EQ(words[3], 0x05000000u);
}

}  // namespace

namespace {

// What the tool writes, its dump lists and the runner's load pass reads: the same chunks in order.
TEST_F(LoadPass, BuildDumpAndLoadAgreeOnTheChunks) {
    const char* json = R"({"chunks": [{"tag": "GEN8", "room_order": [0]}, {"tag": "OPTN"},
        {"tag": "LANG", "entries": ["a"], "languages": [{"name": "E", "texts": ["x"]}]},
        {"tag": "SCPT", "scripts": [{"name": "scr", "code_index": 0}]}, {"tag": "GLOB", "code_indices": [0]},
        {"tag": "ZDEN", "code_indices": []}, {"tag": "STRG", "strings": ["s"]}]})";
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(GameData_Build(json, file, error)) << error;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string dump;
    ASSERT_TRUE(GameData_Dump(block, dump)) << dump;

    struct Capture : tagIConsole {
        void Output(const char* format, ...) override {
            char line[512];
            va_list args;
            va_start(args, format);
            std::vsnprintf(line, sizeof line, format, args);
            va_end(args);
            text += line;
        }
        std::string text;
    } debug;
    tagIConsole* saved = DebugConsole;
    DebugConsole = &debug;
    bool loaded = Load(json);
    DebugConsole = saved;
    ASSERT_TRUE(loaded) << debug.text;

    size_t dumpAt = 0, logAt = 0;
    for (const char* tag : {"GEN8", "OPTN", "LANG", "SCPT", "GLOB", "ZDEN", "STRG"}) {
        dumpAt = dump.find(std::string(tag) + " length ", dumpAt);
        logAt = debug.text.find(std::string("Process Chunk: ") + tag, logAt);
        EXPECT_NE(dumpAt, std::string::npos) << tag << "\n" << dump;
        EXPECT_NE(logAt, std::string::npos) << tag << "\n" << debug.text;
    }
    EXPECT_EQ(g_GameData.globalCode, std::vector<int32_t>{0});
    EXPECT_EQ(g_LoadedGame.header.roomOrder, std::vector<int32_t>{0});
    EXPECT_EQ(Language_Count(), 1);
    ASSERT_EQ(Script_Count(), 1);
    EXPECT_STREQ(Script_GetName(0), "scr");
}

}  // namespace
