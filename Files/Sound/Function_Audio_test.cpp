// The audio built-ins as scripts call them: registration, results and their kinds, -noaudio.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Debug/DebugOverlay.h"
#include "Files/Base/Console.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Sound/AudioTesting.h"
#include "Files/Sound/Function_Sound.h"

namespace {

// Runs built-ins the way a script would: a name is looked up in the legacy, CD and audio tables,
// and the function found is called with a padded argument list. This lookup serves both the
// registration test, which wants the count, and the fixture's Call, which wants the function. The
// tests then check the kind of each result as well as its value, along with the side effects in
// g_Audio, the debug flags and the recorded console text. The last one switches -noaudio on and
// goes through the answers again.
TRoutine Builtin(const char* name, int32_t* count = nullptr) {
    for (BuiltinTable table : {SoundLegacy_Builtins, Cd_Builtins, Audio_Builtins}) {
        for (const BuiltinRow& row : table) {
            if (std::strcmp(row.name, name) != 0) continue;
            // Callers that only want the function leave count out, so the null pointer is an
            // expected input.
            if (count) *count = row.argumentCount;
            return row.function;
        }
    }
    // ADD_FAILURE records the failure and carries on. FAIL would not compile here, because it
    // returns without a value.
    ADD_FAILURE() << name << " is not in the group";
    return nullptr;
}

// Adds the script-side call to the core fixture, which supplies helpers such as AddSine.
class AudioBuiltins : public AudioCoreTest {
protected:
    // The list is taken by value, so padding it leaves the caller's arguments alone. A result that
    // holds a string belongs to the test, which has to release it with ScriptValue_Free.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result;  // undefined, as the registry's call path leaves it
        // Nine is what audio_play_sound_at needs, the longest call made here. Shorter lists are
        // filled with default values, so a built-in that reads an argument the test left out still
        // finds an element there.
        args.resize(9);
        Builtin(name)(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }
    static ScriptValue R(double value) { return ScriptValue::Real(value); }
};

TEST_F(AudioBuiltins, TheGroupHoldsItsNamesWithTheirCounts) {
    // Adding or removing a built-in in one of the three tables means changing this number too.
    EXPECT_EQ(SoundLegacy_Builtins.size() + Cd_Builtins.size() + Audio_Builtins.size(), 137u);
    const struct {
        const char* name;
        int32_t count;
    } rows[] = {{"audio_play_sound", 3},
                {"audio_play_in_sync_group", 4},
                {"audio_sync_group_get_track_pos", 1},
                {"audio_play_sound_at", 9},
                {"MCI_command", 1},
                {"sound_effect_chorus", 8}};
    for (const auto& row : rows) {
        // Starts at a value that no row below expects, so a name that isn't found also fails the
        // comparison.
        int32_t count = -2;
        Builtin(row.name, &count);
        EXPECT_EQ(count, row.count) << row.name;
    }
    EXPECT_NE(Builtin("sound_play"), Builtin("sound_loop")) << "every name has a function of its own";
}

TEST_F(AudioBuiltins, ResultsCarryTheirKinds) {
    const int32_t s = AddSine();
    ScriptValue voice = Call("audio_play_sound", {R(s), R(10), R(0.5)});
    EXPECT_EQ(voice.kind, VALUE_REAL);
    // Voice ids start far above the small sound indices, so the two can share one argument: the
    // first voice is 400001.
    EXPECT_EQ(voice.real, 400001);
    EXPECT_FALSE(g_Audio.voices[0]->loop) << "0.5 truncates to 0";
    // 0x80000001 is 2147483649, too large for a signed 32-bit integer. Subtracting 4294967296
    // gives -2147483647, which fits and has the same bits; the getter has to return it as the
    // positive number.
    Call("audio_set_listener_mask", {R(static_cast<double>(0x80000001u) - 4294967296.0)});
    EXPECT_EQ(Call("audio_get_listener_mask").real, 2147483649.0);
    const int32_t emitter = static_cast<int32_t>(Call("audio_emitter_create").real);
    Call("audio_emitter_position", {R(emitter), R(0), R(0), R(0.1)});
    // The expected value goes through float as well. Comparing with the double 0.1 would fail,
    // since the two differ from about the ninth decimal place.
    EXPECT_EQ(Call("audio_emitter_get_z", {R(emitter)}).real, static_cast<double>(0.1f));
    ScriptValue name = Call("audio_get_name", {R(-1)});
    EXPECT_STREQ(ScriptValue_GetCString(&name), "<undefined>");
    ScriptValue_Free(&name);
    // 0.9 truncates to 0, which isn't above 0, so the debug display stays off and the flags below
    // remain 0.
    ScriptValue marked = Call("audio_debug", {R(0.9)});
    EXPECT_EQ(marked.kind, VALUE_REAL);
    EXPECT_EQ(marked.real, 0.0);
    EXPECT_EQ(g_DebugOverlayFlags, 0);
    // Stopping has no result, so the value Call started with has to come back untouched.
    EXPECT_EQ(Call("audio_stop_sound", {voice}).kind, VALUE_UNDEFINED);
}

// Streams, sync groups and group loading answer through their built-ins: ids, refusals, flags.
TEST_F(AudioBuiltins, StreamSyncGroupAndGroupLoadBuiltinsAnswerForTheirOperations) {
    RecordedConsole output(OutputConsole);
    ScriptValue file;
    ScriptValue_SetString(&file, "missing.ogg");
    EXPECT_EQ(Call("audio_create_stream", {file}).real, -1.0);
    // The test made this string and releases it itself, after the call that used it.
    ScriptValue_Free(&file);
    EXPECT_EQ(output.text, "audio_create_stream : could not file file 'missing.ogg'\n");
    EXPECT_EQ(Call("audio_destroy_stream", {R(300000)}).real, -1.0);

    const int32_t plain = AddSine();
    // 0.5 becomes 0 and so means false. The first group gets id 0, which shows why failure has to
    // be -1 and not 0.
    const ScriptValue group = Call("audio_create_sync_group", {R(0.5)});
    EXPECT_EQ(group.real, 0.0);
    output.text.clear();
    // The sine sound is uncompressed, so the group refuses it with a console line and -1. Only two
    // arguments are given; Call fills in the rest.
    EXPECT_EQ(Call("audio_play_in_sync_group", {group, R(plain)}).real, -1.0);
    EXPECT_EQ(output.text, "Error: cannot play uncompressed sounds in a sync group\n");
    EXPECT_EQ(Call("audio_start_sync_group", {group}).real, 0.0) << "marked";
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}).real, 0.0);
    // No group 9 was made, so this is the answer for an unknown id. The destroyed group has to
    // give the same one further down.
    EXPECT_EQ(Call("audio_sync_group_get_track_pos", {R(9)}).real, -1.0);
    Call("audio_sync_group_debug", {group});
    EXPECT_EQ(g_DebugOverlayFlags, 32);
    // A negative group clears the flag that group 0 has just set, so the sign must survive on its
    // way to the core.
    Call("audio_sync_group_debug", {R(-1)});
    EXPECT_EQ(g_DebugOverlayFlags, 0);
    Call("audio_destroy_sync_group", {group});
    EXPECT_EQ(Call("audio_sync_group_get_track_pos", {group}).real, -1.0);

    EXPECT_EQ(Call("audio_group_load", {R(0)}).real, 0.0) << "group 0 is always loaded and never loads";
    EXPECT_EQ(Call("audio_group_unload", {R(3)}).real, 0.0);
}

TEST_F(AudioBuiltins, DeprecatedMusicBuiltinsOnlySaySo) {
    RecordedConsole output(OutputConsole);
    ScriptValue playing = Call("audio_music_is_playing");
    EXPECT_EQ(output.text, "audio_music_is_playing :: deprecated function\n");
    EXPECT_EQ(playing.kind, VALUE_REAL);
    EXPECT_EQ(playing.real, 0.0);
    // The recorder keeps adding to its text, so it is emptied before the next exact comparison.
    output.text.clear();
    EXPECT_EQ(Call("audio_stop_music").kind, VALUE_UNDEFINED);
    EXPECT_EQ(output.text, "audio_stop_music :: deprecated function\n");
}

// Under -noaudio every built-in with a result answers what the core answers when audio is
// unavailable, never undefined: game code computes and compares with these values.
TEST_F(AudioBuiltins, UnderNoAudioResultsAreTheFailureValues) {
    // The sound and the emitter are made while audio is still on. The failure values below then
    // come from the switch and not from ids that don't exist.
    const int32_t s = AddSine();
    const int32_t emitter = static_cast<int32_t>(Call("audio_emitter_create").real);
    g_CommandLine.noAudio = true;
    RecordedConsole output(OutputConsole);
    const struct {
        const char* name;
        std::vector<ScriptValue> args;
        double answer;
    } cases[] = {
        {"audio_play_sound", {R(s), R(1), R(0)}, -1},
        {"audio_play_sound_on", {R(emitter), R(s), R(0), R(1)}, -1},
        {"audio_play_sound_at", {R(s), R(0), R(0), R(0), R(100), R(300), R(1), R(0), R(1)}, -1},
        {"audio_is_playing", {R(s)}, 0},
        {"audio_exists", {R(s)}, 0},
        {"audio_get_type", {R(s)}, -1},
        {"audio_sound_get_gain", {R(s)}, 0},
        {"audio_sound_get_pitch", {R(s)}, 1},
        {"audio_sound_length", {R(s)}, -1},
        {"audio_sound_get_listener_mask", {R(400001)}, 1},
        {"audio_emitter_create", {}, -1},
        {"audio_emitter_exists", {R(emitter)}, 0},
        {"audio_emitter_get_x", {R(emitter)}, 0},
        {"audio_emitter_get_pitch", {R(emitter)}, 1},
        {"audio_get_listener_count", {}, 0},
        {"audio_group_is_loaded", {R(0)}, 0},
        {"audio_create_sync_group", {R(0)}, -1},
        {"audio_start_sync_group", {R(0)}, 0},
        {"audio_create_play_queue", {R(4), R(44100), R(0)}, -1},
        {"audio_system", {}, 0},
        {"audio_music_is_playing", {}, 0},
        {"audio_system_is_available", {}, 1},
        {"audio_sound_is_playable", {R(s)}, 0},
        {"sound_isplaying", {R(0)}, 0},
    };
    // The kind is checked beside the number, because game code has to receive a real and not an
    // undefined value. The two pitch rows and the mask row expect 1, so a blanket 0 would not
    // pass.
    for (const auto& c : cases) {
        const ScriptValue answer = Call(c.name, c.args);
        EXPECT_EQ(answer.kind, VALUE_REAL) << c.name;
        EXPECT_EQ(answer.real, c.answer) << c.name;
    }
    for (const char* name : {"audio_get_name", "audio_group_name"}) {
        ScriptValue text = Call(name, {R(s)});
        EXPECT_STREQ(ScriptValue_GetCString(&text), "<undefined>") << name;
        ScriptValue_Free(&text);
    }
    EXPECT_EQ(Call("audio_stop_sound", {R(s)}).kind, VALUE_UNDEFINED) << "no result, none given";
    // The cases above asked three times for a sound to be played; an empty list shows that each
    // request ended at its guard.
    EXPECT_TRUE(g_Audio.voices.empty()) << "the core was not asked";
    EXPECT_EQ(Call("audio_stop_music").kind, VALUE_UNDEFINED);
    EXPECT_EQ(output.text, "") << "nothing printed, the deprecation lines included";
}

}  // namespace
