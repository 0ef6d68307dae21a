// Small objects that stand in for the player or copy it: a reflection below it, the head-shake and
// sit scenes that play in its place when the examine probe meets their triggers, and the sit
// prompt. While a scene plays the player is hidden and held still.
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

constexpr double kSitDown = 5, kStandUp = 6, kSeatedFrame = 2, kHeadShakeSound = 0, kSitSound = 2;
constexpr double kSoundEvery = 20;

void PlaySound(CInstance* self, CInstance* other, double sound) {
    Local id = Real(sound), priority = Real(100), loop = Real(0), voice;
    Call(self, other, FN_audio_play_sound, &voice, {&id, &priority, &loop});
}

void FollowPlayer(CInstance* self) {
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::velmari, BV_y));
}

// visible = false; doAnimationPlay = 0; soundCount = 0; soundCounter = 0;
void SceneCreate(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    SetBuiltin(self, BV_visible, Real(0));
    frame.SetLine(2);
    Slot(self, VAR_doAnimationPlay) = Real(0);
    frame.SetLine(3);
    Slot(self, VAR_soundCount) = Real(0);
    frame.SetLine(4);
    Slot(self, VAR_soundCounter) = Real(0);
}

// While the scene plays, the player is frozen facing down.
void HoldPlayer() {
    Global(VAR_still) = Real(1);
    Global(VAR_spriteStill) = Real(1);
    SetBuiltinOn(obj::velmari, BV_sprite_index, Global(VAR_Down));
}

// with (object_check) if (place_meeting(x, y, trigger)) { ...start(self) }
template <typename Start>
void WhenProbeMeets(CInstance*& self, CInstance*& other, obj::Object trigger, Start start) {
    WithIterator_Run(self, other, obj::object_check, [&] {
        Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), target = Real(trigger), meeting;
        Call(self, other, FN_place_meeting, &meeting, {&x, &y, &target});
        if (Truth(meeting)) start();
    });
}

// with (velmari) if (scene.visible == 1) visible = 0;
void HidePlayerWhileShown(CInstance*& self, CInstance*& other, obj::Object scene) {
    WithIterator_Run(self, other, obj::velmari, [&] {
        Local shown = GetBuiltinOf(scene, BV_visible);
        if (Equal(shown, Real(1))) SetBuiltin(self, BV_visible, Real(0));
    });
}

void ReleasePlayer() {
    Global(VAR_still) = Real(0);
    Global(VAR_spriteStill) = Real(0);
}

}  // namespace

// image_speed = velmari.image_speed;
void zsl_Object_velmari_reflection_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_reflection_Create_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_speed, GetBuiltinOf(obj::velmari, BV_image_speed));
}

void zsl_Object_velmari_reflection_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_velmari_reflection_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_index, GetBuiltinOf(obj::velmari, BV_image_index));
    frame.SetLine(2);
    SetBuiltin(self, BV_sprite_index, GetBuiltinOf(obj::velmari, BV_sprite_index));
    frame.SetLine(3);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    frame.SetLine(4);
    SetBuiltin(self, BV_y, Real(ScriptValue_ToReal(GetBuiltinOf(obj::velmari, BV_y)) + 25));
}

void zsl_Object_obj_headShake_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_headShake_Create_0");
    SceneCreate(self, frame);
}

void zsl_Object_obj_headShake_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_headShake_Step_0");
    frame.SetLine(1);
    FollowPlayer(self);
    frame.SetLine(2);
    if (Equal(Slot(self, VAR_doAnimationPlay), Real(0))) {
        SetBuiltin(self, BV_image_index, Real(0));
        Slot(self, VAR_soundCount) = Real(0);
        Slot(self, VAR_soundCounter) = Real(0);
    }
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_doAnimationPlay), Real(1))) {
        HoldPlayer();
        Slot(self, VAR_soundCount) = Real(1);
    }
    // The head-shake sound repeats every 20 steps while the scene plays.
    frame.SetLine(4);
    if (Equal(Slot(self, VAR_soundCount), Real(1))) {
        Slot(self, VAR_soundCounter) += 1;
        if (!Less(Slot(self, VAR_soundCounter), Real(kSoundEvery))) {
            Slot(self, VAR_soundCounter) = Real(0);
            PlaySound(self, other, kHeadShakeSound);
        }
    }
    frame.SetLine(5);
    WhenProbeMeets(self, other, obj::trigger_headShake, [] {
        SetBuiltinOn(obj::obj_headShake, BV_visible, Real(1));
        SetSlotOn(obj::obj_headShake, VAR_doAnimationPlay, Real(1));
    });
    frame.SetLine(6);
    HidePlayerWhileShown(self, other, obj::obj_headShake);
}

// The shake is over: the player comes back and walks path 2 from where it stands.
void zsl_Object_obj_headShake_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_headShake_Other_7");
    frame.SetLine(1);
    SetBuiltin(self, BV_visible, Real(0));
    frame.SetLine(2);
    Slot(self, VAR_doAnimationPlay) = Real(0);
    frame.SetLine(3);
    ReleasePlayer();
    frame.SetLine(5);
    WithIterator_Run(self, other, obj::velmari, [&] {
        frame.SetLine(6);
        SetBuiltin(self, BV_visible, Real(1));
        frame.SetLine(7);
        Local path = Real(2), speed = Real(1), end = Real(0), absolute = Real(0), ignored;
        Call(self, other, FN_path_start, &ignored, {&path, &speed, &end, &absolute});
    });
}

void zsl_Object_obj_sit_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_sit_Create_0");
    SceneCreate(self, frame);
    frame.SetLine(5);
    SetBuiltin(self, BV_sprite_index, Real(kSitDown));
}

void zsl_Object_obj_sit_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_sit_Step_0");
    frame.SetLine(1);
    FollowPlayer(self);
    frame.SetLine(2);
    if (Equal(Slot(self, VAR_doAnimationPlay), Real(0))) {
        SetBuiltin(self, BV_image_index, Real(0));
        Slot(self, VAR_soundCount) = Real(0);
        Slot(self, VAR_soundCounter) = Real(0);
        Slot(self, VAR_animationStop) = Real(0);
    }
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_doAnimationPlay), Real(1))) {
        HoldPlayer();
        Slot(self, VAR_soundCount) = Real(1);
        if (Equal(GetBuiltin(self, BV_image_index), Real(kSeatedFrame))) Slot(self, VAR_animationStop) = Real(1);
    }
    // Seated: the frame is held until Enter.
    frame.SetLine(4);
    if (Equal(Slot(self, VAR_animationStop), Real(1)) && Equal(GetBuiltin(self, BV_sprite_index), Real(kSitDown)))
        SetBuiltin(self, BV_image_index, Real(kSeatedFrame));
    // From the first sitting on, the probe meets things only through its examine pulses.
    frame.SetLine(5);
    WhenProbeMeets(self, other, obj::trigger_chair, [&] {
        SetBuiltinOn(obj::obj_sit, BV_visible, Real(1));
        SetSlotOn(obj::obj_sit, VAR_doAnimationPlay, Real(1));
        SetBuiltinOn(obj::object_check, BV_mask_index, Real(-4));
        PlaySound(self, other, kSitSound);
    });
    frame.SetLine(6);
    HidePlayerWhileShown(self, other, obj::obj_sit);
}

// Only the end of the stand-up animation ends the scene.
void zsl_Object_obj_sit_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_sit_Other_7");
    frame.SetLine(1);
    if (!Equal(GetBuiltin(self, BV_sprite_index), Real(kStandUp))) return;
    frame.SetLine(2);
    SetBuiltin(self, BV_visible, Real(0));
    SetBuiltin(self, BV_image_index, Real(0));
    SetBuiltin(self, BV_sprite_index, Real(kSitDown));
    Slot(self, VAR_doAnimationPlay) = Real(0);
    Slot(self, VAR_animationStop) = Real(0);
    frame.SetLine(3);
    ReleasePlayer();
    frame.SetLine(4);
    SetBuiltinOn(obj::velmari, BV_visible, Real(1));
}

// Enter on the seated frame stands the player up. The step holds the seated frame, but the
// animation moves it on again before the keys are read in the next frame, so the frame alone is 2
// only in the one frame the sitting-down reaches it: while the seat is held, Enter counts as well,
// or the player could never stand up again.
void zsl_Object_obj_sit_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_sit_KeyPress_13");
    frame.SetLine(1);
    if (!Equal(GetBuiltin(self, BV_sprite_index), Real(kSitDown))) return;
    const bool seated = Equal(Slot(self, VAR_animationStop), Real(1));
    frame.SetLine(2);
    Slot(self, VAR_animationStop) = Real(0);
    frame.SetLine(3);
    if (!seated && !Equal(GetBuiltin(self, BV_image_index), Real(kSeatedFrame))) return;
    frame.SetLine(4);
    SetBuiltin(self, BV_sprite_index, Real(kStandUp));
    frame.SetLine(5);
    SetBuiltin(self, BV_image_index, Real(0));
}

void zsl_Object_obj_sit_KeyPress_18(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_sit_KeyPress_18");
    frame.SetLine(1);
    SetBuiltin(self, BV_sprite_index, Real(0));
    frame.SetLine(2);
    SetBuiltin(self, BV_image_index, Real(0));
}

void zsl_Object_objSitText_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objSitText_Step_0");
    frame.SetLine(1);
    FollowPlayer(self);
}

// Enter flips the prompt between its two frames; any other frame stays.
void zsl_Object_objSitText_KeyPress_13(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objSitText_KeyPress_13");
    frame.SetLine(1);
    Local shown = GetBuiltin(self, BV_image_index);
    if (Truth(shown)) {
        frame.SetLine(2);
        if (Equal(shown, Real(1))) SetBuiltin(self, BV_image_index, Real(0));
        return;
    }
    frame.SetLine(3);
    SetBuiltin(self, BV_image_index, Real(1));
}
