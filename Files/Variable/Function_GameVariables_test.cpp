// The global group's own variables: score, lives and health with their events, captions, the
// arguments of the running script, the constant-like values and the working directory.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Groups.h"
#include "Files/Runner/Modules.h"
#include "Files/Variable/Function_GameVariables.h"

namespace {

// Exercises the global built-in variables by name, through the same lookup, get and set calls for
// each, and compares the results with the globals and events behind them. The fixture sets up the
// object world first, then registers the built-ins and the game values, and takes them down before
// the world. Tests write with Set and read with Get or Text, with no self object.
class GameVariables : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        Variable_InitBuiltins(Runner_Modules());
        GameValues_Init();
    }
    void TearDown() override {
        GameValues_Free();
        Variable_FreeBuiltins();
        // The directory is computed once and then kept, so a path left here would still answer in
        // the next test that sets one.
        Variable_FreeWorkingDirectory();
        ObjectWorld::TearDown();
    }

    void Set(const char* name, const ScriptValue& value, int32_t element = ARRAY_INDEX_NONE) {
        Variable_SetValue(nullptr, Variable_FindBuiltin(name), element, &value);
    }
    void Set(const char* name, double value) { Set(name, ScriptValue::Real(value)); }
    // A string result must be released by the caller, as Text does; the tests read numbers
    // straight from the value.
    ScriptValue Get(const char* name, int32_t element = ARRAY_INDEX_NONE) {
        ScriptValue out;
        Variable_GetValue(nullptr, Variable_FindBuiltin(name), element, &out);
        return out;
    }
    // Copies the characters before the value is freed. The marker text keeps a wrong kind distinct
    // from an empty string.
    std::string Text(const char* name) {
        ScriptValue out = Get(name);
        std::string text = out.Kind() == VALUE_STRING ? ScriptValue_GetCString(&out) : "<not a string>";
        ScriptValue_Free(&out);
        return text;
    }
};

TEST_F(GameVariables, LivesAndHealthRaiseTheirEventsOnlyWhenTheyRunOut) {
    CObject* object = Declare(0, "obj_player");
    // The last argument picks the body: subtype 6 runs body 0, which counts lost lives, and
    // subtype 9 runs body 1 for health.
    object->AddEvent(EVENT_OTHER, 6, 0);
    object->AddEvent(EVENT_OTHER, 9, 1);
    Complete();
    Place(0);
    int noLives = 0, noHealth = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++noLives; };
    BodyOf(1) = [&](CInstance*, CInstance*) { ++noHealth; };
    Set("lives", 1);
    Set("lives", 0);
    // Going from 1 to 0 raises the event; going from 0 to -1 does not, though -1 is still stored.
    Set("lives", -1);
    EXPECT_EQ(noLives, 1);
    EXPECT_EQ(Get("lives").real, -1);
    Set("health", 10);
    Set("health", 0);
    Set("health", -5);
    EXPECT_EQ(noHealth, 1);
    EXPECT_EQ(Get("health").real, -5);
}

TEST_F(GameVariables, CaptionsAndFlags) {
    EXPECT_EQ(Text("caption_score"), "Score: '");
    EXPECT_EQ(Text("caption_lives"), "Lives: ");
    Set("caption_score", 5);
    EXPECT_EQ(Text("caption_score"), "") << "a number leaves no caption";
    ScriptValue text;
    ScriptValue_SetString(&text, "Coins: ");
    Set("caption_score", text);
    // The caption is read after this release, so the variable must not depend on the caller's
    // value.
    ScriptValue_Free(&text);
    EXPECT_EQ(Text("caption_score"), "Coins: ");

    // The setter tests for at least 0.5, so 0.5 reads back as 1 and 0.4 as 0.
    Set("error_occurred", 0.5);
    EXPECT_EQ(Get("error_occurred").real, 1);
    Set("error_occurred", 0.4);
    EXPECT_EQ(Get("error_occurred").real, 0);
    Set("show_score", 0);
    EXPECT_FALSE(g_GameValues.showScore);
    EXPECT_TRUE(g_GameValues.showScoreSet);
}

TEST_F(GameVariables, ArgumentsOfTheRunningScript) {
    ScriptValue args[2] = {ScriptValue::Real(7), ScriptValue::Real(8)};
    // The globals will point at a local array, so they must be restored before this function
    // returns.
    ScriptValue* savedArgs = g_CurrentArguments;
    int32_t savedCount = g_CurrentArgumentCount;
    g_CurrentArguments = args;
    g_CurrentArgumentCount = 2;
    EXPECT_EQ(Get("argument_count").real, 2);
    EXPECT_EQ(Get("argument1").real, 8);
    // With a count of 2, argument2 is undefined without an error, while argument[2] below also
    // reports one.
    EXPECT_EQ(Get("argument2").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Get("argument", 1).real, 8);
    Set("argument0", 70);
    EXPECT_EQ(args[0].real, 70);
    Set("argument5", 1);  // past the supplied arguments: ignored, nothing outside them touched
    EXPECT_EQ(Get("argument", 2).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_NE(g_LastError.find("illegal access of argument, argument is not provided to script"), std::string::npos);
    g_CurrentArguments = savedArgs;
    g_CurrentArgumentCount = savedCount;
}

TEST_F(GameVariables, ConstantLikeValues) {
    ScriptValue nan = Get("NaN");
    // The bits are compared because a NaN is unequal even to itself.
    EXPECT_EQ(static_cast<uint64_t>(nan.v64), 0xFFF8000000000000ull);
    EXPECT_NE(nan.real, nan.real);
    EXPECT_TRUE(std::isinf(Get("infinity").real));
    EXPECT_EQ(Get("pointer_invalid").v64, -1);
    EXPECT_EQ(Get("secure_mode").real, 0);
    EXPECT_EQ(Get("debug_mode").real, 1) << "a game whose header does not set its debug bit";
}

TEST_F(GameVariables, WorkingDirectoryIsTheGameFilesFolderOnce) {
    Variable_InitWorkingDirectory("/games/demo/data.win");
    EXPECT_EQ(Text("working_directory"), "/games/demo/");
    EXPECT_NE(console.text.find("####!!!!$$$$$$ pwd - /games/demo/\n"), std::string::npos);
    Variable_InitWorkingDirectory("/elsewhere/data.win");
    EXPECT_EQ(Text("working_directory"), "/games/demo/") << "computed once per game life";
    Variable_FreeWorkingDirectory();
    Variable_InitWorkingDirectory("data.win");
    // The stored folder is empty here, and the variable still ends in a separator.
    EXPECT_EQ(Text("working_directory"), "/") << "no folder: only the separator";
}

}  // namespace
