// Extension packages from the game data file: the chunk is read with every offset, count and id
// checked, preparation drops the runtime's own package and binds the rest to the test library,
// the registry finds their functions, and the initialisation and finalisation functions run at game
// start and end.

#include "Files/Extension/Extension_Main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/CapturedConsole.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Extension/Extension_Class.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Run/RoomFlow.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/InProcessGame.h"
#include "tests/support/TestExtension.h"
#include "tools/gamedata/GameData.h"

using ::testing::HasSubstr;

namespace {

ScriptValue R(double value) { return ScriptValue::Real(value); }
// The value has to be freed by whoever receives it; the fixture's Call does so for its arguments.
ScriptValue S(const char* text) {
    ScriptValue value;
    ScriptValue_SetString(&value, text);
    return value;
}

// Takes over the value: the text is copied before the free, so a call's result can be passed
// straight in. A value of another type gives a marker text, which makes a comparison with the
// expected string fail.
std::string TextOf(ScriptValue value) {
    const char* text = ScriptValue_GetCString(&value);
    std::string out = value.IsString() ? (text ? text : "") : "(not a string)";
    ScriptValue_Free(&value);
    return out;
}

// The ids 3, 1, 2, 0, 5 and 6 leave a gap at 4 and are out of order on purpose of the table
// checks. The dropped package has an ext_add too, with id 9, so a lookup that still saw it would
// give the wrong id. The closing null gives an absent package.
const char* kGame = R"({"chunks": [
    {"tag": "GEN8", "project_name": "ExtensionGame", "display_name": "Extensions", "room_order": [0]},
    {"tag": "OPTN", "bit_names": ["show_cursor"]},
    {"tag": "SCPT", "scripts": []},
    {"tag": "GLOB", "code_indices": []},
    {"tag": "ROOM", "rooms": [{"name": "rm_only", "width": 320, "height": 240, "speed": 60}]},
    {"tag": "EXTN", "packages": [
      {"name": "VelunorGames", "files": [{"name": "runtime.dll", "functions": [
        {"name": "ext_add", "id": 9, "external": "runtime_add"}]}]},
      {"name": "tests", "files": [
        {"name": "testext.dll", "init": "ext_tick", "final": "ext_tick", "functions": [
          {"name": "ext_add", "id": 3, "external": "testext_add", "convention": "cdecl", "arguments": ["real", "real"]},
          {"name": "ext_repeat", "id": 1, "external": "testext_repeat", "result": "string",
           "arguments": ["real", "string"]},
          {"name": "ext_tick", "id": 2, "external": "testext_tick"},
          {"name": "ext_ticks", "id": 0, "external": "testext_ticks"}]},
        {"name": "missing.dll", "functions": [{"name": "ext_missing", "id": 5, "external": "nothing"}]},
        {"name": "testext.dll", "functions": [
          {"name": "ext_many", "id": 6, "external": "testext_sum16",
           "arguments": ["real", "real", "real", "real", "real", "real", "real", "real", "real", "real", "real",
                         "real", "real", "real", "real", "real", "real"]}]}]},
      null]}
]})";

// Starts a whole game in the test process with the test library in its directory, and calls
// extension functions by id without going through a script.
class ExtensionGame : public InProcessGameTest {
protected:
    // The library and options.ini are put in place before StartGame, so that they are there while
    // the game starts.
    void Start(const std::string& description = kGame) {
        TestExtension_Install(m_dir);
        std::ofstream(m_dir / "options.ini") << "[tests]\nkey=value\n";
        // Set up before the start, because the messages about libraries that fail to bind are
        // printed during it.
        ConsoleCapture release(ReleaseConsole);
        ASSERT_NO_FATAL_FAILURE(StartGame(description, "extensions.win", nullptr));
        m_release = release.text;
    }
    static ScriptValue Call(int32_t id, std::vector<ScriptValue> args, bool* called = nullptr) {
        // Starts at -1 so that a call that never ran can be told from one that gave real 0.
        ScriptValue result = ScriptValue::Real(-1);
        const bool done = Extension_Call(id, static_cast<int32_t>(args.size()), args.data(), &result);
        if (called) *called = done;
        // Extension_Call leaves the arguments to its caller, so they are freed here whether or not
        // the call was made.
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }
    std::string m_release;
};

// Checks the same game at three levels: the package table, the names in the function registry, and
// real calls into the test library.
TEST_F(ExtensionGame, PreparationDropsTheRuntimesPackageAndBindsTheRestToTheirLibraries) {
    Start();
    const auto& packages = Extension_Packages();
    // The dropped package and the absent one still take up slots, hence three.
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[0], nullptr) << "the runtime's own package is not used";
    ASSERT_NE(packages[1], nullptr);
    EXPECT_EQ(packages[1]->name, "tests");
    EXPECT_EQ(packages[2], nullptr);
    // The id 9 of the dropped package is not counted.
    EXPECT_EQ(Extension_HighestId(), 6);

    int32_t index = -1;
    ASSERT_TRUE(Function_Find("ext_add", &index));
    // Base plus 3 shows that the name led to the tests package; the dropped one would have given
    // base plus 9.
    EXPECT_EQ(index, FUNCTION_EXTENSION_BASE + 3);
    EXPECT_FALSE(Function_Find("ext_nowhere", &index));

    EXPECT_EQ(Call(3, {R(2), R(3)}).real, 5);
    EXPECT_EQ(TextOf(Call(1, {R(2), S("ab")})), "abab");
    // A function whose library is missing is bound all the same: its calls give real 0.
    bool called = false;
    ScriptValue missing = Call(5, {}, &called);
    EXPECT_TRUE(called);
    EXPECT_TRUE(missing.IsNumber());
    EXPECT_EQ(missing.real, 0);
    EXPECT_THAT(m_release, HasSubstr("LoadLibraryA failed with error code 2\n"));
    // So is one declared with 17 arguments, which the library layer refuses.
    EXPECT_THAT(
        m_release,
        HasSubstr("ERROR :: DLL_Define :: function testext_sum16 has too many parameters (limit 16) - has 17\n"));
    EXPECT_EQ(Call(6, {}).real, 0);
    // No function at the id, an id past the highest, the dropped package's id: no call.
    for (int32_t id : {4, 7, 9, -1}) {
        // Id 4 lies inside the seven-entry tables and is turned away by its kind of -1. The other
        // three fail the range test before a table is read.
        Call(id, {}, &called);
        EXPECT_FALSE(called) << id;
    }
}

// One file names ext_tick for both its initialisation and its finalisation, and id 0 reads the
// count that function raises. The script list is empty, so the name has to be found among the
// package's functions.
TEST_F(ExtensionGame, InitialisationRunsAtGameStartAndFinalisationAtGameEnd) {
    Start();
    EXPECT_EQ(Call(0, {}).real, 1) << "ext_tick ran once as the game started";
    Run_EndGame();
    // The id tables outlive the end of the game, so the count can still be read through them.
    EXPECT_EQ(Call(0, {}).real, 2) << "and once as it ended";
}

// An initialisation function is looked for among the game's scripts and then among its own
// package's functions only. When neither has it, the error ends the game before the first room and
// the files after it are not initialised.
TEST_F(ExtensionGame, AnInitialisationFunctionThatCannotBeFoundEndsTheGame) {
    // The missing name does exist, but in the second package, which shows that the search stays
    // within the file's own package. The second file of the first package has a function that can
    // be found, so it would run if the walk went on.
    const std::string game = R"({"chunks": [
    {"tag": "GEN8", "project_name": "ExtensionGame", "display_name": "Extensions", "room_order": [0]},
    {"tag": "OPTN", "bit_names": ["show_cursor"]},
    {"tag": "SCPT", "scripts": []},
    {"tag": "GLOB", "code_indices": []},
    {"tag": "ROOM", "rooms": [{"name": "rm_only", "width": 320, "height": 240, "speed": 60}]},
    {"tag": "EXTN", "packages": [
      {"name": "tests", "files": [
        {"name": "testext.dll", "init": "ext_elsewhere", "functions": [
          {"name": "ext_ticks", "id": 0, "external": "testext_ticks"}]},
        {"name": "testext.dll", "init": "ext_tick", "functions": [
          {"name": "ext_tick", "id": 1, "external": "testext_tick"}]}]},
      {"name": "others", "files": [
        {"name": "testext.dll", "functions": [{"name": "ext_elsewhere", "id": 2, "external": "testext_tick"}]}]}]}
]})";
    // In place before the start, since the error is printed while the game is starting.
    ConsoleCapture output(OutputConsole);
    TestExtension_Install(m_dir);
    StartGame(game, "extensions.win", nullptr);
    EXPECT_THAT(g_LastError, HasSubstr("Could not locate initialization function ext_elsewhere"));
    EXPECT_THAT(output.text, HasSubstr("ERROR!!! :: Could not locate initialization function ext_elsewhere\n"));
    EXPECT_TRUE(g_ErrorAborting) << "the error ends the game";
    EXPECT_EQ(Room_Current(), nullptr) << "no room was entered";
    // Both ext_elsewhere and ext_tick are bound to testext_tick, so either one running would lift
    // the count above 0. The call itself works because the functions were bound before the
    // initialisation functions were tried.
    EXPECT_EQ(Call(0, {}).real, 0) << "neither the other package's function nor the next file's ran";
}

TEST_F(ExtensionGame, ExtensionOptionsComeFromOptionsIni) {
    Start();
    EXPECT_EQ(TextOf(CallBuiltin("extension_get_string", {S("tests"), S("key")})), "value");
    EXPECT_EQ(TextOf(CallBuiltin("extension_get_string", {S("tests"), S("unknown")})), "<none>");
    const struct {
        std::vector<ScriptValue> args;
        const char* message;
    } errors[] = {
        {{S("tests")}, "extension_get_string() - should be passed two parameters"},
        {{S("Tests"), S("key")},
         "extension_get_string() - Extension not found, extension name not listed with options"},
    };
    for (const auto& e : errors) {
        // Cleared for each case, so that the message of the one before cannot satisfy the check.
        g_LastError.clear();
        // An error still has to give a string: any other type would come back from TextOf as its
        // marker and not as empty text.
        EXPECT_EQ(TextOf(CallBuiltin("extension_get_string", e.args)), "") << e.message;
        EXPECT_THAT(g_LastError, HasSubstr(e.message));
    }
}

// -steam, the header's option bit and a launch by another game withhold the external built-ins
// and their constants; the extension packages are bound either way.
struct ExternalCallsCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool steamSwitch;
    bool headerBit;
    bool launched;
};

class ExternalCallsWithheld : public ExtensionGame, public ::testing::WithParamInterface<ExternalCallsCase> {};

// Any one of the three conditions is enough to withhold the names. The last check calls a packaged
// function in each case, to show that the extension packages do not depend on them.
TEST_P(ExternalCallsWithheld, OnlyAnAllowedGameHasTheExternalNames) {
    const ExternalCallsCase& c = GetParam();
    // Set before Start, because the registration that depends on them is part of starting the
    // game.
    g_CommandLine.steam = c.steamSwitch;
    g_CommandLine.launched = c.launched;
    std::string game = kGame;
    // Replacing zero characters inserts the flag in front of the first "room_order", which is in
    // the GEN8 chunk.
    if (c.headerBit) game.replace(game.find(R"("room_order")"), 0, R"("flag_names": ["steam"], )");
    Start(game);
    // A failed assertion inside Start leaves only Start, so without this test the checks would go
    // on against a game that did not start.
    if (HasFatalFailure()) return;
    const bool allowed = !c.steamSwitch && !c.headerBit && !c.launched;
    int32_t index = -1;
    EXPECT_EQ(Function_Find("external_define", &index), allowed);
    EXPECT_EQ(Function_Find("external_call8", &index), allowed);
    EXPECT_EQ(Constant_Find("dll_cdecl") != nullptr, allowed);
    EXPECT_EQ(Constant_Find("dll_stdcall") != nullptr, allowed);
    // Has no condition in the constants table, unlike the two dll_ names, so it is there in each
    // case.
    EXPECT_NE(Constant_Find("ty_string"), nullptr);
    EXPECT_EQ(Call(3, {R(2), R(3)}).real, 5);
}

// One launch with nothing set and one for each condition alone, so a condition that stopped
// working would fail its own case.
INSTANTIATE_TEST_SUITE_P(Launches, ExternalCallsWithheld,
                         ::testing::Values(ExternalCallsCase{"allowed", false, false, false},
                                           ExternalCallsCase{"steam_switch", true, false, false},
                                           ExternalCallsCase{"header_bit", false, true, false},
                                           ExternalCallsCase{"launched", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The chunk alone, through the load pass.
std::vector<uint8_t> BuildFile(const std::string& json) {
    // A fatal assertion needs a function that returns nothing, so a failed build is only recorded
    // here and the caller still gets whatever was written.
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(json, file, error)) << error;
    return file;
}

// Copied byte by byte because the position need not be aligned for a 32-bit read.
uint32_t GetU32(const std::vector<uint8_t>& file, size_t at) {
    uint32_t value;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t value) { std::memcpy(file.data() + at, &value, 4); }

// Returns where the chunk's content starts, past its tag and length. The walk begins after the
// 8-byte file header and steps over tag, length and content: a chunk at 8 with 20 bytes of content
// puts the next at 8 + 8 + 20 = 36.
size_t FindChunk(const std::vector<uint8_t>& file, const char* tag) {
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + GetU32(file, at + 4)) {
        if (std::memcmp(file.data() + at, tag, 4) == 0) return at + 8;
    }
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// Takes the id as text so that values out of range, such as 65536 and -1, go into the description
// as they are. With a single package, file and function, a test can reach any record through the
// first offset of each list.
std::string ExtensionChunk(const std::string& functionId) {
    return R"({"chunks": [{"tag": "GEN8"}, {"tag": "EXTN", "packages": [{"name": "p", "files": [
        {"name": "lib.dll", "init": "lib_init", "functions": [
          {"name": "f", "id": )" +
           functionId + R"(, "external": "lib_f", "arguments": ["real", "string"], "result": "string"}]}]}]}]})";
}

// Runs the chunk walk with the extension receiver alone. Nothing is prepared, so lib.dll does not
// have to exist and its functions are not bound.
bool LoadPass(const std::vector<uint8_t>& bytes, std::string* said) {
    ConsoleCapture release(ReleaseConsole);
    GameFile_SetReceiver(ChunkTag("EXTN"), Extension_Load);
    GameFileBlock block = GameFileBlock::Copy(bytes.data(), bytes.size());
    const bool loaded = GameFile_ProcessChunks(block, GameFile_ScanInfo(block));
    // Takes the receiver out again, so that it does not stay registered for the tests that follow.
    GameFile_ResetReceivers();
    *said = release.text;
    return loaded;
}

// Uses 65535, the highest id accepted, to show that the limit itself still loads.
TEST(ExtensionChunk, ASoundChunkLoadsAndDumpsAsWritten) {
    const std::vector<uint8_t> file = BuildFile(ExtensionChunk("65535"));
    std::string said;
    ASSERT_TRUE(LoadPass(file, &said)) << said;
    ASSERT_EQ(Extension_Packages().size(), 1u);
    const CExtensionFile& lib = *Extension_Packages()[0]->files[0];
    EXPECT_EQ(lib.fileName, "lib.dll");
    EXPECT_EQ(lib.initFunction, "lib_init");
    // The file names no finalisation function; the class holds that as empty text, while the dump
    // below, made from the bytes, prints null.
    EXPECT_EQ(lib.finalFunction, "");
    const CExtensionFunction& f = *lib.functions[0];
    EXPECT_EQ(f.id, 65535);
    EXPECT_EQ(f.argumentCount, 2);
    EXPECT_EQ(f.ArgumentType(1), 1);
    // Only two arguments are declared, so the third type keeps its default of 2. Index 16 is past
    // the array and gets the same value from the bounds test.
    EXPECT_EQ(f.ArgumentType(2), 2);
    EXPECT_EQ(f.ArgumentType(16), 2);

    std::string dump;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    ASSERT_TRUE(GameData_Dump(block, dump));
    EXPECT_THAT(dump, HasSubstr("  packages 1\n"
                                "  0 \"p\" files 1\n"
                                "    file 0 \"lib.dll\" kind 1 init \"lib_init\" final null functions 1\n"
                                "      function 0 \"f\" id 65535 external \"lib_f\" stdcall (real, string) -> "
                                "string\n"));
}

// A large id sized three tables, and offsets were followed wherever they pointed: a damaged chunk
// is refused before anything is built from it.
TEST(ExtensionChunk, DamagedChunksFailTheLoad) {
    // Each case has either an id that is wrong from the start or a function that overwrites one
    // word of a sound file. The file count of 0x40000000 is chosen so that its size in bytes,
    // 4294967296, would be 0 in 32 bits; the 1000 argument types need 4000 bytes, more than this
    // small chunk has.
    const struct {
        const char* name;
        std::string id;
        void (*damage)(std::vector<uint8_t>& file);
        const char* problem;
    } cases[] = {
        {"an id above the limit", "65536", nullptr, "extension function f has id 65536 outside 0 to 65535"},
        {"a negative id", "-1", nullptr, "extension function f has id -1 outside 0 to 65535"},
        {"a package offset past the end", "1",
         [](std::vector<uint8_t>& f) { PutU32(f, FindChunk(f, "EXTN") + 4, 0x7FFFFFF0u); },
         "an extension package record at offset 2147483632 (16 bytes) lies outside the chunk"},
        {"a file count past the chunk", "1",
         [](std::vector<uint8_t>& f) { PutU32(f, GetU32(f, FindChunk(f, "EXTN") + 4) + 12, 0x40000000u); },
         "extension file"},
        {"an argument count past the chunk", "1",
         [](std::vector<uint8_t>& f) {
             // Follows the offsets down: the package's offset is behind the count word, its first
             // file offset behind 16 bytes of record, and the first function offset behind the
             // file's 20 bytes. The argument count is the function's sixth word, at 20.
             const uint32_t package = GetU32(f, FindChunk(f, "EXTN") + 4);
             const uint32_t file = GetU32(f, package + 16);
             const uint32_t function = GetU32(f, file + 20);
             PutU32(f, function + 20, 1000);
         },
         "argument type"},
        {"a package count past the chunk", "1", [](std::vector<uint8_t>& f) { PutU32(f, FindChunk(f, "EXTN"), 5000); },
         "5000 extension package offsets at 4 do not fit in the chunk"},
        {"a name offset past the end", "1",
         [](std::vector<uint8_t>& f) { PutU32(f, GetU32(f, FindChunk(f, "EXTN") + 4), 0x7FFFFFF0u); }, ""},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one case's damage does not carry over to the next.
        std::vector<uint8_t> file = BuildFile(ExtensionChunk(c.id));
        if (c.damage) c.damage(file);
        std::string said;
        EXPECT_FALSE(LoadPass(file, &said)) << c.name;
        // The prefix shows that the chunk was refused with a report, and the rest that it was for
        // the expected reason.
        EXPECT_THAT(said, HasSubstr(std::string("Damaged Chunk EXTN: ") + c.problem)) << c.name;
    }
}

}  // namespace
