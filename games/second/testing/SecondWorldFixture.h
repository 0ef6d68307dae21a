#pragma once
// The second game in a room of its level where only the player and the game controller stay active:
// a test makes the objects it checks, places the player and the view, and steps whole frames.

#include "Files/Object/Function_Instance.h"
#include "Files/Room/RoomFlow.h"
#include "games/second/testing/SecondGameFixture.h"
#include "tests/support/BuiltinCall.h"

class SecondWorldTest : public SecondGameTest {
protected:
    // Starts the game, enters the room and deactivates everything but the player and the controller;
    // the sounds the room started stop.
    void EnterQuietly(int room) {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        // The view size the camera keeps, for objects that read it at their creation.
        SetGlobal(secondgame::VAR_view_width, 480);
        SetGlobal(secondgame::VAR_view_height, 270);
        GotoRoom(room);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), room) << Console();
        Quieten();
    }
    void Quieten() {
        CallBuiltin("instance_deactivate_all", {ScriptValue::Real(0)});
        CallBuiltin("instance_activate_object", {ScriptValue::Real(secondgame::obj::mirvo)});
        CallBuiltin("instance_activate_object", {ScriptValue::Real(secondgame::obj::object_gameFunction)});
        Room_FlushDeferredLists();
        CallBuiltin("audio_stop_all", {});
    }

    CInstance* Make(int object, double x, double y) {
        return Instance_Create(object, static_cast<float>(x), static_cast<float>(y));
    }

    // The first instance's built-in, and the built-in written on every instance of the object.
    static double Get(CInstance* instance, secondgame::BuiltinVariable variable) {
        return ScriptValue_ToReal(secondgame::GetBuiltin(instance, variable));
    }
    static void Set(CInstance* instance, secondgame::BuiltinVariable variable, double value) {
        secondgame::SetBuiltin(instance, variable, ScriptValue::Real(value));
    }
    static double Var(CInstance* instance, secondgame::GameVariable slot) {
        return ScriptValue_ToReal(secondgame::Slot(instance, slot));
    }
    static void SetVar(CInstance* instance, secondgame::GameVariable slot, double value) {
        secondgame::Slot(instance, slot) = ScriptValue::Real(value);
    }
    using SecondGameTest::SetVar;
    using SecondGameTest::Var;

    void PutPlayer(double x, double y) {
        secondgame::SetBuiltinOn(secondgame::obj::mirvo, secondgame::BV_x, ScriptValue::Real(x));
        secondgame::SetBuiltinOn(secondgame::obj::mirvo, secondgame::BV_y, ScriptValue::Real(y));
    }
    double PlayerX() { return Builtin(secondgame::obj::mirvo, secondgame::BV_x); }
    double PlayerY() { return Builtin(secondgame::obj::mirvo, secondgame::BV_y); }
    double PlayerDepth() { return Builtin(secondgame::obj::mirvo, secondgame::BV_depth); }

    // View 0's corner and the view size the camera keeps in its globals.
    void PutView(double x, double y, double width, double height) {
        ScriptValue camera = CallBuiltin("view_get_camera", {ScriptValue::Real(0)});
        CallBuiltin("camera_set_view_pos", {camera, ScriptValue::Real(x), ScriptValue::Real(y)});
        SetGlobal(secondgame::VAR_view_width, width);
        SetGlobal(secondgame::VAR_view_height, height);
    }

    static bool Exists(int id) { return ZSL_instance_exists(nullptr, nullptr, id); }
};
