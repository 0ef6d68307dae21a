#pragma once
// The first game in a quiet room, for tests of single characters and hazards: instances made where
// a test wants them, their variables read and written by instance id, sounds asked after.

#include <algorithm>
#include <vector>

#include "Files/Object/Function_Instance.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_FromTarget.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"

class CharacterTest : public FirstGameTest {
public:
    // A room with nothing in it but its walls and a door, which also stops every sound.
    static constexpr int kQuietRoom = 19;

protected:
    // Game start, then the quiet room with the player at (400, 250), away from its door. The room's
    // walls go first: the characters meet the room's own edges, not a wall beside them.
    void StartQuiet() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        GotoRoom(kQuietRoom);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), kQuietRoom);
        CallBuiltin("instance_destroy", {firstgame::Real(firstgame::obj::object_solid)});
        ASSERT_FALSE(Step(1)) << Console();
        PlacePlayer(400, 250);
    }
    void PlacePlayer(double x, double y) {
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_x, firstgame::Real(x));
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_y, firstgame::Real(y));
    }

    // A new instance on the "Instances" layer; its id.
    int32_t Create(double x, double y, int object) {
        ScriptValue created = CallBuiltin(
            "instance_create_layer",
            {firstgame::Real(x), firstgame::Real(y), firstgame::Text("Instances"), firstgame::Real(object)});
        const int32_t id = static_cast<int32_t>(ScriptValue_ToReal(created));
        ScriptValue_Free(&created);
        return id;
    }
    // The ids of an object's instances in creation order.
    std::vector<int32_t> Instances(int object) {
        std::vector<int32_t> ids;
        for (int n = 0; n < Count(object); ++n) {
            ScriptValue found = CallBuiltin("instance_find", {firstgame::Real(object), firstgame::Real(n)});
            ids.push_back(static_cast<int32_t>(ScriptValue_ToReal(found)));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    double Get(int32_t target, firstgame::BuiltinVariable variable) {
        return ScriptValue_ToReal(firstgame::GetBuiltinOf(target, variable));
    }
    void Set(int32_t target, firstgame::BuiltinVariable variable, double value) {
        firstgame::SetBuiltinOn(target, variable, firstgame::Real(value));
    }
    double Slot(int32_t target, firstgame::GameVariable slot) {
        return ScriptValue_ToReal(firstgame::GetSlotOf(target, slot));
    }
    void SetSlot(int32_t target, firstgame::GameVariable slot, double value) {
        firstgame::SetSlotOn(target, slot, firstgame::Real(value));
    }
    void SetGlobal(firstgame::GameVariable slot, double value) { firstgame::Global(slot) = firstgame::Real(value); }
    // alarm[n] of an instance.
    void SetAlarm(int32_t target, int alarm, double steps) {
        ScriptValue value = firstgame::Real(steps);
        Variable_SetOnTarget(target, firstgame::g_builtinVariableEntries[firstgame::BV_alarm].slot, alarm, &value);
    }
    double Alarm(int32_t target, int alarm) {
        ScriptValue value;
        Variable_GetFromTarget(target, firstgame::g_builtinVariableEntries[firstgame::BV_alarm].slot, alarm, &value);
        return ScriptValue_ToReal(value);
    }
    bool Exists(int32_t id) { return Instance_FindById(id) != nullptr; }

    bool Playing(double sound) {
        ScriptValue playing = CallBuiltin("audio_is_playing", {firstgame::Real(sound)});
        return ScriptValue_ToReal(playing) > 0.5;
    }
    void Play(double sound, bool loop) {
        ScriptValue voice =
            CallBuiltin("audio_play_sound", {firstgame::Real(sound), firstgame::Real(100), firstgame::Real(loop)});
        ScriptValue_Free(&voice);
    }

    // The fatal script errors the game reported.
    int Errors() const { return ConsoleCount("ERROR!!!"); }
};
