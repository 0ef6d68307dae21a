// The File group as scripts see it: each built-in is looked up by name in the built-in table and
// called with script values, as the interpreter and compiled code call it.
#include "Files/File/Function_File.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScratchText.h"
#include "Files/Code/ValueTesting.h"
#include "Files/File/BinaryFile.h"
#include "Files/File/CommandLineParameters.h"
#include "Files/File/Ini.h"
#include "Files/File/LegacyFile.h"
#include "Files/File/TextFile.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Runner/Functions.h"
#include "host/testing/ProcessTesting.h"

namespace {

// One expected built-in; its place in the array below is the index it must get.
struct Registered {
    const char* name;
    int32_t argumentCount;
};

// The group's table, in registration order.
const Registered kFileGroup[] = {
    {"file_bin_open", 2},
    {"file_bin_rewrite", 1},
    {"file_bin_close", 1},
    {"file_bin_position", 1},
    {"file_bin_size", 1},
    {"file_bin_seek", 2},
    {"file_bin_read_byte", 1},
    {"file_bin_write_byte", 2},
    {"file_text_open_from_string", 1},
    {"file_text_open_read", 1},
    {"file_text_open_write", 1},
    {"file_text_open_append", 1},
    {"file_text_close", 1},
    {"file_text_read_string", 1},
    {"file_text_read_real", 1},
    {"file_text_readln", 1},
    {"file_text_eof", 1},
    {"file_text_eoln", 1},
    {"file_text_write_string", 2},
    {"file_text_write_real", 2},
    {"file_text_writeln", 1},
    {"file_open_read", 1},
    {"file_open_write", 1},
    {"file_open_append", 1},
    {"file_close", 0},
    {"file_read_string", 0},
    {"file_read_real", 0},
    {"file_readln", 0},
    {"file_eof", 0},
    {"file_write_string", 1},
    {"file_write_real", 1},
    {"file_writeln", 0},
    {"file_exists", 1},
    {"file_delete", 1},
    {"file_rename", 2},
    {"file_copy", 2},
    {"directory_exists", 1},
    {"directory_create", 1},
    {"directory_destroy", 1},
    {"file_find_first", 2},
    {"file_find_next", 0},
    {"file_find_close", 0},
    {"file_attributes", 2},
    {"filename_name", 1},
    {"filename_path", 1},
    {"filename_dir", 1},
    {"filename_drive", 1},
    {"filename_ext", 1},
    {"filename_change_ext", 2},
    {"execute_program", 3},
    {"execute_shell", 2},
    {"parameter_count", 0},
    {"parameter_string", 1},
    {"environment_get_variable", 1},
    {"ini_open_from_string", 1},
    {"ini_open", 1},
    {"ini_close", 0},
    {"ini_read_string", 3},
    {"ini_read_real", 3},
    {"ini_write_string", 3},
    {"ini_write_real", 3},
    {"ini_key_exists", 2},
    {"ini_section_exists", 1},
    {"ini_key_delete", 2},
    {"ini_section_delete", 1},
    {"http_post_string", 2},
    {"http_get", 1},
    {"http_get_file", 2},
    {"http_request", 4},
    {"http_get_request_crossorigin", 0},
    {"http_set_request_crossorigin", 1},
    {"json_encode", 1},
    {"json_decode", 1},
    {"zip_unzip", 2},
    {"load_csv", 1},
};

// A value that is no string gives a marker text, so a comparison fails with a readable message
// instead of following a null pointer. The stored length is used, so the text may hold zero bytes.
std::string TextOf(const ScriptValue& value) {
    if (!value.IsString() || !value.str || !value.str->text) return "<not a string>";
    return std::string(value.str->text, value.str->length);
}

}  // namespace

// Gives each test a fresh sandbox and a built-in table that holds the File group alone. Tests go
// through Call, or through Real and String, which also check or unpack the result.
class FileBuiltinsTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Emptying the table first makes the group's indices start at 0, on which the order test
        // relies.
        Function_FreeAll();
        Function_RegisterGroup("File..", false);
        // Fresh handle tables make the first open of a test return 1, a value several tests check.
        File_InitTextTable();
        File_InitBinaryTable();
    }

    void TearDown() override {
        // Everything still open is closed while the sandbox exists, because closing is what writes
        // pending text to disk.
        Ini_Close();
        LegacyFile_Close();
        // Handle 0 is never given out, so the loop starts at 1. It closes all handles, whether the
        // test left them open or not.
        for (int handle = 1; handle < kTextFileCount; ++handle) TextFile_Close(handle);
        File_CloseAllBinary();
        // The parameter list is shared by the whole process and would otherwise carry over into
        // the next test.
        CommandLine_Parameters().clear();
        Function_FreeAll();
        SandboxTest::TearDown();
    }

    // Calls the built-in registered under the name with the arguments; the result starts undefined.
    ScriptValue Call(const char* name, std::initializer_list<ScriptValue> arguments = {}) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        BuiltinFunction* record = nullptr;
        TRoutine function = nullptr;
        int32_t argumentCount = -1;
        Function_GetInfo(index, &record, &function, &argumentCount);
        // A call with the wrong number of arguments fails here, since the built-ins index args
        // without looking at the count.
        EXPECT_EQ(argumentCount, static_cast<int32_t>(arguments.size())) << name;
        ScriptValue result;
        // The arguments belong to the caller, which releases them after the call.
        auto* args = const_cast<ScriptValue*>(arguments.begin());
        // The pointer starts null, so a lookup that fills nothing in skips the call, while the
        // arguments are still released below.
        if (function) {
            Builtin_SetCurrentName(name);
            function(result, nullptr, nullptr, static_cast<int>(arguments.size()), args);
            // Scratch text ends with the call, so the result must own its text by now.
            ScratchText_Reset();
        }
        for (size_t i = 0; i < arguments.size(); ++i) ScriptValue_Free(&args[i]);
        return result;
    }

    double Real(const char* name, std::initializer_list<ScriptValue> arguments = {}) {
        ScriptValue result = Call(name, arguments);
        // Built-ins that answer yes or no pass this check too, because their results are reals of
        // 1 or 0. An undefined result fails it.
        EXPECT_EQ(result.Kind(), VALUE_REAL) << name;
        return result.real;
    }

    std::string String(const char* name, std::initializer_list<ScriptValue> arguments = {}) {
        ScriptValue result = Call(name, arguments);
        // The text is copied out before the value that owns it is released.
        std::string text = TextOf(result);
        ScriptValue_Free(&result);
        return text;
    }

    static ScriptValue S(const char* text) { return TestString(text); }
    static ScriptValue N(double number) { return ScriptValue::Real(number); }
};

TEST_F(FileBuiltinsTest, RegistersTheGroupInOrderWithItsArgumentCounts) {
    // An assertion, because the loop below indexes kFileGroup by the registered count and would
    // run past its end if the two differed.
    ASSERT_EQ(Function_Count(), static_cast<int32_t>(std::size(kFileGroup)));
    for (int32_t i = 0; i < Function_Count(); ++i) {
        const Registered& expected = kFileGroup[i];
        int32_t index = -1;
        // Looking up by name and comparing the index catches a row that is missing, misspelt or
        // out of place.
        ASSERT_TRUE(Function_Find(expected.name, &index)) << expected.name;
        EXPECT_EQ(index, i) << expected.name;
        EXPECT_EQ(Function_Record(i)->argumentCount, expected.argumentCount) << expected.name;
    }
}

TEST_F(FileBuiltinsTest, TextFileWrittenIntoTheSaveAreaAndReadBack) {
    const double file = Real("file_text_open_write", {S("save0.ini")});
    ASSERT_EQ(file, 1);
    Call("file_text_write_string", {N(file), S("a\n")});
    Call("file_text_write_real", {ScriptValue::Int32(1), N(1.5)});  // handle as a 32-bit integer
    Call("file_text_writeln", {S("1")});                            // handle as a numeric string
    Call("file_text_write_string", {N(file), N(42)});               // a number written as its text
    Call("file_text_close", {N(file)});
    // The pieces in order: "a\n" becomes "a\r\n", 1.5 becomes "1.5 ", file_text_writeln adds
    // "\r\n", and 42 ends the file without a line end.
    EXPECT_EQ(ReadFile(SaveDir() + "save0.ini"), "a\r\n1.5 \r\n42");
    // The write must land in the save area and leave the game's own folder alone.
    EXPECT_FALSE(Exists(game + "/save0.ini"));
    EXPECT_EQ(Count("SavePrePend = " + SaveDir()), 1u);

    const double reader = Real("file_text_open_read", {S("save0.ini")});
    ASSERT_GT(reader, 0);
    EXPECT_EQ(String("file_text_read_string", {N(reader)}), "a");
    EXPECT_EQ(Real("file_text_eoln", {N(reader)}), 1);
    // The string read stopped in front of the line end, so only that is left of the line.
    EXPECT_EQ(String("file_text_readln", {N(reader)}), "\r\n");
    EXPECT_EQ(Real("file_text_read_real", {N(reader)}), 1.5);
    // A blank, a line end and "42" are still unread at this point.
    EXPECT_EQ(Real("file_text_eof", {N(reader)}), 0);
    EXPECT_EQ(String("file_text_readln", {N(reader)}), " \r\n");  // the blank after the number
    EXPECT_EQ(String("file_text_read_string", {N(reader)}), "42");
    // The last line has no line end, so reading its text already reaches the end of the file.
    EXPECT_EQ(Real("file_text_eof", {N(reader)}), 1);
    Call("file_text_close", {N(reader)});

    // A read on a closed handle reports and leaves the result undefined.
    EXPECT_TRUE(Call("file_text_read_string", {N(reader)}).IsUndefined());
    EXPECT_EQ(Count("File is not opened for reading."), 1u);
}

TEST_F(FileBuiltinsTest, NamesThatClimbOutOfTheSaveAreaAreRefused) {
    WriteFile(root + "/outside.txt", "secret");
    // The names cover a plain climb, one with a backslash, and one that goes down first:
    // "sub/../../x" goes down one and up two, ending one level above.
    for (const char* name : {"../x", "..\\x", "sub/../../x"}) {
        EXPECT_EQ(Real("file_text_open_write", {S(name)}), -1) << name;
        EXPECT_EQ(Real("file_bin_open", {S(name), N(1)}), -1) << name;
    }
    EXPECT_EQ(Real("file_exists", {S("../outside.txt")}), 0);
    EXPECT_EQ(Real("file_text_open_read", {S("../outside.txt")}), -1);
    EXPECT_EQ(Real("file_delete", {S("../outside.txt")}), 0);
    // Neither the refused read nor the refused delete may have touched the file.
    EXPECT_EQ(ReadFile(root + "/outside.txt"), "secret");

    // The legacy file built-ins go through the same rules.
    Call("file_open_write", {S("../legacy.txt")});
    // Writing after a refused open must do nothing, which the missing legacy.txt below confirms.
    Call("file_write_string", {S("x")});
    Call("file_close");
    Call("file_open_read", {S("../outside.txt")});
    // The open was refused, so there is no file to read and the result stays undefined.
    EXPECT_TRUE(Call("file_read_string").IsUndefined());
    EXPECT_FALSE(Exists(root + "/legacy.txt"));
    EXPECT_FALSE(Exists(root + "/x"));
    // Three names tried with two built-ins make six refusals in the loop alone; the later ones may
    // add more, hence a lower bound.
    EXPECT_GE(Count("Error! not allowing file operation with filename"), 6u);
}

TEST_F(FileBuiltinsTest, TheThirtySecondTextFileIsRefused) {
    // Handles count up from 1, so 31 opens fill the table.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(Real("file_text_open_from_string", {S("x")}), i);
    EXPECT_EQ(Real("file_text_open_from_string", {S("x")}), -1);
    EXPECT_EQ(Count("Cannot open another file (maximum exceeded)."), 1u);

    // Only a string is taken as the text; a number is refused once an entry is free.
    Call("file_text_close", {N(7)});
    // The refused number must not use up the freed entry: the next open still gets 7.
    EXPECT_EQ(Real("file_text_open_from_string", {N(5)}), -1);
    EXPECT_EQ(Count("wrong type for filename"), 1u);
    EXPECT_EQ(Real("file_text_open_from_string", {S("ab\ncd")}), 7);
    // Text opened from a string keeps its bare "\n"; the change to "\r\n" belongs to writing.
    EXPECT_EQ(String("file_text_readln", {N(7)}), "ab\n");
}

TEST_F(FileBuiltinsTest, IniFileWrittenExactlyAndRead) {
    Call("ini_open", {S("save0.ini")});
    Call("ini_write_string", {S("player"), S("hp"), N(3)});
    // Closing returns the whole text as well as saving it. The number 3 was passed to the string
    // built-in, so it is stored as "3" in quotes.
    EXPECT_EQ(String("ini_close"), "[player]\r\nhp=\"3\"\r\n");
    EXPECT_EQ(ReadFile(SaveDir() + "save0.ini"), "[player]\r\nhp=\"3\"\r\n");

    Call("ini_open", {S("save0.ini")});
    Call("ini_write_real", {S("player"), S("lives"), N(1)});
    // ini_write_real stores six decimals, so reading the key as a string shows "1.000000" and not
    // "1".
    EXPECT_EQ(String("ini_read_string", {S("player"), S("lives"), S("")}), "1.000000");
    EXPECT_EQ(Real("ini_read_real", {S("player"), S("lives"), N(0)}), 1);
    // A missing key gives the default back unchanged.
    EXPECT_EQ(Real("ini_read_real", {S("player"), S("none"), N(2.5)}), 2.5);
    // The default of ini_read_string may be any value; it reads as its text.
    EXPECT_EQ(String("ini_read_string", {S("player"), S("none"), N(7)}), "7");
    // An undefined default reads as the word "undefined", not as an empty string.
    EXPECT_EQ(String("ini_read_string", {S("player"), S("none"), ScriptValue()}), "undefined");
    EXPECT_EQ(Real("ini_key_exists", {S("player"), S("hp")}), 1);
    EXPECT_EQ(Real("ini_section_exists", {S("enemy")}), 0);
    Call("ini_key_delete", {S("player"), S("hp")});
    EXPECT_EQ(Real("ini_key_exists", {S("player"), S("hp")}), 0);
    Call("ini_section_delete", {S("player")});
    EXPECT_EQ(Real("ini_section_exists", {S("player")}), 0);
    // Once its only section is deleted the text is empty, and the close still writes, so the old
    // content is gone from the disk too.
    EXPECT_EQ(String("ini_close"), "");
    EXPECT_EQ(ReadFile(SaveDir() + "save0.ini"), "");

    Call("ini_open_from_string", {S("[a]\nk = v ; note\n")});
    // The blanks round the value and the note behind ';' are not part of it.
    EXPECT_EQ(String("ini_read_string", {S("a"), S("k"), S("")}), "v");
    // The text is rebuilt on closing: values get quotes, lines end in "\r\n" and the note is lost.
    EXPECT_EQ(String("ini_close"), "[a]\r\nk=\"v\"\r\n");

    // With no file open: reports, and the reads give the default or nothing.
    EXPECT_EQ(String("ini_close"), "");
    // With no file open the default still comes back, while ini_key_exists, which has none, leaves
    // its result undefined.
    EXPECT_EQ(Real("ini_read_real", {S("a"), S("k"), N(4)}), 4);
    EXPECT_TRUE(Call("ini_key_exists", {S("a"), S("k")}).IsUndefined());
    Call("ini_write_real", {S("a"), S("k"), N(1)});
    // The two are ini_read_real and ini_key_exists; the second ini_close adds no message.
    EXPECT_EQ(Count("Trying to read from undefined INI file"), 2u);
    EXPECT_EQ(Count("Trying to write to undefined INI file"), 1u);
}

TEST_F(FileBuiltinsTest, FilenameHelpers) {
    struct Case {
        const char* function;
        std::vector<const char*> arguments;
        const char* expected;
    };
    // The cases cover an extension given with and without its dot, both kinds of slash, and a dot
    // that stands in the folder name only: "dir.v2\a" is cut at that dot.
    const Case cases[] = {
        {"filename_change_ext", {"a.txt", ".ini"}, "a.ini"},
        {"filename_change_ext", {"a", "ini"}, "a.ini"},
        {"filename_change_ext", {"a", ".ini"}, "a.ini"},
        {"filename_change_ext", {"dir.v2\\a", ".ini"}, "dir.ini"},
        {"filename_name", {"saves\\slot.ini"}, "slot.ini"},
        {"filename_path", {"saves\\slot.ini"}, "saves/"},
        {"filename_dir", {"saves/deep/slot.ini"}, "saves/deep"},
        {"filename_ext", {"slot.ini"}, ".ini"},
        {"filename_drive", {"slot.ini"}, ""},
    };
    for (const Case& c : cases) {
        // Call needs its arguments as a braced list of fixed length, so one and two arguments take
        // separate calls.
        ScriptValue result = c.arguments.size() == 1 ? Call(c.function, {S(c.arguments[0])})
                                                     : Call(c.function, {S(c.arguments[0]), S(c.arguments[1])});
        EXPECT_EQ(TextOf(result), c.expected) << c.function << " " << c.arguments[0];
        ScriptValue_Free(&result);
    }
    // Numbers are taken where a name is expected: 12 turns into "12" before the extension is
    // added.
    EXPECT_EQ(String("filename_change_ext", {N(12), S("ini")}), "12.ini");  // a number as its text
}

TEST_F(FileBuiltinsTest, BinaryFileBytes) {
    const double file = Real("file_bin_open", {S("data.bin"), N(1)});
    ASSERT_EQ(file, 1);
    // Each value is cut to one byte: 65 is 'A', 300 - 256 = 44 (0x2C), -1 is 0xFF, and 7.9 loses
    // its fraction.
    for (double byte : {65.0, 300.0, -1.0, 7.9}) Call("file_bin_write_byte", {N(file), N(byte)});
    EXPECT_EQ(Real("file_bin_size", {N(file)}), 4);
    EXPECT_EQ(Real("file_bin_position", {N(file)}), 4);
    Call("file_bin_close", {N(file)});
    EXPECT_EQ(ReadFile(SaveDir() + "data.bin"), std::string("A\x2C\xFF\x07", 4));

    const double reader = Real("file_bin_open", {S("data.bin"), N(0)});
    // Positions count from 0, so 1 skips the 'A' and the next read gives 0x2C.
    Call("file_bin_seek", {N(reader), N(1)});
    EXPECT_EQ(Real("file_bin_read_byte", {N(reader)}), 0x2C);
    EXPECT_EQ(Real("file_bin_read_byte", {N(reader)}), 0xFF);
    EXPECT_EQ(Real("file_bin_read_byte", {N(reader)}), 7);
    // Four bytes were written and three read from position 1, so this read is past the end: 0 and
    // one message.
    EXPECT_EQ(Real("file_bin_read_byte", {N(reader)}), 0);
    EXPECT_EQ(Count("Error reading byte."), 1u);

    // Rewriting empties the file even though it was opened with mode 0, and the handle stays
    // usable.
    Call("file_bin_rewrite", {N(reader)});
    EXPECT_EQ(Real("file_bin_size", {N(reader)}), 0);
    Call("file_bin_close", {N(reader)});
    EXPECT_EQ(ReadFile(SaveDir() + "data.bin"), "");
    // The handle is closed, so the result is undefined and not a number that could pass for a
    // position.
    EXPECT_TRUE(Call("file_bin_position", {N(reader)}).IsUndefined());
    EXPECT_EQ(Count("File is not opened."), 1u);
}

TEST_F(FileBuiltinsTest, LegacyFileWritesAndReads) {
    Call("file_open_write", {S("legacy.txt")});
    Call("file_write_string", {S("a")});
    Call("file_write_real", {N(1.5)});
    Call("file_writeln");
    Call("file_write_string", {S("2")});
    Call("file_close");
    // The number takes ten characters, four blanks and "1.5000", right behind the "a".
    EXPECT_EQ(ReadFile(SaveDir() + "legacy.txt"), "a    1.5000\r\n2");

    Call("file_open_read", {S("legacy.txt")});
    EXPECT_EQ(Real("file_eof"), 0);
    EXPECT_EQ(String("file_read_string"), "a    1.5000");
    // The number is found on the second line, without a file_readln in between.
    EXPECT_EQ(Real("file_read_real"), 2);
    EXPECT_EQ(Real("file_eof"), 1);
    Call("file_close");

    Call("file_open_append", {S("legacy.txt")});
    Call("file_writeln");
    Call("file_close");
    Call("file_open_read", {S("legacy.txt")});
    // Appending kept the first line, and this read includes its line end.
    EXPECT_EQ(String("file_readln"), "a    1.5000\r\n");
    Call("file_close");
    EXPECT_EQ(ReadFile(SaveDir() + "legacy.txt"), "a    1.5000\r\n2\r\n");
}

TEST_F(FileBuiltinsTest, FilesAndFoldersGiveScriptResults) {
    WriteFile(game + "/bundled.txt", "b");
    EXPECT_EQ(Real("file_exists", {S("bundled.txt")}), 1);
    EXPECT_EQ(Real("file_delete", {S("bundled.txt")}), 0);  // only save-area files are deleted
    // 0 is success for file_copy, and the folder "copies" is made in the save area along the way.
    EXPECT_EQ(Real("file_copy", {S("bundled.txt"), S("copies/one.txt")}), 0);
    EXPECT_EQ(Real("file_copy", {S("missing.txt"), S("two.txt")}), -1);
    EXPECT_EQ(Real("file_rename", {S("copies/one.txt"), S("copies/two.txt")}), 1);
    // A bundled file cannot be renamed, and the script sees undefined here, not 0.
    EXPECT_TRUE(Call("file_rename", {S("bundled.txt"), S("x.txt")}).IsUndefined());
    EXPECT_EQ(ReadFile(SaveDir() + "copies/two.txt"), "b");
    // 32 is fa_archive, the plain file; a missing file has no bits at all.
    EXPECT_EQ(Real("file_attributes", {S("copies/two.txt"), N(0)}), 32);
    EXPECT_EQ(Real("file_attributes", {S("missing.txt"), N(0)}), 0);

    EXPECT_EQ(String("file_find_first", {S("copies/*.txt"), N(0)}), "two.txt");
    // The folder holds a single match, so the search ends with an empty string.
    EXPECT_EQ(String("file_find_next"), "");
    Call("file_find_close");

    EXPECT_EQ(Real("directory_create", {S("made/deep")}), 1);
    EXPECT_EQ(Real("directory_exists", {S("made/deep")}), 1);
    EXPECT_TRUE(Exists(SaveDir() + "made/deep"));
    // The folder goes although it still contains "deep".
    Call("directory_destroy", {S("made")});
    EXPECT_EQ(Real("directory_exists", {S("made")}), 0);
    EXPECT_EQ(Real("file_delete", {S("copies/two.txt")}), 1);

    EXPECT_EQ(Real("zip_unzip", {S("missing.zip"), S("out")}), 0);
    EXPECT_EQ(Count("for decompression"), 1u);
}

TEST_F(FileBuiltinsTest, ProgramsParametersAndEnvironment) {
    // The argument text reaches the program as arguments, never through a shell.
    EXPECT_EQ(Real("execute_program", {S("touch"), S("\"a;b\" $(c)"), N(1)}), 0);
    // The quoted "a;b" and the bare $(c) arrive as two arguments, so touch makes two files with
    // exactly those names. They appear in the game folder, where the program runs.
    EXPECT_TRUE(Exists(game + "/a;b"));
    EXPECT_TRUE(Exists(game + "/$(c)"));
    // A program that cannot be found gives -1, which differs from the 0 of a successful run.
    EXPECT_EQ(Real("execute_program", {S("no-such-program-here"), S(""), ScriptValue::Bool(true)}), -1);
    EXPECT_EQ(Count("Cannot execute no-such-program-here\n"), 1u);

    CommandLine_Parameters() = {"/games/runner", "-game", "data.win"};
    EXPECT_EQ(Real("parameter_count"), 3);
    EXPECT_EQ(String("parameter_string", {N(0)}), "/games/runner");
    EXPECT_EQ(String("parameter_string", {N(2)}), "data.win");
    // With three parameters 2 is the last index; 3 and -1 lie just outside on either side.
    EXPECT_EQ(String("parameter_string", {N(3)}), "");
    EXPECT_EQ(String("parameter_string", {N(-1)}), "");

    setenv("FILE_BUILTINS_TEST_VALUE", "on", 1);
    EXPECT_EQ(String("environment_get_variable", {S("FILE_BUILTINS_TEST_VALUE")}), "on");
    unsetenv("FILE_BUILTINS_TEST_VALUE");
    // An unset variable gives an empty string, not undefined.
    EXPECT_EQ(String("environment_get_variable", {S("FILE_BUILTINS_TEST_VALUE")}), "");
}

TEST_F(FileBuiltinsTest, FailedWriteIsReportedAndTheOldFileKept) {
    WriteFile(SaveDir() + "slot.txt", "old");
    const double file = Real("file_text_open_write", {S("slot.txt")});
    // 4096 characters are far above the limit of 1024 set below. Writing them here succeeds
    // because they are only collected until the close.
    Call("file_text_write_string", {N(file), S(std::string(4096, 'n').c_str())});

    {
        // The limit ends with this block, so it covers the close alone and not the checks that
        // follow.
        const HostTestFileSizeLimit limit(1024);  // makes the write fail even for root
        Call("file_text_close", {N(file)});
    }

    // The old text must survive whole: no empty file and no first 1024 characters of the new one.
    EXPECT_EQ(ReadFile(SaveDir() + "slot.txt"), "old");
    EXPECT_EQ(Count("Error! failed to write file '" + SaveDir() + "slot.txt'"), 1u);
}

// Every name the file system takes saves, its longest included; a longer one fails at the open,
// as an open that fails does, so that the script hears of it before it writes.
TEST_F(FileBuiltinsTest, EveryNameTheFileSystemTakesSavesAndALongerOneFailsAtTheOpen) {
    constexpr size_t longest = 255;  // the longest name a Linux file system takes
    // Two lengths are tried, one 19 characters short of the limit and one exactly at it; both must
    // save under the full name.
    for (size_t length : {size_t(236), longest}) {
        const std::string name(length, 'n');
        const double file = Real("file_text_open_write", {S(name.c_str())});
        ASSERT_GE(file, 1) << length;
        Call("file_text_write_string", {N(file), S("kept")});
        Call("file_text_close", {N(file)});
        EXPECT_EQ(ReadFile(SaveDir() + name), "kept") << length;
    }
    // 256 characters, one more than the limit.
    const std::string tooLong(longest + 1, 'n');
    EXPECT_EQ(Real("file_text_open_write", {S(tooLong.c_str())}), -1);
    EXPECT_EQ(Count("ERROR!!! :: Failed to open file: " + SaveDir() + tooLong), 1u);
    // No write error may appear, because the script was already told by the -1 at the open.
    EXPECT_EQ(Count("Error! failed to write file"), 0u);
}
