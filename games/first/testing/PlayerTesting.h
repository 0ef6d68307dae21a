#pragma once
// What the player's tests share: the game started and the player standing in the home room with
// the arrival fade over, instances made and removed by hand, and scripts run with the player as
// self, as its Shift key and the inventory run them.

#include <vector>

#include "Files/Code/CompiledInterface.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"

class PlayerTest : public FirstGameTest {
protected:
    static constexpr int kShift = 16, kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

    // Game start, then the home room with the arrival fade over and the player at (400, 400).
    void StartAtHome() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        GotoRoom(4);
        ASSERT_FALSE(Step(150)) << Console();
        ASSERT_EQ(Count(firstgame::obj::object_SecondFade), 0);
        Place(400, 400);
    }
    void Place(double x, double y) {
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_x, firstgame::Real(x));
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_y, firstgame::Real(y));
    }
    double X() { return Builtin(firstgame::obj::velmari, firstgame::BV_x); }
    double Y() { return Builtin(firstgame::obj::velmari, firstgame::BV_y); }
    CInstance* Player() {
        return Instance_FindById(static_cast<int32_t>(Builtin(firstgame::obj::velmari, firstgame::BV_id)));
    }
    void Create(double x, double y, int object) {
        ScriptValue created = CallBuiltin(
            "instance_create_layer",
            {firstgame::Real(x), firstgame::Real(y), firstgame::Text("Instances"), firstgame::Real(object)});
        ScriptValue_Free(&created);
    }
    void Destroy(int object) {
        ScriptValue target = firstgame::Real(object);
        ZSL_instance_destroy(nullptr, nullptr, 1, &target);
    }
    // Runs a script by its number with the player as self.
    void RunScript(int32_t number, std::vector<ScriptValue> args = {}) {
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args) pointers.push_back(&arg);
        ScriptValue result;
        Script_CallByIndex(Player(), Player(), &result, static_cast<int>(args.size()), number, pointers.data());
        ScriptValue_Free(&result);
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
    }
    // Down for one frame, then one frame more for what follows from it.
    void PressAndRun(int key) {
        Press(key);
        ASSERT_FALSE(Step(2)) << Console();
    }
    void Hold(int key, int frames) {
        KeyDown(key);
        ASSERT_FALSE(Step(frames)) << Console();
        KeyUp(key);
    }
    void Dream() { firstgame::Global(firstgame::VAR_IRL) = firstgame::Real(0); }
};
