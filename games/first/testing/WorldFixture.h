#pragma once
// The first game started and taken to a room with the arrival fade over, and instances made, read
// and written one by one: built-in variables by name, game variables by slot, events run directly.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/EventDispatch.h"
#include "Files/Object/Object.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"

class FirstWorldTest : public FirstGameTest {
protected:
    // Game start, then the room with the arrival fade over and the player out of everyone's way.
    void StartIn(int room, double playerX = 1100, double playerY = 600) {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        GoAndSettle(room, playerX, playerY);
    }
    // As StartIn, with pixels computed only in the warmUp frames up to each of `frames` (counted from
    // the game's start; StartIn's own frames are the first 153), for a case whose pictures come
    // after the settling.
    void StartInDrawingOnlyUpTo(int room, double playerX, double playerY, std::vector<int64_t> frames, int64_t warmUp) {
        ASSERT_TRUE(Start()) << Console();
        DrawPixelsOnlyUpTo(std::move(frames), warmUp);
        ASSERT_FALSE(Step(3)) << Console();
        GoAndSettle(room, playerX, playerY);
    }
    void GoAndSettle(int room, double playerX = 1100, double playerY = 600) {
        PlacePlayer(playerX, playerY);
        GotoRoom(room);
        ASSERT_FALSE(Step(150)) << Console();
        ASSERT_EQ(Room(), room);
        ASSERT_EQ(Count(firstgame::obj::object_SecondFade), 0);
        ASSERT_EQ(Global(firstgame::VAR_still), 0);
    }
    void PlacePlayer(double x, double y) {
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_x, firstgame::Real(x));
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_y, firstgame::Real(y));
    }
    CInstance* Player() { return Instance_Find(firstgame::obj::velmari); }

    // A new instance on the layer "Instances", its Create event run.
    CInstance* Make(int object, double x, double y) {
        ScriptValue id = CallBuiltin("instance_create_layer", {firstgame::Real(x), firstgame::Real(y),
                                                               firstgame::Text("Instances"), firstgame::Real(object)});
        CInstance* made = Instance_FindById(static_cast<int32_t>(ScriptValue_ToReal(id)));
        ScriptValue_Free(&id);
        return made;
    }
    // The first instance of an object (null when none).
    static CInstance* Instance_Find(int object) {
        ScriptValue id = CallBuiltin("instance_find", {firstgame::Real(object), firstgame::Real(0)});
        const double value = ScriptValue_ToReal(id);
        ScriptValue_Free(&id);
        return value < 0 ? nullptr : Instance_FindById(static_cast<int32_t>(value));
    }

    static double Get(CInstance* instance, const char* builtin) {
        ScriptValue value;
        Variable_GetValue(instance, Variable_FindBuiltin(builtin), ARRAY_INDEX_NONE, &value);
        const double real = ScriptValue_ToReal(value);
        ScriptValue_Free(&value);
        return real;
    }
    static void Set(CInstance* instance, const char* builtin, double value) {
        ScriptValue v = firstgame::Real(value);
        Variable_SetValue(instance, Variable_FindBuiltin(builtin), ARRAY_INDEX_NONE, &v);
    }
    static double Var(CInstance* instance, firstgame::GameVariable slot) {
        return ScriptValue_ToReal(firstgame::Slot(instance, slot));
    }
    static void SetVar(CInstance* instance, firstgame::GameVariable slot, double value) {
        firstgame::Slot(instance, slot) = firstgame::Real(value);
    }
    using FirstGameTest::Var;

    // The instance's collision event with an object, as the collision pass runs it.
    static void Collide(CInstance* instance, int partnerObject) {
        Instance_PerformEvent(instance, instance, EVENT_COLLISION, partnerObject);
    }

    // A built-in's result as a real; NaN when it gives none.
    static double Call(const char* builtin, std::vector<ScriptValue> args) {
        ScriptValue result = CallBuiltin(builtin, std::move(args));
        const double value = result.IsUndefined() ? std::nan("") : ScriptValue_ToReal(result);
        ScriptValue_Free(&result);
        return value;
    }

    // Voices of a sound that are playing now.
    static int Playing(int sound) {
        int n = 0;
        for (const auto& voice : g_Audio.voices) {
            if (voice && voice->active && voice->soundId == sound && Audio_VoiceIsPlaying(voice.get())) ++n;
        }
        return n;
    }
};
