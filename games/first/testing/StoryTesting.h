#pragma once
// What the story road's tests share: rooms entered with their arrival fade over, sounds counted by
// voice, built-in variables read by name, and layers' backgrounds asked after.

#include <string>

#include "Files/Sound/Audio_Main.h"
#include "games/first/testing/CharacterTesting.h"

class StoryTest : public CharacterTest {
protected:
    static constexpr int kEnter = 13, kLeft = 37, kRight = 39, kNine = 57;

    void StartGame() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
    }
    // The room entered; when settle, the arrival fade is over and the player walks again.
    void Enter(int room, bool settle = true) {
        GotoRoom(room);
        ASSERT_FALSE(Step(settle ? 150 : 1)) << Console();
        ASSERT_EQ(Room(), room);
        if (settle) ASSERT_EQ(Count(firstgame::obj::object_SecondFade), 0);
    }
    // Steps one at a time until the condition holds; the steps it took (-1 when it never did).
    template <typename Condition>
    int StepsUntil(int limit, Condition condition) {
        for (int n = 1; n <= limit; ++n) {
            if (Step(1)) return -1;
            if (condition()) return n;
        }
        return -1;
    }
    int Voices(int sound) {
        int n = 0;
        for (const auto& voice : g_Audio.voices)
            if (voice && voice->soundId == sound && Audio_VoiceIsPlaying(voice.get())) ++n;
        return n;
    }
    // Any built-in variable of the first instance of a target, by name.
    double Named(int32_t target, const char* name) {
        ScriptValue value;
        Variable_GetFromTarget(target, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &value);
        const double real = ScriptValue_ToReal(value);
        ScriptValue_Free(&value);
        return real;
    }
    double Number(const char* builtin, std::initializer_list<ScriptValue> args) {
        ScriptValue result = CallBuiltin(builtin, args);
        const double real = ScriptValue_ToReal(result);
        ScriptValue_Free(&result);
        return real;
    }
    // The alpha of the background on a named layer of the current room.
    double LayerAlpha(const char* layer) {
        const double background = Number("layer_background_get_id", {firstgame::Text(layer)});
        return Number("layer_background_get_alpha", {firstgame::Real(background)});
    }
    double Player(firstgame::BuiltinVariable variable) { return Get(firstgame::obj::velmari, variable); }
};
