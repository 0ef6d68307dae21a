/*
 * Checks how a game ends, starts and restarts by driving the run globals and the frame loop on the
 * FrameWorld fixture. A test declares an object, completes the world, replaces script bodies
 * through BodyOf, then runs one frame or one game start and compares the globals and the event
 * log. ExitCatcher stands between the tests and a process exit, so an exit code can be compared
 * like a return value.
 */
#include "Files/Run/RoomFlow.h"

#include <gtest/gtest.h>

#include "Files/Code/Code_Function.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Run/FrameLoopTestWorld.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/SavedGame.h"
#include "Platform/Timing.h"
#include "tests/support/ExitCatcher.h"

namespace {

using RoomFlow = FrameWorld;

// Calls a registered built-in by name, as compiled code does through its index.
void CallBuiltin(const char* name, std::initializer_list<double> numbers) {
    int32_t index = -1;
    // The name is found after its table was added with Function_AddTable. A failed ASSERT returns
    // from this helper alone; the calling test goes on.
    ASSERT_TRUE(Function_Find(name, &index)) << name;
    TRoutine routine = nullptr;
    BuiltinFunction* record = nullptr;
    int32_t count = 0;
    Function_GetInfo(index, &record, &routine, &count);
    std::vector<ScriptValue> args;
    for (double n : numbers) args.push_back(ScriptValue::Real(n));
    ScriptValue result;
    routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    ScriptValue_Free(&result);
}

// Two instances share the step body, yet one "step" is logged: game_end(3) in the first stops the
// phase before the second runs, and the end step event logs nothing.
TEST_F(RoomFlow, GameEndInAStepRunsTheEndScriptsOnceStopsThePhaseAndSetsTheExitCode) {
    Timing_Init();
    Run_EnterMainLoop();
    for (BuiltinTable table : {Game_Builtins, SavedGame_Builtins, Game_SpeedBuiltins}) Function_AddTable(table);
    CObject* object = Declare(0, "obj_quitter");
    object->AddEvent(EVENT_STEP, 0, 0);
    LogEvent(object, EVENT_STEP, 2, 1, "end step");
    Complete();
    Place(0);
    Place(0);
    BodyOf(0) = [](CInstance*, CInstance*) {
        Log().push_back("step");
        CallBuiltin("game_end", {3});
    };
    // Script 2 calls Game_End again without an argument, and the exit code must still be the 3 of
    // the first call.
    Game_SetEndScripts({2});
    int endScripts = 0;
    BodyOf(2) = [&](CInstance*, CInstance*) {
        ++endScripts;
        Game_End(0, nullptr);  // a game-end script that ends the game again runs nothing twice
    };

    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_FALSE(g_RunState.running);
    EXPECT_EQ(g_ExitCode, 3);
    EXPECT_EQ(endScripts, 1) << "the second instance's game_end does not run them again";
    EXPECT_EQ(Log(), (std::vector<std::string>{"step"})) << "events of a game that is ending are held back";
    // Script 2's body refers to the local endScripts, so it must not stay an end script once this
    // test returns.
    Game_SetEndScripts({});
    Function_FreeAll();
}

TEST_F(RoomFlow, GameStartResetsTheRunValuesAndEntersTheFirstRoom) {
    GameValues_Init();
    // Each value differs from its start value, so the reset shows: score 12 becomes 0, lives 3
    // becomes -1, the counter 99 becomes 0.
    g_GameValues.score = 12;
    g_GameValues.lives = 3;
    g_TransitionKind = 4;
    g_RunState.roomFrameCounter = 99;
    // With no current room left, the room index checked below can come from the start itself.
    Room_EndGame();
    ASSERT_EQ(Room_Current(), nullptr);
    g_ExitCode = 0;
    ExitCatcher exits;
    EXPECT_EQ(ExitCatcher::Run(Run_StartGame), 0) << "a headless run ends once its game has started";
    EXPECT_EQ(Room_CurrentIndex(), 0) << "the first room was entered";
    EXPECT_EQ(g_GameValues.score, 0);
    EXPECT_EQ(g_GameValues.lives, -1);
    EXPECT_EQ(g_TransitionKind, 0);
    EXPECT_EQ(g_RunState.roomFrameCounter, 0);
    EXPECT_STREQ(g_GameValues.captionScore, "Score: '");
    GameValues_Free();
}

TEST_F(RoomFlow, RestartEndsTheGameAndStartsItAgainAtTheEndOfTheFrame) {
    Timing_Init();
    Run_EnterMainLoop();
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_STEP, 0, 0);
    LogEvent(object, EVENT_OTHER, 3, 1, "game end");
    Complete();
    const int32_t id = Place(0)->id;
    // The step leaves the code -200 in pendingRoom; the end of the same frame acts on it and puts
    // -1 back.
    BodyOf(0) = [](CInstance*, CInstance*) { g_RunState.pendingRoom = -200; };
    // A game in a window: a headless run would have ended at its first start.
    g_Headless = false;
    g_ShowErrorDialogs = false;
    ExitCatcher exits;
    // nullopt means the frame returned normally, with no exit caught.
    EXPECT_EQ(ExitCatcher::Run([] { Run_Frame(); }), std::nullopt);
    g_ShowErrorDialogs = true;
    EXPECT_EQ(Log(), (std::vector<std::string>{"game end"}));
    EXPECT_EQ(Instance_FindById(id), nullptr) << "the game's rooms were ended";
    EXPECT_EQ(Room_CurrentIndex(), 0) << "and the first room entered afresh";
    EXPECT_EQ(g_RunState.pendingRoom, -1);
    EXPECT_TRUE(g_RunState.running);
}

}  // namespace
