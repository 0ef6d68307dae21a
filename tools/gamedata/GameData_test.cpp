/*
 * Tests the data-file library by building small files in memory from JSON descriptions and looking
 * for pieces of the dump's text or of the error message, then runs the command-line program itself
 * through the shell. The two helpers at the top carry most successful builds and the dumps; tests
 * of refused descriptions call the build directly, because they need its error text. The program
 * tests exchange descriptions, output and exit codes through files in the test's temporary
 * directory.
 */
#include "tools/gamedata/GameData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Run/GameFileCode.h"
#include "host/os/Os.h"

namespace {

// Returns the text whether or not the file is sound; the verdict goes to `sound` when the caller
// passes one, and overwrites what it held.
std::string DumpGame(const std::vector<uint8_t>& file, bool* sound = nullptr) {
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    bool ok = GameData_Dump(block, text);
    if (sound) *sound = ok;
    return text;
}

// For descriptions that must build. A failure is recorded with the tool's message and an empty
// file is returned; EXPECT is used since the ASSERT macros work only in functions that return
// void.
std::vector<uint8_t> BuildGame(const std::string& json) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(json, file, error)) << error;
    return file;
}

// One description with many chunk kinds goes through build and dump. Room 4 is accepted although
// no ROOM chunk is described, since an index is checked only against a table that the description
// gives. SPRT is given as raw words, so it also shows that such a chunk passes through to the
// dump.
TEST(GameData, BuildThenDumpShowsEveryChunkAndItsEntries) {
    std::vector<uint8_t> file = BuildGame(R"({"chunks": [
        {"tag": "GEN8", "project_name": "TestGame", "room_order": [4], "flag_names": ["show_cursor", "steam"]},
        {"tag": "OPTN", "bit_names": ["new_audio"], "constants": [{"name": "VersionMajor", "value": "3"}]},
        {"tag": "LANG", "entries": ["greet"], "languages": [{"name": "English", "region": "en", "texts": ["Hi"]}]},
        {"tag": "SCPT", "scripts": [{"name": "scr_a", "code_index": 0}, null]},
        {"tag": "GLOB", "code_indices": [0]},
        {"tag": "ZDEN", "code_indices": []},
        {"tag": "CODE", "entries": [{"name": "a", "bytecode": ["0xC0000005", 0], "locals": 1, "arguments": 2, "flags": 5}]},
        {"tag": "VARI", "instances": 2, "variables": [{"name": "hp", "kind": -1, "id": 0, "occurrences": [{"code": "a", "at": 0}]}]},
        {"tag": "FUNC", "functions": [{"name": "f", "occurrences": []}], "locals": [{"code": "a", "names": ["i"]}]},
        {"tag": "STRG", "strings": ["first"]},
        {"tag": "SPRT", "words": [0]}
    ]})");
    // Starts as the opposite of the expected verdict, so the check passes only if the dump has set
    // it.
    bool sound = false;
    std::string text = DumpGame(file, &sound);
    EXPECT_TRUE(sound) << text;
    // The lengths follow from the contents: GLOB is a count and one index, 8 bytes; ZDEN is a
    // count of zero, 4 bytes; the code entry is two words, 8 bytes. The null script keeps its slot
    // and prints as "(none)", and the game speed is a default, as the description gives none. The
    // text "first" has index 0 although its chunk comes after others that use texts.
    const char* expected[] = {
        "GEN8 length ",
        "  project_name \"TestGame\"\n",
        "  flags 0x00001020 (show_cursor steam)\n",
        "  room_order 1: 4\n",
        "  game_speed 60\n",
        "  bits 0x00000004 (new_audio)\n",
        "    \"VersionMajor\" = \"3\"\n",
        "  language \"English\" region \"en\"\n    \"Hi\"\n",
        "  0 \"scr_a\" code_index 0\n  1 (none)\n",
        "GLOB length 8",
        "  code_indices 1: 0\n",
        "ZDEN length 4",
        "  0 \"a\" length 8 bytecode @",
        "locals 1 arguments 2 flags 5 start 0\n      c0000005 00000000\n",
        "  globals 0 instances 2 locals 0\n",
        "  \"hp\" kind -1 id 0 occurrences 1: @",
        "  \"a\": \"i\"\n",
        "  0 \"first\"\n",
        "SPRT length 4",
    };
    // Each piece is searched for in the whole text, so their order is not checked; a miss prints
    // the full dump.
    for (const char* line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
}

// Every text is stored once; the string table's own entries keep their indices ahead of the rest.
TEST(GameData, TextsArePooledOnceBehindTheTablesOwnStrings) {
    // "shared" is named by two scripts and by the table, yet the table must hold just 2 strings.
    // STRG stands after SCPT here on purpose: "zero" still gets index 0 because the build handles
    // the table's own strings before it writes the other chunks.
    std::vector<uint8_t> file = BuildGame(R"({"chunks": [
        {"tag": "SCPT", "scripts": [{"name": "shared", "code_index": 0}, {"name": "shared", "code_index": 1}]},
        {"tag": "STRG", "strings": ["zero", "shared"]}
    ]})");
    std::string text = DumpGame(file);
    EXPECT_NE(text.find("  strings 2\n  0 \"zero\"\n  1 \"shared\"\n"), std::string::npos) << text;
}

TEST(GameData, DumpNamesTheDamage) {
    // GLOB claims 9 indices but holds one: after the count, 4 of its 8 bytes are left where 36
    // would be needed. ABCD has no receiver, and its single byte matters, because an empty chunk
    // with an unknown tag is not reported.
    std::vector<uint8_t> file =
        BuildGame(R"({"chunks": [{"tag": "GLOB", "words": [9, 1]}, {"tag": "ABCD", "hex": "00"}]})");
    bool sound = true;
    std::string text = DumpGame(file, &sound);
    EXPECT_FALSE(sound);
    EXPECT_NE(text.find("  damaged: 9 code indices at 4 do not fit in the chunk (8 bytes)\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("ABCD length 1 at "), std::string::npos) << text;
    EXPECT_NE(text.find("  unknown chunk: the runner refuses the file\n"), std::string::npos) << text;

    // Cutting the end off leaves the length word in the FORM header as it was, so it no longer
    // agrees with the file's size.
    file.resize(file.size() - 3);
    text = DumpGame(file, &sound);
    EXPECT_FALSE(sound);
    EXPECT_NE(text.find("damaged: the FORM length"), std::string::npos) << text;
}

// Each description is meant to fail for the one reason next to it. In the "0g" case the digit
// count is even, so the pair reaches the check of its characters; that check is needed because
// std::stoi would read the "0", stop at the "g" and return 0 without a fault.
TEST(GameData, DescriptionFaultsNameTheirPlace) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"chunks": [{"tag": "GEN8", "colour": 1}]})", "chunks[0] (GEN8): unknown key \"colour\""},
        {R"({"chunk": []})", "description: unknown key \"chunk\""},
        {R"({"chunks": [{"tag": "OPTN", "bit_names": ["loud"]}]})", "unknown bit name \"loud\""},
        {R"({"chunks": [{"tag": "OPTN", "constants": [{"name": "A", "value": "1", "kind": 2}]}]})",
         "constants[0]: unknown key \"kind\""},
        {R"({"chunks": [{"tag": "GEN"}]})", "\"tag\" must have four characters"},
        {R"({"chunks": [{"tag": "OBJX"}]})", "no writer knows the chunk OBJX"},
        {R"({"chunks": [{"tag": "GEN8", "window_width": "wide"}]})", "\"wide\" is not a 32-bit number"},
        {R"({"chunks": [{"tag": "GEN8", "room_order": [1.5]}]})", "must hold whole numbers"},
        {R"({"chunks": [{"tag": "STRG", "strings": ["a", "a"]}]})", "lists \"a\" twice"},
        {R"({"chunks": [{"tag": "STRG"}, {"tag": "STRG"}]})", "two string tables"},
        {R"({"chunks": [{"tag": "LANG", "entries": ["a"], "languages": [{"name": "E", "texts": []}]}]})",
         "needs one text per entry id"},
        {R"({"chunks": [{"tag": "GEN8"}, {"tag": "VARI", "variables": [{"name": "x", "occurrences": [{"code": "nope", "at": 0}]}]}]})",
         "nothing in the file is called bytecode:nope"},
        {R"({"chunks": [{"tag": "CODE", "entries": [{"name": "a", "bytecode": [0]}, {"name": "a", "bytecode": [0]}]}]})",
         "defined twice"},
        {R"({"chunks": [{"tag": "CODE", "entries": [{"name": "b", "shares": "a"}]}]})", "unknown entry \"a\""},
        {R"({"chunks": [{"tag": "ABCD", "hex": "0g"}]})", "not a hex digit"},
        {R"({"chunks": [ )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_FALSE(GameData_Build(c.json, file, error)) << c.json;
        // Only a part of the message is compared, since the full one can hold more, such as the
        // parser's own description and byte position for invalid JSON.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n" << error;
    }
}

// A game variable's id is its slot in the runner's name tables: the tool refuses an id the runner
// would refuse, naming its place, and does no arithmetic on it first (2^31 - 1 overflowed).
TEST(GameData, VariableIdsPastTheRunnerLimitAreRefusedWithTheirPlace) {
    // Puts the variable under test second, behind a plain one, so that the expected place
    // "variables[1]" proves the position is counted and not fixed at 0.
    auto json = [](int kind, int64_t id) {
        return R"({"chunks": [{"tag": "GEN8"}, {"tag": "VARI", "variables": [{"name": "w"}, {"name": "v", "kind": )" +
               std::to_string(kind) + R"(, "id": )" + std::to_string(id) + "}]}]}";
    };
    // Kinds -5 and -1 are the two whose ids the build limits and from which it works out the next
    // free global and instance id.
    for (int kind : {-5, -1}) {
        std::vector<uint8_t> file;
        std::string error;
        // The last id allowed, 65535, must build.
        EXPECT_TRUE(GameData_Build(json(kind, kVariableCountLimit - 1), file, error)) << error;
        // The first id past the limit, then the largest 32-bit signed value, then 4294967295,
        // which would become -1, the value for "no id given", if it were narrowed to 32 bits
        // before the comparison. The build therefore compares the 64-bit number first.
        for (int64_t id : {int64_t{kVariableCountLimit}, int64_t{2147483647}, int64_t{4294967295}}) {
            EXPECT_FALSE(GameData_Build(json(kind, id), file, error)) << kind << " " << id;
            EXPECT_NE(error.find("chunks[1] (VARI).variables[1]: variable id " + std::to_string(id) + " is past 65535"),
                      std::string::npos)
                << error;
        }
    }
    // Ids of other kinds are not slots of those tables and stand as written.
    std::vector<uint8_t> file;
    std::string error;
    // 2147483647 still fits the 32-bit id, and for this kind the build never adds 1 to it.
    EXPECT_TRUE(GameData_Build(json(-7, 2147483647), file, error)) << error;
}

// An index into a table the description gives names an entry of it (or none, -1); one past the
// table is refused at build with its place, so a game never runs with a reference to nothing.
TEST(GameData, IndicesNameEntriesOfTheirTables) {
    // Three sprites and two code entries: the valid indices are 0 to 2 and 0 to 1, and the cases
    // below depend on these sizes.
    const std::string tables = R"({"tag": "SPRT", "sprites": [{"name": "a"}, {"name": "b"}, {"name": "c"}]},
        {"tag": "CODE", "entries": [{"name": "c0", "bytecode": [0]}, {"name": "c1", "bytecode": [0]}]})";
    // Fixes the chunk positions that the expected messages name: GEN8 is 0, SPRT 1, CODE 2, OBJT 3
    // and ROOM 4. A chunk passed in `more` becomes 5 and must bring its own leading comma.
    auto game = [&](const std::string& header, const std::string& objects, const std::string& rooms,
                    const std::string& more) {
        return R"({"chunks": [{"tag": "GEN8", "room_order": )" + header + "}, " + tables +
               R"(, {"tag": "OBJT", "objects": )" + objects + R"(}, {"tag": "ROOM", "rooms": )" + rooms + "}" + more +
               "]}";
    };
    // Uses the last valid index of each table (sprite 2, code entry 1, object 1) and -1 for no
    // mask, so a limit that is one too low would refuse this good file.
    const std::string twoObjects = R"([{"name": "o0", "sprite": 2, "mask": -1}, {"name": "o1", "parent": 0}])";
    const std::string oneRoom = R"([{"name": "r0", "creation_code": 1, "instances": [{"object": 1}]}])";
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(game("[0]", twoObjects, oneRoom, ""), file, error)) << error;

    struct Case {
        std::string json;
        const char* error;
    };
    // The check throws at the first reference that fails, and the message names only that one. The
    // first case shows it: with a single object, the room's instance of object 1 is wrong too, but
    // sprite 999 is reported. The cases that go on using `oneRoom` with their own objects
    // otherwise add a second object to keep that instance valid. Mask -2 is refused because -1 is
    // the only negative index that means none.
    const Case cases[] = {
        {game("[0]", R"([{"name": "o0", "sprite": 999}])", oneRoom, ""),
         "chunks[3] (OBJT).objects[0].sprite: sprite 999 is not in the file, which holds 3 sprites"},
        {game("[0]", R"([{"name": "o0", "mask": -2}, {"name": "o1"}])", oneRoom, ""),
         "chunks[3] (OBJT).objects[0].mask: sprite -2 is not in the file"},
        {game("[0]", R"([{"name": "o0", "parent": 2}, {"name": "o1"}])", oneRoom, ""),
         "chunks[3] (OBJT).objects[0].parent: object 2 is not in the file, which holds 2 objects"},
        {game("[0]", R"([{"name": "o0", "events": [{"type": 0, "code_index": 2}]}, {"name": "o1"}])", oneRoom, ""),
         "chunks[3] (OBJT).objects[0].events[0].code_index: code entry 2 is not in the file, which holds 2"},
        {game("[0, 1]", twoObjects, oneRoom, ""),
         "chunks[0] (GEN8).room_order[1]: room 1 is not in the file, which holds 1 room"},
        {game("[0]", twoObjects, R"([{"name": "r0", "instances": [{"object": 5}]}])", ""),
         "chunks[4] (ROOM).rooms[0].instances[0].object: object 5 is not in the file"},
        {game("[0]", twoObjects, R"([{"name": "r0", "views": [{"object": 2}]}])", ""),
         "chunks[4] (ROOM).rooms[0].views[0].object: object 2"},
        {game("[0]", twoObjects, R"([{"name": "r0", "instances": [{"object": 0, "pre_create_code": 3}]}])", ""),
         "chunks[4] (ROOM).rooms[0].instances[0].pre_create_code: code entry 3"},
        {game("[0]", twoObjects,
              R"([{"name": "r0", "layers": [{"id": 1, "kind": "background", "background": {"sprite": 3}}]}])", ""),
         "chunks[4] (ROOM).rooms[0].layers[0].background.sprite: sprite 3"},
        {game("[0]", twoObjects, oneRoom, R"(, {"tag": "SCPT", "scripts": [{"name": "s", "code_index": 2}]})"),
         "chunks[5] (SCPT).scripts[0].code_index: code entry 2"},
        {game("[0]", twoObjects, oneRoom, R"(, {"tag": "GLOB", "code_indices": [1, 9]})"),
         "chunks[5] (GLOB).code_indices[1]: code entry 9"},
        {game("[0]", twoObjects, oneRoom,
              R"(, {"tag": "TMLN", "timelines": [{"name": "t", "moments": [{"step": 0, "code_index": 2}]}]})"),
         "chunks[5] (TMLN).timelines[0].moments[0].code_index: code entry 2"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(GameData_Build(c.json, file, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n" << error;
    }

    // A texture-page entry is named by its label; one the TPAG chunk does not hold (or with no TPAG
    // chunk at all) is refused with its place, wherever a sprite frame, a background, a font or an
    // embedded image names it.
    const std::string pages = R"({"tag": "TPAG", "entries": [{}]}, )";
    // Entry 99 is asked for where only entry 0 exists; the font gives it as a number, the others
    // as a label. The last case has no TPAG chunk: unlike other tables, this one then counts as
    // holding 0 entries instead of going unchecked, because its labels come only from a described
    // chunk. The indices are checked before layout, so the message can name the place in the
    // description.
    const Case pageCases[] = {
        {R"({"chunks": [{"tag": "GEN8"}, )" + pages +
             R"({"tag": "SPRT", "sprites": [{"name": "s", "frames": [{"page_entry": "TPAG#99"}]}]}]})",
         "chunks[2] (SPRT).sprites[0].frames[0].page_entry: texture-page entry 99 is not in the file, which holds 1 "
         "texture-page entry"},
        {R"({"chunks": [{"tag": "GEN8"}, )" + pages +
             R"({"tag": "BGND", "backgrounds": [{"name": "b", "page_entry": "TPAG#99"}]}]})",
         "chunks[2] (BGND).backgrounds[0].page_entry: texture-page entry 99 is not in the file"},
        {R"({"chunks": [{"tag": "GEN8"}, )" + pages + R"({"tag": "FONT", "fonts": [{"name": "f", "entry": 99}]}]})",
         "chunks[2] (FONT) fonts[0].entry: texture-page entry 99 is not in the file"},
        {R"({"chunks": [{"tag": "GEN8"}, {"tag": "BGND", "backgrounds": [{"name": "b", "page_entry": "TPAG#0"}]}]})",
         "chunks[1] (BGND).backgrounds[0].page_entry: texture-page entry 0 is not in the file, which holds 0"},
    };
    for (const Case& c : pageCases) {
        EXPECT_FALSE(GameData_Build(c.json, file, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n" << error;
    }
    // The counterpart that must build: label 0 is the one entry there is.
    EXPECT_TRUE(GameData_Build(R"({"chunks": [{"tag": "GEN8"}, )" + pages +
                                   R"({"tag": "BGND", "backgrounds": [{"name": "b", "page_entry": "TPAG#0"}]}]})",
                               file, error))
        << error;

    // A table the description leaves out (compiled code, raw bytes) is not checked.
    EXPECT_TRUE(GameData_Build(R"({"chunks": [{"tag": "GEN8", "room_order": [3]},
        {"tag": "OBJT", "objects": [{"name": "o", "sprite": 999, "events": [{"type": 0, "code_index": 40}]}]},
        {"tag": "SPRT", "words": [0]}]})",
                               file, error))
        << error;
}

// Reads in binary, so the bytes compare exactly; a file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The program sits beside the test programs in the build's bin folder.
std::string ProgramPath() {
    // Keeps the path up to and including its last slash: "/b/bin/some_test" gives
    // "/b/bin/gamedata". With no slash, rfind returns npos, adding 1 wraps to 0, and the bare
    // program name is left.
    std::string path = HostOs_ExecutablePath();
    return path.substr(0, path.rfind('/') + 1) + "gamedata";
}

// The program: a failed build leaves an existing output file as it was.
TEST(GameDataProgram, BuildWritesTheFileAndAFailedBuildKeepsTheOldOne) {
    const std::string dir = ::testing::TempDir();
    const std::string good = dir + "gamedata_good.json";
    const std::string bad = dir + "gamedata_bad.json";
    const std::string out = dir + "gamedata_out.win";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the program starts.
    std::ofstream(good) << R"({"chunks": [{"tag": "GEN8"}]})";
    std::ofstream(bad) << R"({"chunks": [{"tag": "GEN8", "oops": 1}]})";
    const std::string program = ProgramPath();

    // An ASSERT, since the rest of the test needs this first output file.
    ASSERT_EQ(std::system((program + " build " + good + " -o " + out + " 2>/dev/null").c_str()), 0);
    std::string built = ReadFile(out);
    ASSERT_EQ(built.substr(0, 4), "FORM");
    // Writes to the same output path as the good build; the next check then compares the whole
    // content with what was read before.
    EXPECT_NE(std::system((program + " build " + bad + " -o " + out + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(ReadFile(out), built);
    EXPECT_EQ(std::system((program + " dump " + out + " >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((program + " dump " + dir + "gamedata_missing.win 2>/dev/null").c_str()), 0);
}

// Asked for, the usage (or the version) goes to standard output with exit code 0; a command line it cannot run gets
// it on standard error with exit code 2.
TEST(GameDataProgram, HelpAndVersionAreAnswersAndAWrongCommandLineAnError) {
    const std::string dir = ::testing::TempDir();
    const std::string out = dir + "gamedata_help_out.txt", errors = dir + "gamedata_help_errors.txt";
    const std::string code = dir + "gamedata_help_code.txt";
    // Runs the program with its two output streams sent to separate files and has the shell write
    // the exit code to a third, which avoids decoding the status that std::system returns. The
    // result is text with a newline, such as "2\n". Every run overwrites all three files, so they
    // must be read before the next one.
    auto run = [&](const std::string& arguments) {
        std::system((ProgramPath() + " " + arguments + " >" + out + " 2>" + errors + "; echo $? >" + code).c_str());
        return ReadFile(code);
    };
    for (const char* help : {"--help", "-help", "-h"}) {
        EXPECT_EQ(run(help), "0\n") << help;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: the result is 0 or npos.
        EXPECT_EQ(ReadFile(out).rfind("usage: gamedata build DESCRIPTION.json -o FILE.win", 0), 0u) << help;
        EXPECT_EQ(ReadFile(errors), "") << help;
    }
    EXPECT_EQ(run("--version"), "0\n");
    EXPECT_EQ(ReadFile(out), "gamedata, writing data files for Velunor Runner v1.0(999)[r32908]\n");
    EXPECT_EQ(ReadFile(errors), "");
    // A word that is not a command: standard output must stay empty, so that a script reading it
    // does not take the usage for a result.
    EXPECT_EQ(run("frobnicate"), "2\n");
    EXPECT_EQ(ReadFile(out), "");
    EXPECT_NE(ReadFile(errors).find("usage: gamedata"), std::string::npos);
}

}  // namespace
