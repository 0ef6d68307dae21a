// Scenery the player walks through: the apartment's platforms and stairs that flip between a look
// behind the player and one in front of it, the trigger that reshapes the walls, the apartment door
// that leaves without a fade; puddles that splash and grass that rustles with the footsteps; and the
// tall grass that hides the player's lower body.
#include <cmath>

#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kPlatformBehind = 282, kPlatformFront = 283, kStairBehind = 281, kStairFront = 280;
constexpr double kFootstep = 50, kRustleStep = 51, kLiteralDoorSound = 1, kGrassRustle = 98, kGrassEntry = 59;
constexpr int32_t kNormalVelmari = 5;

bool OverlapsPlayer(CInstance* self, CInstance* other) {
    return Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::velmari);
}

// A piece drawn behind the player in its one look and in front of it in every other.
void PieceDepth(CInstance* self, double behindSprite) {
    const bool behind = Equal(GetBuiltin(self, BV_sprite_index), Real(behindSprite));
    Set(self, BV_depth, PlayerGet(BV_depth) + (behind ? 1 : -1));
}

// Flips every piece between its two looks once per entry into the zone, reading the first piece.
void FlipTrigger(CInstance* self, CInstance* other, DebugFrameGuard& frame, int32_t piece, double first,
                 double second) {
    frame.SetLine(1);
    if (OverlapsPlayer(self, other)) {
        frame.SetLine(2);
        if (!Truth(Slot(self, VAR_locked))) {
            frame.SetLine(3);
            const bool atFirst = Equal(GetBuiltinOf(piece, BV_sprite_index), Real(first));
            SetBuiltinOn(piece, BV_sprite_index, Real(atFirst ? second : first));
        }
        frame.SetLine(4);
        Slot(self, VAR_locked) = Real(1);
    } else {
        frame.SetLine(5);
        Slot(self, VAR_locked) = Real(0);
    }
}

void Unlocked(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_locked) = Real(0);
}

// if (place_meeting(x, y, velmari) && audio_is_playing(50) && !audio_is_playing(1))
//     audio_play_sound(choose(79, 80, 81, 82, 83, 84, 85), 100, false);
void PuddleStep(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    if (OverlapsPlayer(self, other) && SoundPlaying(self, other, kFootstep) &&
        !SoundPlaying(self, other, kLiteralDoorSound)) {
        frame.SetLine(2);
        PlaySound(self, other, ChooseReal({79, 80, 81, 82, 83, 84, 85}), false);
    }
}

}  // namespace

// --- The apartment ---------------------------------------------------------------------------

void zsl_Object_apartPlatform_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartPlatform_Create_0");
    frame.SetLine(1);
    Set(self, BV_depth, PlayerGet(BV_depth) - 1);
}
void zsl_Object_apartPlatform_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartPlatform_Step_0");
    frame.SetLine(1);
    PieceDepth(self, kPlatformBehind);
}
void zsl_Object_apartStair_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartStair_Create_0");
    frame.SetLine(1);
    Set(self, BV_depth, PlayerGet(BV_depth) - 1);
}
void zsl_Object_apartStair_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartStair_Step_0");
    frame.SetLine(1);
    PieceDepth(self, kStairBehind);
}

void zsl_Object_trigger_aPlatform_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_aPlatform_Create_0");
    Unlocked(self, frame);
}
void zsl_Object_trigger_aPlatform_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_aPlatform_Step_0");
    FlipTrigger(self, other, frame, obj::apartPlatform, kPlatformFront, kPlatformBehind);
}
void zsl_Object_trigger_aStair_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_aStair_Create_0");
    Unlocked(self, frame);
}
void zsl_Object_trigger_aStair_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_aStair_Step_0");
    FlipTrigger(self, other, frame, obj::apartStair, kStairFront, kStairBehind);
}

void zsl_Object_trigger_aSolids_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_aSolids_Create_0");
    Unlocked(self, frame);
}

// Each entry toggles the nearest wall between a height scale of 5.0625 and 6 and shuttles the solid
// standing at y 721 between x 0 and x 128 with it.
void zsl_Object_trigger_aSolids_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_aSolids_Step_0");
    frame.SetLine(1);
    const int32_t nearest = static_cast<int32_t>(
        CallReal(self, other, FN_instance_nearest, {Get(self, BV_x) + 1, Get(self, BV_y), obj::object_solid}));
    frame.SetLine(2);
    const int32_t atLeft =
        static_cast<int32_t>(CallReal(self, other, FN_instance_position, {0, 721, obj::object_solid}));
    frame.SetLine(3);
    const int32_t atRight =
        static_cast<int32_t>(CallReal(self, other, FN_instance_position, {128, 721, obj::object_solid}));
    frame.SetLine(4);
    if (OverlapsPlayer(self, other)) {
        frame.SetLine(5);
        if (!Truth(Slot(self, VAR_locked))) {
            frame.SetLine(6);
            if (Equal(GetBuiltinOf(nearest, BV_image_yscale), Real(5.0625))) {
                SetBuiltinOn(nearest, BV_image_yscale, Real(6));
                frame.SetLine(7);
                SetBuiltinOn(atLeft, BV_x, Real(128));
            } else {
                frame.SetLine(8);
                SetBuiltinOn(nearest, BV_image_yscale, Real(5.0625));
                frame.SetLine(9);
                SetBuiltinOn(atRight, BV_x, Real(0));
            }
        }
        frame.SetLine(10);
        Slot(self, VAR_locked) = Real(1);
    } else {
        frame.SetLine(11);
        Slot(self, VAR_locked) = Real(0);
    }
}

void zsl_Object_apartDoor_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartDoor_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_targetroom) = Text("");
    frame.SetLine(2);
    Slot(self, VAR_targetX) = Text("");
    frame.SetLine(3);
    Slot(self, VAR_targetY) = Text("");
}

// global.lastX = x; global.lastY = y; room_goto(targetroom); velmari.x = targetX; velmari.y = targetY;
void zsl_Object_apartDoor_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_apartDoor_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");
    frame.SetLine(1);
    Global(VAR_lastX) = GetBuiltin(self, BV_x);
    frame.SetLine(2);
    Global(VAR_lastY) = GetBuiltin(self, BV_y);
    frame.SetLine(3);
    Local ignored;
    Call(self, other, FN_room_goto, &ignored, {&Slot(self, VAR_targetroom)});
    frame.SetLine(4);
    SetBuiltinOn(obj::velmari, BV_x, Slot(self, VAR_targetX));
    frame.SetLine(5);
    SetBuiltinOn(obj::velmari, BV_y, Slot(self, VAR_targetY));
}

// --- Puddles and the grass rustle --------------------------------------------------------------

#define PUDDLE(object)                                                     \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");            \
        PuddleStep(self, other, frame);                                    \
    }
PUDDLE(cubePuddle)
PUDDLE(posterPuddle)
PUDDLE(posterPuddle1)
PUDDLE(posterPuddle2)
PUDDLE(betonPuddle1)
PUDDLE(betonPuddle2)
#undef PUDDLE

// if (audio_is_playing(51) && !audio_is_playing(98)) audio_play_sound(98, 100, false);
void zsl_Object_grassWalk_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassWalk_Step_0");
    frame.SetLine(1);
    if (SoundPlaying(self, other, kRustleStep) && !SoundPlaying(self, other, kGrassRustle)) {
        PlaySound(self, other, kGrassRustle, false);
    }
}

// --- Tall grass --------------------------------------------------------------------------------

void zsl_Object_grassController_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassController_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_doDraw) = Real(0);
}

// The player's upper body: the 20 x 19 top-left part of its frame, placed so that the frame's corner
// stands where the player's own drawing would put it.
void zsl_Object_grassController_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassController_Draw_0");
    frame.SetLine(1);
    if (!Equal(Slot(self, VAR_doDraw), Real(1))) return;
    frame.SetLine(2);
    Local sprite = GetBuiltinOf(obj::velmari, BV_sprite_index);
    Local image = Real(std::trunc(PlayerGet(BV_image_index)));
    Local left = Real(0), top = Real(0), width = Real(20), height = Real(19);
    Local x = Real(PlayerGet(BV_x) - 10), y = Real(PlayerGet(BV_y) - 8), ignored;
    Call(self, other, FN_draw_sprite_part, &ignored, {&sprite, &image, &left, &top, &width, &height, &x, &y});
}

// The player never leaves a room hidden.
void zsl_Object_grassController_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassController_Other_5");
    frame.SetLine(1);
    SetBuiltinOn(obj::velmari, BV_visible, Real(1));
}

void zsl_Object_grassControllerCollision_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassControllerCollision_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    SetBuiltinOn(obj::grassShade, BV_visible, Real(0));
}

// Inside: the player hidden, the shade shown, the controller drawing, the normal form kept, and the
// rustle once per entry.
void zsl_Object_grassControllerCollision_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassControllerCollision_Step_0");
    frame.SetLine(1);
    if (!OverlapsPlayer(self, other)) return;
    frame.SetLine(2);
    SetBuiltinOn(obj::velmari, BV_visible, Real(0));
    frame.SetLine(3);
    SetBuiltinOn(obj::grassShade, BV_visible, Real(1));
    frame.SetLine(4);
    SetSlotOn(obj::grassController, VAR_doDraw, Real(1));
    frame.SetLine(5);
    CallScript(self, other, kNormalVelmari, {});
    frame.SetLine(6);
    if (Equal(Slot(self, VAR_collisionDone), Real(0)) && !SoundPlaying(self, other, kGrassEntry)) {
        frame.SetLine(7);
        PlaySound(self, other, kGrassEntry, false);
        frame.SetLine(8);
        Slot(self, VAR_collisionDone) = Real(1);
    }
}

// Out again: everything the entry zone did is undone.
void zsl_Object_grassControllerOther_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassControllerOther_Step_0");
    frame.SetLine(1);
    if (!OverlapsPlayer(self, other)) return;
    frame.SetLine(2);
    SetBuiltinOn(obj::velmari, BV_visible, Real(1));
    frame.SetLine(3);
    SetBuiltinOn(obj::grassShade, BV_visible, Real(0));
    frame.SetLine(4);
    SetSlotOn(obj::grassController, VAR_doDraw, Real(0));
    frame.SetLine(5);
    SetSlotOn(obj::grassControllerCollision, VAR_collisionDone, Real(0));
}

// x = velmari.x; y = velmari.y + 4;
void zsl_Object_grassShade_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_grassShade_Step_0");
    frame.SetLine(1);
    Set(self, BV_x, PlayerGet(BV_x));
    frame.SetLine(2);
    Set(self, BV_y, PlayerGet(BV_y) + 4);
}
