// test-runs: parts
// Save points and savedata.ini in the running game: what a save stores in and out of surfaceRoom,
// the first visit of surfaceRoom and the return to it, the camera on a return, the save point's
// place in the view, and Escape with a save point present.
#include <gtest/gtest.h>

#include <filesystem>

#include "Files/File/LoadSave.h"
#include "Files/Room/RoomFlow.h"
#include "games/second/testing/SecondPlayerFixture.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

class SecondSave : public SecondPlayerTest {
protected:
    // The quoted value of a key, "" when the file lacks it.
    std::string Key(const std::string& key) {
        const std::string text = SaveFile();
        const size_t at = text.find("\n" + key + "=\"");
        if (at == std::string::npos) return "";
        const size_t from = at + key.size() + 3;
        return text.substr(from, text.find('"', from) - from);
    }
    void RemoveSaveFile() { std::filesystem::remove(LoadSave_GetSaveDirectory() + "savedata.ini"); }
    void Save() {
        ScriptValue ignored = Run(zsl_Script_save, {});
        (void)ignored;
    }
};

// Outside surfaceRoom a save records the room and leaves the saved position; in surfaceRoom it
// records the player's position to six decimals.
TEST_F(SecondSave, WhatASaveStores) {
    DrawNoPixels();
    StartAtMenu();
    SetGlobal(VAR_saveX, 11);
    SetGlobal(VAR_saveY, 22);
    GotoRoom(room::room_skyDock);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_GE(Count(obj::mirvo), 1);
    Save();
    EXPECT_EQ(Key("R"), "7.000000");
    EXPECT_EQ(Key("z"), "11.000000");
    EXPECT_EQ(Key("t"), "22.000000");
    EXPECT_EQ(Key("lightDelay"), "3.000000");

    SetGlobal(VAR_firstSurface, 1);
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(1)) << Console();
    CInstance* player = First(obj::mirvo);
    Set(player, BV_x, 870.125);
    Set(player, BV_y, 3470.5);
    Save();
    EXPECT_EQ(Key("R"), "5.000000");
    EXPECT_EQ(Key("z"), "870.125000");
    EXPECT_EQ(Key("t"), "3470.500000");

    // Without a player the room and position stay as they were.
    Instance_DestroyTarget(nullptr, nullptr, obj::mirvo, false);
    GotoRoom(room::room_skyDock);
    ASSERT_FALSE(Step(1)) << Console();
    Instance_DestroyTarget(nullptr, nullptr, obj::mirvo, false);
    Save();
    EXPECT_EQ(Key("R"), "5.000000");
    EXPECT_EQ(Key("z"), "870.125000");
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The first entry saves at creation and again the next step with the visit marked; the next entry
// puts the player where the last save found it.
TEST_F(SecondSave, FirstVisitAndReturnToSurfaceRoom) {
    DrawNoPixels();
    StartAtMenu();
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Key("D"), "0.000000") << "saved at creation";
    CInstance* player = First(obj::mirvo);
    const double placedX = Get(player, BV_x);
    Set(player, BV_x, 1500);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Key("D"), "1.000000");
    EXPECT_EQ(Key("z"), "1500.000000") << "the position at that moment";
    EXPECT_EQ(Global(VAR_firstSurface), 1);
    EXPECT_NE(placedX, 1500);

    GotoRoom(room::room_skyDock);
    ASSERT_FALSE(Step(1)) << Console();
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::mirvo, BV_x), 1500);
    EXPECT_EQ(Builtin(obj::mirvo, BV_y), Global(VAR_saveY));
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A return moves the player and nothing else: the camera starts where the level places it (on the
// player's placed spot) and eases toward the saved place at 1/25 of the gap a step, so the view
// reaches the player only after the ease.
TEST_F(SecondSave, AReturnLeavesTheCameraToEaseTowardTheSavedPlace) {
    DrawNoPixels();
    StartAtMenu();
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(1)) << Console();
    CInstance* player = First(obj::mirvo);
    const double placedX = Get(player, BV_x), placedY = Get(player, BV_y);
    EXPECT_EQ(Builtin(obj::objCam, BV_x), placedX);
    EXPECT_EQ(Builtin(obj::objCam, BV_y), placedY);
    const double savedX = placedX + 1000, savedY = placedY - 500;
    Set(player, BV_x, savedX);
    Set(player, BV_y, savedY);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_firstSurface), 1);

    GotoRoom(room::room_skyDock);
    ASSERT_FALSE(Step(1)) << Console();
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(1)) << Console();
    CInstance* camera = First(obj::objCam);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Builtin(obj::mirvo, BV_x), savedX);
    EXPECT_EQ(Builtin(obj::mirvo, BV_y), savedY);
    // On arrival the camera aims at its own spot; its first step stays there and takes the
    // player's place as its aim, and the next covers 1/25 of the gap.
    EXPECT_EQ(Get(camera, BV_x), placedX);
    EXPECT_EQ(Get(camera, BV_y), placedY);
    EXPECT_EQ(Own(camera, VAR_xTo), placedX);
    EXPECT_EQ(Own(camera, VAR_yTo), placedY);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(camera, BV_x), placedX);
    EXPECT_EQ(Get(camera, BV_y), placedY);
    EXPECT_EQ(Own(camera, VAR_xTo), savedX);
    EXPECT_EQ(Own(camera, VAR_yTo), savedY);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Get(camera, BV_x), placedX + (savedX - placedX) / 25, 1e-6);
    EXPECT_NEAR(Get(camera, BV_y), placedY + (savedY - placedY) / 25, 1e-6);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The save point sits a tenth of the view's width from its left and four fifths down.
TEST_F(SecondSave, TheSavePointFollowsTheView) {
    DrawNoPixels();
    StartIn(room::introRoom, {obj::localVars, obj::localCamera});
    // From the centred view, not the room's start.
    SetGlobal(VAR_viewOffsetHor, 0.5);
    SetGlobal(VAR_viewOffsetVer, 0.5);
    CInstance* camera = First(obj::objCam);
    CInstance* point = First(obj::oSave);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(point, nullptr);
    // A camera standing still at (1000, 700).
    SetOwn(camera, VAR_follow, -4);
    for (GameVariable v : {VAR_xTo, VAR_yTo}) SetOwn(camera, v, v == VAR_xTo ? 1000 : 700);
    Set(camera, BV_x, 1000);
    Set(camera, BV_y, 700);
    ASSERT_FALSE(Step(2)) << Console();
    const double left = 1000 - Global(VAR_view_width) * 0.5, top = 700 - Global(VAR_view_height) * 0.5;
    EXPECT_NEAR(Get(point, BV_x), left + Global(VAR_view_width) * 0.1, 1e-3);
    EXPECT_NEAR(Get(point, BV_y), top + Global(VAR_view_height) * 0.8, 1e-3);
}

// Escape saves on the key and once more at the game end ten steps later.
TEST_F(SecondSave, EscapeWithASavePointWritesTwice) {
    DrawNoPixels();
    StartIn(room::introRoom);
    ASSERT_GE(Count(obj::oSave), 1);
    ASSERT_FALSE(Step(1)) << Console();
    RemoveSaveFile();
    Press(kEscape);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_NE(SaveFile(), "") << "saved on the key";
    RemoveSaveFile();
    const std::optional<int> end = Step(12);
    EXPECT_EQ(end, std::optional<int>(0)) << Console();
    EXPECT_EQ(SaveFile(), "");
    // The program's shutdown ends the rooms, which runs the game-end events.
    Room_EndGame();
    EXPECT_NE(SaveFile(), "") << "saved again at the game end";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
