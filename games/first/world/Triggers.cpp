// The small pieces of level logic the player meets by walking or examining: story triggers that play
// a sound, lift the player or show a picture; the fountain scene and the underground holes; the
// single-purpose triggers (tears, the moon drop, the start-position pin, the restaurant's inventory
// guard, the blinking test object); and the generator that cuts a random corridor through a room
// filled with blocks.
#include <cmath>

#include "Files/Compiled/CompiledKit.h"
#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

// GameMaker's noone. Written into the probe's sprite_index or mask_index below, it leaves the
// probe without a usable shape.
constexpr double kNoone = -4;
// Sound indices, kept as doubles because they travel to the audio functions as script reals.
constexpr double kPurr = 5, kClockTrack = 7, kClockSound = 62, kStairStep = 78, kHoleSound = 69, kMoonDrop = 60,
                 kTearSound = 85;
constexpr double kClockPicture = 449, kClockOverlay = 451, kWaterWave = 331, kDoorMask = 41;
constexpr double kFountainPath = 11, kMoonDropPath = 12;
// Script indices rather than asset numbers for drawing or sound: they go to CallScript and
// Script_CallByIndex, which is why they are integers.
constexpr int32_t kNormalVelmari = 5, kGenerationChance = 18;

bool Playing(CInstance* self, CInstance* other, double sound) { return SoundPlaying(self, other, sound); }

// instance_destroy(target) for an object or instance id; noone destroys nothing.
void DestroyTarget(CInstance* self, CInstance* other, double target) {
    // An object index removes all of that object's instances at once, while an instance id removes
    // just that one. Both kinds are passed in below, so the caller decides how far the destruction
    // reaches.
    ScriptValue value = Real(target);
    ZSL_instance_destroy(self, other, 1, &value);
}

// With no arguments instance_destroy acts on the calling instance, so self must still be the
// trigger here.
void DestroySelf(CInstance* self, CInstance* other) { ZSL_instance_destroy(self, other, 0, nullptr); }

// The layer is looked up by name in the current room and has to exist there, or GameMaker raises
// an error. The result is the new instance's id.
double CreateOnLayer(CInstance* self, CInstance* other, double x, double y, const char* layer, double object) {
    Local px = Real(x), py = Real(y), name = Text(layer), what = Real(object), made;
    Call(self, other, FN_instance_create_layer, &made, {&px, &py, &name, &what});
    return Num(made);
}

// view_visible is a built-in array, so the view number goes in as the array index.
void SetViewVisible(CInstance* self, int32_t view, bool visible) {
    ScriptValue value = Real(visible ? 1 : 0);
    Variable_SetValue(self, g_builtinVariableEntries[BV_view_visible].slot, view, &value);
}

// A picture over the whole GUI layer: draw_sprite_stretched(sprite, frame, 0, 0, w, h).
void DrawStretched(CInstance* self, CInstance* other, const ScriptValue& sprite, const ScriptValue& image,
                   ScriptValue& width, ScriptValue& height) {
    // The sprite and frame arrive as const references to the caller's variables, so they are
    // copied into locals whose addresses can be handed to the call. Width and height are passed
    // through directly and must be writable values owned by the caller.
    Local s = sprite, f = image, zero = Real(0), ignored;
    Call(self, other, FN_draw_sprite_stretched, &ignored, {&s, &f, &zero, &zero, &width, &height});
}

}  // namespace

// --- Story triggers ---------------------------------------------------------------------------

// if (keyboard_check(40)) layer_vspeed("Backrounds_1", 0);
// if (keyboard_check(38)) layer_vspeed("Backrounds_1", 7.5);
// if (keyboard_check(0)) layer_vspeed("Backrounds_1", 5);
void zsl_Object_testTrigger_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_testTrigger_Step_0");
    // The rows are tested in order and do not exclude each other, so the last match wins: with
    // down and up both held the speed is set to 0 and then to 7.5. Key 0 is GameMaker's vk_nokey,
    // which matches while no key is held. If only some other key is held, no row matches and the
    // layer keeps its speed.
    const struct { double key, speed; } rows[] = {{vk_down, 0}, {vk_up, 7.5}, {0, 5}};
    int32_t line = 1;
    for (const auto& row : rows) {
        frame.SetLine(line++);
        // GameMaker counts a real above 0.5 as true, and the number tests on function results here
        // follow that.
        if (CallReal(self, other, FN_keyboard_check, {row.key}) > 0.5) {
            Local layer = Text("Backrounds_1"), speed = Real(row.speed), ignored;
            Call(self, other, FN_layer_vspeed, &ignored, {&layer, &speed});
        }
    }
}

void zsl_Object_trigger_stair_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_stair_Create_0");
    frame.SetLine(1);
    // Armed from the start. Step_0 lifts the player while this is 1, Step_2 clears it at the end
    // of the step, and Step_0 sets it again once the player is off the trigger. Staying on the
    // trigger therefore gives one lift at most, not one per step.
    Slot(self, VAR_canCollide) = Real(1);
}

// if (place_meeting(x, y, velmari)) { if (canCollide == 1) { velmari.y -= 1;
//     if (!audio_is_playing(78)) audio_play_sound(78, 100, false); } } else canCollide = 1;
void zsl_Object_trigger_stair_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_stair_Step_0");
    frame.SetLine(1);
    if (Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::velmari)) {
        frame.SetLine(2);
        if (Equal(Slot(self, VAR_canCollide), Real(1))) {
            frame.SetLine(3);
            // Room y grows downwards, so subtracting 1 raises the player by a pixel.
            SetBuiltinOn(obj::velmari, BV_y, Real(PlayerGet(BV_y) - 1));
            frame.SetLine(4);
            // The check keeps a second copy of the sound from starting over one that is still
            // running.
            if (!Playing(self, other, kStairStep)) PlaySound(self, other, kStairStep, false);
        }
    } else {
        frame.SetLine(5);
        // Re-arming depends on a step without overlap; without this branch the trigger would work
        // a single time.
        Slot(self, VAR_canCollide) = Real(1);
    }
}

// if (place_meeting(x, y, velmari) && canCollide == 1) canCollide = 0;
void zsl_Object_trigger_stair_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_stair_Step_2");
    frame.SetLine(1);
    // This is the End Step event, which runs after the Step events. Clearing the flag here rather
    // than in Step_0 lets the lift and its sound happen first in that step.
    if (Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::velmari) &&
        Equal(Slot(self, VAR_canCollide), Real(1))) {
        Slot(self, VAR_canCollide) = Real(0);
    }
}

// if (place_meeting(x, y, velmari) && velmari.image_speed > 0)
//     instance_create_layer(x, y, "Instances_water", effect_waterwave);
void zsl_Object_trigger_waterwave_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_waterwave_Step_0");
    frame.SetLine(1);
    // A positive image_speed means the player's animation is running, so standing still with a
    // stopped animation makes no waves. There is no cooldown: each step that passes the test
    // creates another wave, at the trigger's position and not the player's.
    if (Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::velmari) &&
        Less(Real(0), GetBuiltinOf(obj::velmari, BV_image_speed))) {
        frame.SetLine(2);
        CreateOnLayer(self, other, Get(self, BV_x), Get(self, BV_y), "Instances_water", kWaterWave);
    }
}

// The head-shake and sit-down markers: the scenes look for them with the probe; their own
// collision events do nothing.
void zsl_Object_trigger_headShake_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Object_trigger_headShake_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
}
void zsl_Object_trigger_chair_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Object_trigger_chair_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
}

// transition_play = 0; transition_frame = 0; transition_counter = 0;
void zsl_Object_trigger_clockMus_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_clockMus_Create_0");
    frame.SetLine(1);
    // This flag decides whether Draw_64 shows the pictures: the collision raises it and alarm 0
    // lowers it.
    Slot(self, VAR_transition_play) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_transition_frame) = Real(0);
    frame.SetLine(3);
    Slot(self, VAR_transition_counter) = Real(0);
}

// audio_play_sound(62, 100, false); audio_stop_sound(7); alarm_set(0, 240); transition_play = 1;
void zsl_Object_trigger_clockMus_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_clockMus_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    PlaySound(self, other, kClockSound, false);
    frame.SetLine(2);
    StopSound(self, other, kClockTrack);
    frame.SetLine(3);
    // Setting the alarm again restarts its countdown, so the pictures stay for 240 steps counted
    // from the latest collision event. At 60 steps a second that would be 4 seconds.
    AlarmSet(self, other, 0, 240);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(1);
}

void zsl_Object_trigger_clockMus_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_clockMus_Alarm_0");
    frame.SetLine(1);
    // Hides the pictures again; the track stopped by the collision is not restarted here.
    Slot(self, VAR_transition_play) = Real(0);
}

// The two clock pictures over the whole view while the music box plays; nothing advances the
// frame, so both show their first sub-image.
void zsl_Object_trigger_clockMus_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_clockMus_Draw_64");
    int32_t line = 1;
    // Order matters: the second picture is drawn over the first.
    for (double picture : {kClockPicture, kClockOverlay}) {
        frame.SetLine(line++);
        // The flag is tested once per picture, after the line number is set, so both script lines
        // are recorded even when nothing is drawn.
        if (!Equal(Slot(self, VAR_transition_play), Real(1))) continue;
        Local zero = Real(0), width, height;
        // The size comes from the camera's view, so the pictures are stretched to the view's
        // dimensions whatever their own size is.
        Local camera = GameCamera(zero);
        Call(self, other, FN_camera_get_view_width, &width, {&camera});
        Call(self, other, FN_camera_get_view_height, &height, {&camera});
        DrawStretched(self, other, Real(picture), Slot(self, VAR_transition_frame), width, height);
    }
}

// if (global.action) normalVelmari(); instance_destroy(dashObject);
void zsl_Object_effectRemover_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_effectRemover_Step_0");
    frame.SetLine(1);
    // The script runs again in each step for as long as global.action holds, so a form chosen
    // later is undone on this object's next step.
    if (Truth(Global(VAR_action))) CallScript(self, other, kNormalVelmari, {});
    frame.SetLine(2);
    // Not tied to global.action: any dashObject alive when this step runs is removed.
    DestroyTarget(self, other, obj::dashObject);
}

void zsl_Object_trigger_catPurr_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_catPurr_Create_0");
    frame.SetLine(1);
    // Two flags split the work: playsound records that the cat was touched, and canPlaySound says
    // whether a purr may still start.
    Slot(self, VAR_canPlaySound) = Real(1);
    frame.SetLine(2);
    Slot(self, VAR_playsound) = Real(0);
}

void zsl_Object_trigger_catPurr_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_catPurr_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    // Only a request is stored here. GameMaker runs collision events after the Step event, so the
    // sound starts in the following step.
    if (Equal(Slot(self, VAR_canPlaySound), Real(1))) Slot(self, VAR_playsound) = Real(1);
}

// if (canPlaySound == 1 && playsound == 1) { audio_play_sound(5, 100, false); canPlaySound = 0; }
// if (!audio_exists(5)) canPlaySound = 1;
// The re-arming asks whether the sound exists rather than whether it plays, so each cat purrs once.
void zsl_Object_trigger_catPurr_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_catPurr_Step_0");
    frame.SetLine(1);
    // playsound stays 1 after the purr, so canPlaySound alone is what stops the sound from
    // starting again in the next step.
    if (Equal(Slot(self, VAR_canPlaySound), Real(1)) && Equal(Slot(self, VAR_playsound), Real(1))) {
        frame.SetLine(2);
        PlaySound(self, other, kPurr, false);
        frame.SetLine(3);
        Slot(self, VAR_canPlaySound) = Real(0);
    }
    frame.SetLine(4);
    if (CallReal(self, other, FN_audio_exists, {kPurr}) <= 0.5) Slot(self, VAR_canPlaySound) = Real(1);
}

void zsl_Object_trigger_catPurr_Other_7(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Object_trigger_catPurr_Other_7");
}

// --- The fountain and the underground holes ----------------------------------------------------

void zsl_Object_fountainTrigger_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_fountainTrigger_Create_0");
    frame.SetLine(1);
    // eventIsPlaying tells whether the scene is on. checkCounter counts steps since the last start
    // or end and stops at 60, and checkCount is 1 when a new start is allowed.
    Slot(self, VAR_eventIsPlaying) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_checkCount) = Real(1);
    frame.SetLine(3);
    Slot(self, VAR_checkCounter) = Real(0);
}

// The scene ends with a press within the nine steps after it started; a later press renews it.
void zsl_Object_fountainTrigger_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_fountainTrigger_Step_0");
    frame.SetLine(1);
    // Read before the flag changes further down, so a scene started or ended in this step appears
    // or disappears in the next one.
    Set(self, BV_visible, Equal(GetSlotOf(obj::fountainTrigger, VAR_eventIsPlaying), Real(1)) ? 1 : 0);
    frame.SetLine(2);
    // While the counter is below 60, checkCount is cleared here and may be set again just below;
    // only the value after both tests counts. At 60 this block stops running and checkCount stays
    // 1.
    if (Less(Slot(self, VAR_checkCounter), Real(60))) {
        Slot(self, VAR_checkCounter) = Real(SlotReal(self, VAR_checkCounter) + 1);
        Slot(self, VAR_checkCount) = Real(0);
    }
    frame.SetLine(3);
    // The counter is raised first, so from 0 it reaches 10 in the tenth step. That holds after
    // creation too: the 1 given in Create is overwritten in the first step, and a start is
    // accepted from the tenth.
    if (!Less(Slot(self, VAR_checkCounter), Real(10))) Slot(self, VAR_checkCount) = Real(1);
    frame.SetLine(4);
    const double x = Get(self, BV_x), y = Get(self, BV_y);
    // This block must stay ahead of the start block, which reads the eventIsPlaying it clears.
    // With the counter at 4, a press ends the scene and checkCount 0 blocks a new start. With the
    // counter at 12, the same press ends it and the next block starts it again at once.
    if (Meeting(self, other, x, y, obj::object_check) && Equal(Slot(self, VAR_eventIsPlaying), Real(1))) {
        frame.SetLine(5);
        Slot(self, VAR_checkCounter) = Real(0);
        frame.SetLine(6);
        Slot(self, VAR_eventIsPlaying) = Real(0);
        frame.SetLine(7);
        // Looks for the solid that the start block put at the player's position. If no solid
        // covers that point the result is noone.
        const double under =
            CallReal(self, other, FN_instance_position, {PlayerGet(BV_x), PlayerGet(BV_y), obj::object_solid});
        DestroyTarget(self, other, under);
    }
    frame.SetLine(8);
    if (Meeting(self, other, x, y, obj::object_check) && Equal(Slot(self, VAR_checkCount), Real(1)) &&
        Equal(Slot(self, VAR_eventIsPlaying), Real(0))) {
        frame.SetLine(9);
        Slot(self, VAR_checkCounter) = Real(0);
        frame.SetLine(10);
        Slot(self, VAR_eventIsPlaying) = Real(1);
        frame.SetLine(11);
        // Placed exactly on the player, which is what lets the ending find it again by the
        // player's coordinates.
        CreateOnLayer(self, other, PlayerGet(BV_x), PlayerGet(BV_y), "Instances", obj::object_solid);
    }
}

// object_check.sprite_index = noone: the probe is off at once.
void zsl_Object_fountainTrigger_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_fountainTrigger_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    // Collision events come after Step, so Step_0 has had its chance to see the probe before it is
    // switched off here.
    SetBuiltinOn(obj::object_check, BV_sprite_index, Real(kNoone));
}

// path_start(11, 2, path_action_reverse, true);
void zsl_Object_fountainObject_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_fountainObject_Create_0");
    frame.SetLine(1);
    // Speed 2, and action 3 turns the object back at the path's end, so it travels to and fro. The
    // final true makes the path's points absolute room positions instead of offsets from the
    // object.
    PathStart(self, other, kFountainPath, 2, 3, true);
}
void zsl_Object_fountainObject_Step_0(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Object_fountainObject_Step_0");
}
void zsl_Object_fountainBackgroundObject_Step_0(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Object_fountainBackgroundObject_Step_0");
}

// The door's transition variables, the sound's two flags, the picture the placed hole's own
// creation code gives, and the door's mask.
void zsl_Object_underGroundHole_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundHole_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_transition_frame) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_transition_sprite) = Real(-1);
    frame.SetLine(3);
    // A starting value only: the first examination replaces it with a length taken from the
    // picture itself.
    Slot(self, VAR_transition_length) = Real(67);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(0);
    frame.SetLine(5);
    Slot(self, VAR_canPlaySound) = Real(1);
    frame.SetLine(6);
    Slot(self, VAR_playsound) = Real(0);
    frame.SetLine(7);
    // Instance creation code runs after the Create event, so the picture it assigns replaces this
    // empty value. Reading the picture here would be too early.
    Slot(self, VAR_picture) = ScriptValue();
    frame.SetLine(8);
    Set(self, BV_sprite_index, kDoorMask);
}

// Examined: the hole's picture starts over the screen; the player stays free to walk.
void zsl_Object_underGroundHole_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundHole_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    // Contact while the picture is already running does not restart it or change its length.
    if (Equal(Slot(self, VAR_transition_play), Real(0))) {
        frame.SetLine(2);
        Slot(self, VAR_transition_sprite) = Slot(self, VAR_picture);
        frame.SetLine(3);
        Local frames;
        Call(self, other, FN_sprite_get_number, &frames, {&Slot(self, VAR_transition_sprite)});
        // The length is the last sub-image's index, not the count. A picture of 20 sub-images
        // gives 19, and at 0.25 a step it ends after 76 steps. One with a single sub-image gives 0
        // and ends in the next Step.
        Slot(self, VAR_transition_length) = Real(Num(frames) - 1);
        frame.SetLine(4);
        Slot(self, VAR_transition_play) = Real(1);
    }
    frame.SetLine(5);
    // Tested again rather than joined to the block above, so it applies both to a picture that has
    // just started and to contact while one is running.
    if (Equal(Slot(self, VAR_transition_play), Real(1))) {
        Global(VAR_doTransitionPlay) = Real(1);
        frame.SetLine(6);
        if (Equal(Slot(self, VAR_canPlaySound), Real(1))) Slot(self, VAR_playsound) = Real(1);
    }
}

void zsl_Object_underGroundHole_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundHole_Step_0");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_transition_play), Real(1)) &&
        Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        // A quarter per step holds each sub-image for four steps.
        Slot(self, VAR_transition_frame) = Real(SlotReal(self, VAR_transition_frame) + 0.25);
    }
    frame.SetLine(2);
    // Comes after the advance, so the step that reaches the length also ends the picture and
    // rewinds the frame, leaving the hole ready for another examination.
    if (!Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        Slot(self, VAR_transition_play) = Real(0);
        frame.SetLine(3);
        Slot(self, VAR_transition_frame) = Real(0);
    }
    frame.SetLine(4);
    // Has to come before the silence test below. A request made by the collision is still waiting
    // here while the sound is silent, and the reset would erase it before it was played.
    if (Equal(Slot(self, VAR_canPlaySound), Real(1)) && Equal(Slot(self, VAR_playsound), Real(1))) {
        frame.SetLine(5);
        PlaySound(self, other, kHoleSound, false);
        frame.SetLine(6);
        Slot(self, VAR_canPlaySound) = Real(0);
    }
    frame.SetLine(7);
    // Once the sound has ended both flags return to their starting values, so the hole can sound
    // again but needs a new contact to do so.
    if (!Playing(self, other, kHoleSound)) {
        Slot(self, VAR_canPlaySound) = Real(1);
        frame.SetLine(8);
        Slot(self, VAR_playsound) = Real(0);
    }
}

void zsl_Object_underGroundHole_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundHole_Draw_64");
    frame.SetLine(1);
    // transition_sprite is still -1 before the first examination. The collision assigns it before
    // raising transition_play, so this return also keeps the -1 from being drawn.
    if (!Equal(Slot(self, VAR_transition_play), Real(1))) return;
    frame.SetLine(2);
    Local zero = Real(0), width, height;
    // Unlike the clock pictures, the size here is that of view 0's port on the screen, not the
    // camera's view. The fractional frame is cut down when drawn, so 2.75 shows sub-image 2.
    Call(self, other, FN_view_get_wport, &width, {&zero});
    Call(self, other, FN_view_get_hport, &height, {&zero});
    DrawStretched(self, other, Slot(self, VAR_transition_sprite), Slot(self, VAR_transition_frame), width, height);
}

void zsl_Object_underGroundHole_Other_7(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Object_underGroundHole_Other_7");
}

// --- Single-purpose triggers -------------------------------------------------------------------

namespace {

// Five tears at random places across the room, the probe off, the examine sound, then the room.
void TearTriggerExamined(CInstance* self, CInstance* other, DebugFrameGuard& frame, double room) {
    // The caller's frame is passed in so that these line numbers are recorded under the event that
    // was triggered, not under this helper.
    frame.SetLine(1);
    for (int i = 0; i < 5; ++i) {
        // One particle per call, because each needs its own random x; all start at the same
        // height. The particle system and type are globals that must have been created beforehand.
        Local x = Real(Math_RandomRange(0, Get(self, BV_room_width))), y = Real(575), one = Real(1), ignored;
        Call(self, other, FN_part_particles_create, &ignored,
             {&Global(VAR_tearSystem), &x, &y, &Global(VAR_tearParticle), &one});
    }
    frame.SetLine(2);
    // The probe's mask is replaced here, where the fountain replaces its sprite.
    SetBuiltinOn(obj::object_check, BV_mask_index, Real(kNoone));
    frame.SetLine(3);
    if (!Playing(self, other, kTearSound)) PlaySound(self, other, kTearSound, false);
    frame.SetLine(4);
    Local target = Real(room), ignored;
    // room_goto does not switch rooms in the middle of an event; the change waits until the
    // running event is over.
    Call(self, other, FN_room_goto, &ignored, {&target});
}

}  // namespace

void zsl_Object_trigger_tear_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_tear_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    // The room number is the only thing that differs from the tearNormal trigger.
    TearTriggerExamined(self, other, frame, 19);
}

void zsl_Object_trigger_tearNormal_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_tearNormal_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    TearTriggerExamined(self, other, frame, 29);
}

void zsl_Object_moonDropTrigger_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_moonDropTrigger_Create_0");
    frame.SetLine(1);
    // Saved before anything moves the trigger, because the collision shifts x and alarm 0 needs
    // the placed position to return to.
    Slot(self, VAR_originalX) = GetBuiltin(self, BV_x);
}

// with (velmari) path_start(12, 3, 0, false); audio_play_sound(60, 100, false); x -= 1000;
// alarm_set(0, 25);
void zsl_Object_moonDropTrigger_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_moonDropTrigger_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");
    frame.SetLine(1);
    // The path has to start on the player, not on the trigger, so keep the capture by reference:
    // self inside the block must be the instance being visited. Action 0 stops at the path's end,
    // and the final false runs the path relative to where the player stands.
    WithIterator_Run(self, other, obj::velmari, [&] { PathStart(self, other, kMoonDropPath, 3, 0, false); });
    frame.SetLine(2);
    PlaySound(self, other, kMoonDrop, false);
    frame.SetLine(3);
    // Moves the trigger away from the player so that the contact does not fire again in the next
    // step. A trigger at 640 waits at -360 until the alarm.
    Set(self, BV_x, Get(self, BV_x) - 1000);
    frame.SetLine(4);
    AlarmSet(self, other, 0, 25);
}

void zsl_Object_moonDropTrigger_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_moonDropTrigger_Alarm_0");
    frame.SetLine(1);
    // Restores the saved value rather than adding 1000, so the trigger returns to its exact place
    // even if the shift happened more than once.
    SetBuiltin(self, BV_x, Slot(self, VAR_originalX));
}

// velmari.x = x; velmari.y = y;
void zsl_Object_hallway2antibug_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_hallway2antibug_Step_0");
    frame.SetLine(1);
    // Repeated every step until Step_2 finds the player still in place, so a move made by another
    // event after this one is overruled in the next step.
    SetBuiltinOn(obj::velmari, BV_x, GetBuiltin(self, BV_x));
    frame.SetLine(2);
    SetBuiltinOn(obj::velmari, BV_y, GetBuiltin(self, BV_y));
}

// if (velmari.x == x && velmari.y == y) instance_destroy();
void zsl_Object_hallway2antibug_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_hallway2antibug_Step_2");
    frame.SetLine(1);
    // Exact comparison works because Step_0 copied these same values. A match at the end of the
    // step means nothing moved the player since, and the pin removes itself.
    if (Equal(GetBuiltinOf(obj::velmari, BV_x), GetBuiltin(self, BV_x)) &&
        Equal(GetBuiltinOf(obj::velmari, BV_y), GetBuiltin(self, BV_y))) {
        DestroySelf(self, other);
    }
}

void zsl_Object_restaurantWatch_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantWatch_Create_0");
    frame.SetLine(1);
    CallScript(self, other, kNormalVelmari, {});
}

// While an ability is selected the inventory screen is closed and view 1 hidden, every step.
void zsl_Object_restaurantWatch_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantWatch_Step_0");
    frame.SetLine(1);
    // With no ability selected nothing is touched, so the inventory can be opened normally.
    if (!Truth(Global(VAR_action))) return;
    int32_t line = 2;
    for (obj::Object screen : {obj::objInventoryGUI, obj::objInventoryButton, obj::objInventoryClickable,
                               obj::objInvBlack, obj::objItemPortrait}) {
        frame.SetLine(line++);
        DestroyTarget(self, other, screen);
    }
    frame.SetLine(line++);
    SetViewVisible(self, 1, false);
    frame.SetLine(line);
    SetViewVisible(self, 0, true);
}

void zsl_Object_booleanTest_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_booleanTest_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_counter) = Real(0);
}

// Shown in every other frame.
void zsl_Object_booleanTest_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_booleanTest_Step_0");
    frame.SetLine(1);
    // The counter only alternates between 0 and 1: the first step shows the object and sets 1, the
    // second hides it and sets 0.
    if (Equal(Slot(self, VAR_counter), Real(0))) {
        frame.SetLine(2);
        Set(self, BV_visible, 1);
        frame.SetLine(3);
        Slot(self, VAR_counter) = Real(1);
    } else {
        frame.SetLine(4);
        Slot(self, VAR_counter) = Real(0);
        frame.SetLine(5);
        Set(self, BV_visible, 0);
    }
}

// --- The random corridor -----------------------------------------------------------------------

// Fills the room with blocks on a 16-pixel grid, then walks 100 random steps from the generator's
// own position, removing the block under it before each step and keeping inside the border.
void zsl_Object_randomGen_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_randomGen_Create_0");
    frame.SetLine(1);
    // Whole cells along one side, with fractions dropped: a room 1000 wide gives 62 columns, the
    // last at x 976, and the remaining 8 pixels get no block. The inner truncation makes the size
    // whole before dividing.
    auto cells = [&](firstgame::BuiltinVariable side) { return std::trunc(std::trunc(Get(self, side)) / 16); };
    for (double i = 0; i < cells(BV_room_width); ++i) {
        for (double j = 0; j < cells(BV_room_height); ++j) {
            frame.SetLine(2);
            // The fill must be complete before the walk starts, since the corridor is made purely
            // by removing these blocks.
            CreateOnLayer(self, other, i * 16, j * 16, "Instances", obj::object_solid);
        }
    }
    frame.SetLine(3);
    // Angle 0 points right, so the walk heads right until the script first asks for a new
    // direction.
    double dir = 0;
    for (int step = 0; step < 100; ++step) {
        frame.SetLine(4);
        Local chance = Real(75), chosen;
        ScriptValue* args[] = {&chance};
        Script_CallByIndex(self, other, &chosen, 1, kGenerationChance, args);
        // When the script's answer is false the last direction is kept, which gives straight
        // stretches. The choice covers right, up, left and down, and may pick the current
        // direction again.
        if (Truth(chosen)) dir = ChooseReal({0, 1, 2, 3}) * 90;
        frame.SetLine(5);
        // Removes at most one block, found with the generator's own mask, and nothing where the
        // walk has already cleared the way. It runs before the move, so the starting cell is
        // opened as well.
        DestroyTarget(self, other,
                      CallReal(self, other, FN_instance_place, {Get(self, BV_x), Get(self, BV_y), obj::object_solid}));
        frame.SetLine(6);
        // The 16-pixel stride equals the grid, so the walk goes from cell to cell. An angle of 90
        // leaves x alone and takes 16 from y.
        Set(self, BV_x, Get(self, BV_x) + CallReal(self, other, FN_lengthdir_x, {16, dir}));
        Set(self, BV_y, Get(self, BV_y) + CallReal(self, other, FN_lengthdir_y, {16, dir}));
        frame.SetLine(7);
        // Keeps the outermost cells out of reach. In a room 640 wide x stays within 16 to 608: a
        // step right from 608 gives 624 and is pulled back, so that step stays in place. With
        // sides that are multiples of 16 the limits lie on the grid.
        Set(self, BV_x, CallReal(self, other, FN_clamp, {Get(self, BV_x), 16, Get(self, BV_room_width) - 32}));
        Set(self, BV_y, CallReal(self, other, FN_clamp, {Get(self, BV_y), 16, Get(self, BV_room_height) - 32}));
    }
}
