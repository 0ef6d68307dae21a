// The object model in a started game: its internal built-ins always, its standard objects only when
// the header asks for them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/BuiltinVariableTable.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Base/RunHooks.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_TextObjects.h"
#include "tests/support/ExitCatcher.h"
#include "tests/support/InProcessGame.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

// Starts a small game in process from a JSON description and checks which script built-ins and
// standard objects exist afterwards. The cases on the ObjectModelStart fixture choose the header
// flags, start the game, then look at the global prototype tables or call a built-in by name
// through the function table. The print case swaps ReleaseConsole for a recording console and puts
// it back, and the failure case catches the exit and clears the error state between rounds. The
// last case needs no game and only queries the names of global built-in variables.
struct RecordingConsole : tagIConsole {
    void Output(const char* format, ...) override {
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};

// The flags are pasted into the JSON as they stand, so headerFlags must itself be the text of a
// JSON array, such as ["show_cursor"].
std::string Game(const char* headerFlags) {
    return std::string(R"({"chunks": [
    {"tag": "GEN8", "project_name": "ObjectModelTest", "room_order": [0], "flag_names": )") +
           headerFlags + R"(},
    {"tag": "OPTN"},
    {"tag": "ROOM", "rooms": [{"name": "rm_test", "width": 64, "height": 64}]}
]})";
}

class ObjectModelStart : public InProcessGameTest {
protected:
    // Takes over the arguments and frees them after the call, so callers must not free what they
    // pass. An unknown name fails the expectation but does not stop the case.
    ScriptValue CallBuiltin(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        if (const BuiltinFunction* record = Function_Record(index)) {
            record->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        }
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }
    // Asks the property routine first and falls back to the raw slot when that reports unset. Only
    // an object counts as present.
    bool GlobalHas(const char* name) {
        ScriptValue value;
        JS_GetOwnProperty(g_GlobalObject, &value, name);
        if (value.Kind() == VALUE_UNSET) {
            ScriptValue* cell = g_GlobalObject->GetSlotByName(name);
            return cell && cell->Kind() == VALUE_OBJECT;
        }
        return value.Kind() == VALUE_OBJECT;
    }
};

TEST_F(ObjectModelStart, WithoutTheHeaderFlagOnlyTheInternalBuiltinsExist) {
    ASSERT_NO_FATAL_FAILURE(StartGame(Game(R"(["show_cursor"])"), "game.win", nullptr));
    for (const BuiltinRow& row : JavaScript_InternalBuiltins) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(row.name, &index)) << row.name;
    }
    EXPECT_EQ(g_JSPrototypes.object, nullptr);
    EXPECT_EQ(g_JSTextPrototypes.string, nullptr);
    EXPECT_EQ(g_JSTextPrototypes.date, nullptr);
    EXPECT_FALSE(GlobalHas("String"));
}

TEST_F(ObjectModelStart, TheHeaderFlagBuildsTheStandardObjects) {
    ASSERT_NO_FATAL_FAILURE(StartGame(Game(R"(["show_cursor", "object_model"])"), "game.win", nullptr));
    EXPECT_NE(g_JSTextPrototypes.string, nullptr);
    EXPECT_NE(g_JSTextPrototypes.regExp, nullptr);
    EXPECT_NE(g_JSTextPrototypes.date, nullptr);
    for (const char* name : {"String", "RegExp", "Date"}) EXPECT_TRUE(GlobalHas(name)) << name;

    // Text wraps into a String object through the constructor the start-up installed.
    ScriptValue text, wrapped;
    // The text is six bytes but five UTF-16 units, since the two escaped bytes are one character,
    // so a length of 5 shows that units are counted and not bytes.
    ScriptValue_InitString(&text, "h\xC3\xA9llo");
    ASSERT_EQ(F_JS_ToObject(&wrapped, &text), CONV_DONE);
    ScriptValue length;
    JS_Get(wrapped.obj, &length, "length");
    EXPECT_EQ(length.real, 5);
    ScriptValue_Free(&text);
}

TEST_F(ObjectModelStart, PrintWritesItsTextAndFailEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(StartGame(Game(R"(["show_cursor"])"), "game.win", nullptr));
    RecordingConsole console;
    tagIConsole* saved = ReleaseConsole;
    ReleaseConsole = &console;
    ScriptValue percent;
    // The lone percent sign would not survive if the text itself were used as the format string.
    ScriptValue_InitString(&percent, "100%");
    CallBuiltin("$PRINT", {percent});
    ReleaseConsole = saved;
    EXPECT_EQ(console.text, "100%");

    for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"}) {
        ExitCatcher catcher;
        // Cleared for each name, so the search below cannot match the message of the previous
        // round.
        g_LastError.clear();
        ScriptValue message;
        ScriptValue_InitString(&message, "check went wrong");
        const auto code = ExitCatcher::Run([&] { CallBuiltin(name, {message}); });
        EXPECT_TRUE(code.has_value() || !g_RunState.running) << name;
        EXPECT_NE(g_LastError.find("check went wrong"), std::string::npos) << name << ": " << g_LastError;
        g_ErrorAborting = false;
    }
}

TEST(GlobalBuiltIns, TheTableIsExact) {
    for (const char* name : {"undefined", "room", "argument15", "view_yview", "application_surface", "health"}) {
        EXPECT_TRUE(Variable_IsGlobalBuiltIn(name)) << name;
    }
    // Near misses in case, a trailing space or an added digit must be refused, so neither a prefix
    // match nor a case-blind match would pass.
    for (const char* name : {"Room", "room ", "x", "image_index", "", "view_yview2", "working_directory"}) {
        EXPECT_FALSE(Variable_IsGlobalBuiltIn(name)) << name;
    }
    EXPECT_FALSE(Variable_IsGlobalBuiltIn(nullptr));
}

}  // namespace
