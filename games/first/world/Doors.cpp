// The doors: the player touches (or examines) one, is frozen while the door's departure animation
// plays over the screen a sub-image at a time, and at its last sub-image the game goes to the
// door's target room and puts the player at the target position. Each placed door is given its
// target by its instance creation code. The escalator doors carry the player along a path instead.
#include "Files/Object/Function_Instance.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

// The door sprite is set in each Create event. Unless an instance has its own mask, GameMaker
// takes its collision shape from sprite_index, so this also decides where a touch registers.
constexpr double kDoorMask = 41, kDepartureSprite = 44, kNexusSprite = 46;
// These values do two jobs: DoorStep passes them to audio_play_sound, and DoorTouched compares
// against them to choose how the sound is requested. Another sound number needs its own branch in
// DoorTouched, or playsound is never raised for it.
constexpr double kLiteralSound = 1, kNexusSound = 4;

// How a member of the family differs from the plain door.
struct DoorKind {
    double sprite;         // the departure animation
    // Added to transition_frame, which keeps the fraction between steps. At 0.25 a sub-image lasts
    // four steps, at 1 a single step.
    double advance;        // sub-images a step
    // Only the write to global.still depends on this; global.doTransitionPlay is raised for every
    // kind.
    bool freezes;          // holds the player while the animation plays
    bool recordsPosition;  // writes the door's position into global.lastX, lastY
    // When this is false, targetX and targetY are never read, so the Create event may leave them
    // unset.
    bool movesPlayer;      // puts the player at targetX, targetY
    // Any negative value makes DoorStep return before it reads canPlaySound and playsound, two
    // slots that the plain Create does not set up.
    double sound;          // -1: none
    bool cameraSized;      // the animation covers camera 0's view rather than view 0's port
};

constexpr DoorKind kPlain{kDepartureSprite, 0.25, true, true, true, -1, false};
constexpr DoorKind kLiteral{kDepartureSprite, 0.25, true, true, true, kLiteralSound, false};
// Advances four times as fast as the other kinds: with a last sub-image of 20 it would take 20
// steps, where 0.25 would take 80.
constexpr DoorKind kNexus{kNexusSprite, 1, true, true, true, kNexusSound, false};
// Must be paired with DoorCreate's withTarget = false: that Create sets no targetX or targetY, and
// movesPlayer = false keeps DoorStep from reading them.
constexpr DoorKind kElevator{kDepartureSprite, 0.25, false, true, false, -1, false};
constexpr DoorKind kInkHallway{kDepartureSprite, 0.25, true, false, true, -1, true};

// targetroom = ""; targetX = ""; targetY = ""; transition_frame = 0; transition_sprite = -1;
// transition_length = <length>; transition_play = 0; sprite_index = 41;
void DoorCreate(CInstance* self, DebugFrameGuard& frame, double length, bool withTarget = true) {
    frame.SetLine(1);
    // GameMaker runs Create before an instance's creation code, so this only holds the slot until
    // the placed door's own target overwrites it. Setting it any later would wipe that target.
    Slot(self, VAR_targetroom) = Text("");
    if (withTarget) {
        frame.SetLine(2);
        Slot(self, VAR_targetX) = Text("");
        frame.SetLine(3);
        Slot(self, VAR_targetY) = Text("");
    }
    frame.SetLine(4);
    // The frame must start below transition_length. DoorStep's arrival test looks only at these
    // two values and not at transition_play.
    Slot(self, VAR_transition_frame) = Real(0);
    frame.SetLine(5);
    Slot(self, VAR_transition_sprite) = Real(-1);
    frame.SetLine(6);
    // Must be above zero. With 0 an untouched door would already satisfy frame >= length and leave
    // for its target room on its first step. DoorTouched replaces the value with one taken from
    // the sprite.
    Slot(self, VAR_transition_length) = Real(length);
    frame.SetLine(7);
    Slot(self, VAR_transition_play) = Real(0);
    frame.SetLine(8);
    SetBuiltin(self, BV_sprite_index, Real(kDoorMask));
}

// if (transition_play == 0) { transition_sprite = S; transition_length = sprite_get_number(S) - 1;
//     transition_play = 1; }
// if (transition_play == 1) { global.still = 1; global.doTransitionPlay = 1; [playsound] }
void DoorTouched(CInstance* self, CInstance* other, DebugFrameGuard& frame, const DoorKind& kind) {
    frame.SetLine(1);
    // The collision event fires again on each step the contact lasts. This test lets only the
    // first touch set up the animation, so staying in the doorway does not restart it.
    if (Equal(Slot(self, VAR_transition_play), Real(0))) {
        frame.SetLine(2);
        Slot(self, VAR_transition_sprite) = Real(kind.sprite);
        frame.SetLine(3);
        Local frames;
        Call(self, other, FN_sprite_get_number, &frames, {&Slot(self, VAR_transition_sprite)});
        // Sub-images count from zero, so the count less one is the last index. A sprite with 8
        // pictures gives 7, which DoorStep reaches after 28 steps at 0.25. A sprite with a single
        // picture gives 0, and the next step leaves at once.
        Slot(self, VAR_transition_length) = Real(ScriptValue_ToReal(frames) - 1);
        frame.SetLine(4);
        Slot(self, VAR_transition_play) = Real(1);
    }
    frame.SetLine(5);
    if (!Equal(Slot(self, VAR_transition_play), Real(1))) return;
    if (kind.freezes) {
        frame.SetLine(6);
        Global(VAR_still) = Real(1);
    }
    frame.SetLine(7);
    Global(VAR_doTransitionPlay) = Real(1);
    if (kind.sound == kLiteralSound) {
        frame.SetLine(8);
        // Once DoorStep has played the sound it clears canPlaySound, and later touches no longer
        // raise the request here.
        if (Equal(Slot(self, VAR_canPlaySound), Real(1))) Slot(self, VAR_playsound) = Real(1);
    } else if (kind.sound == kNexusSound) {
        frame.SetLine(8);
        // Raised on every touch without a check; the canPlaySound test in DoorStep is what keeps
        // the sound from repeating.
        Slot(self, VAR_playsound) = Real(1);
    }
}

// if (transition_play == 1 && transition_frame < transition_length) transition_frame += A;
// if (transition_frame >= transition_length) { global.lastX = x; global.lastY = y;
//     room_goto(targetroom); velmari.x = targetX; velmari.y = targetY; instance_destroy(npc);
//     transition_play = 0; transition_frame = 0; }
// if (canPlaySound == 1 && playsound == 1) { audio_play_sound(S, 100, false); canPlaySound = 0; }
void DoorStep(CInstance* self, CInstance* other, DebugFrameGuard& frame, const DoorKind& kind) {
    frame.SetLine(1);
    // Advances only while playing and short of the end. A quarter is exact in binary, so repeated
    // additions land precisely on the whole-number length.
    if (Equal(Slot(self, VAR_transition_play), Real(1)) &&
        Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        Slot(self, VAR_transition_frame) += kind.advance;
    }
    frame.SetLine(2);
    // Runs in the same step as the last advance. As transition_play is cleared below, DoorDrawGui
    // never draws the final value: with a length of 7 and steps of 0.25, the last frame drawn is
    // 6.75.
    if (!Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        if (kind.recordsPosition) {
            frame.SetLine(3);
            // This is the door's own position, not the player's, so it does not matter that the
            // player is moved further down.
            Global(VAR_lastX) = GetBuiltin(self, BV_x);
            frame.SetLine(4);
            Global(VAR_lastY) = GetBuiltin(self, BV_y);
        }
        frame.SetLine(5);
        Local ignored;
        // room_goto only requests the change, which GameMaker makes after the event ends. The rest
        // of this block therefore still runs in the old room, with this door still present.
        Call(self, other, FN_room_goto, &ignored, {&Slot(self, VAR_targetroom)});
        if (kind.movesPlayer) {
            frame.SetLine(6);
            SetBuiltinOn(obj::velmari, BV_x, Slot(self, VAR_targetX));
            frame.SetLine(7);
            SetBuiltinOn(obj::velmari, BV_y, Slot(self, VAR_targetY));
        }
        frame.SetLine(8);
        // Passing the object rather than one instance destroys every instance of it.
        ScriptValue npc = Real(obj::npc);
        ZSL_instance_destroy(self, other, 1, &npc);
        frame.SetLine(9);
        // Both resets are needed. With the frame left at the length, the arrival block would run
        // again on the next step the door is alive.
        Slot(self, VAR_transition_play) = Real(0);
        frame.SetLine(10);
        Slot(self, VAR_transition_frame) = Real(0);
    }
    if (kind.sound < 0) return;
    frame.SetLine(11);
    // Reached on every step, animation or not. The collision event only raises playsound; the
    // sound itself starts here, in the step event.
    if (Equal(Slot(self, VAR_canPlaySound), Real(1)) && Equal(Slot(self, VAR_playsound), Real(1))) {
        frame.SetLine(12);
        // Call takes its arguments by pointer, so each needs a named local. The returned voice is
        // not kept, so the door has no handle for stopping the sound later.
        Local sound = Real(kind.sound), priority = Real(100), loop = Real(0), voice;
        Call(self, other, FN_audio_play_sound, &voice, {&sound, &priority, &loop});
        frame.SetLine(13);
        // Nothing but the Create event sets this back to 1, so one door instance plays its sound
        // once. playsound can stay at 1 without harm.
        Slot(self, VAR_canPlaySound) = Real(0);
    }
}

// if (transition_play == 1) draw_sprite_stretched(transition_sprite, transition_frame, 0, 0, W, H);
// W, H: view_get_wport(0), view_get_hport(0), or camera_get_view_width(0), _height(0).
void DoorDrawGui(CInstance* self, CInstance* other, DebugFrameGuard& frame, const DoorKind& kind) {
    frame.SetLine(1);
    // Also keeps the -1 that Create stores in transition_sprite from being drawn, since
    // DoorTouched sets a real sprite before it sets transition_play to 1.
    if (!Equal(Slot(self, VAR_transition_play), Real(1))) return;
    frame.SetLine(2);
    // zero serves as the view number in the size queries and as the left and top of the drawing,
    // so it cannot be changed for one use alone.
    Local zero = Real(0), width, height, ignored;
    if (kind.cameraSized) {
        Local camera = GameCamera(zero);
        Call(self, other, FN_camera_get_view_width, &width, {&camera});
        Call(self, other, FN_camera_get_view_height, &height, {&camera});
    } else {
        Call(self, other, FN_view_get_wport, &width, {&zero});
        Call(self, other, FN_view_get_hport, &height, {&zero});
    }
    Call(self, other, FN_draw_sprite_stretched, &ignored,
         {&Slot(self, VAR_transition_sprite), &Slot(self, VAR_transition_frame), &zero, &zero, &width, &height});
}

// global.still = 1; with (velmari) path_start(P, 1, 0, false);
void EscalatorTouched(CInstance* self, CInstance* other, DebugFrameGuard& frame, double path) {
    frame.SetLine(1);
    Global(VAR_still) = Real(1);
    frame.SetLine(2);
    // The path has to start on the player, not on the door, hence the with block. Speed is 1 pixel
    // a step, end action 0 stops at the path's end, and absolute = 0 lays the path out from where
    // the player stands.
    WithIterator_Run(self, other, obj::velmari, [&] {
        Local p = Real(path), speed = Real(1), end = Real(0), absolute = Real(0), ignored;
        Call(self, other, FN_path_start, &ignored, {&p, &speed, &end, &absolute});
    });
}

}  // namespace

// collisionKey is pasted into the function's name, so it must be the exact identifier of the
// collision event. The same kind has to go to DOOR_GUI, or the picture drawn would not match the
// timing.
#define DOOR_EVENTS(object, collisionKey, kind, length)                                      \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) {                 \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");                            \
        DoorCreate(self, frame, length);                                                     \
    }                                                                                        \
    void zsl_Object_##object##_Collision_##collisionKey(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Collision_" #collisionKey);            \
        DoorTouched(self, other, frame, kind);                                               \
    }                                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {                   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");                              \
        DoorStep(self, other, frame, kind);                                                  \
    }

// Separate from DOOR_EVENTS because object_instantCheckdoor takes the events without a GUI draw.
#define DOOR_GUI(object, kind)                                              \
    void zsl_Object_##object##_Draw_64(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Draw_64");            \
        DoorDrawGui(self, other, frame, kind);                              \
    }

// The 67 only stands until the first touch, when the length is taken from the departure sprite.
DOOR_EVENTS(object_door, 44b1eaf9_e804_4efd_9b9e_adaae9e6661b, kPlain, 67)
DOOR_GUI(object_door, kPlain)
DOOR_EVENTS(object_CheckDoor, 8140b0cd_c800_49de_8b19_b557a3599c42, kPlain, 67)
DOOR_GUI(object_CheckDoor, kPlain)
DOOR_EVENTS(object_instantCheckdoor, 8140b0cd_c800_49de_8b19_b557a3599c42, kPlain, 1)
DOOR_EVENTS(object_inkHwDoor, 44b1eaf9_e804_4efd_9b9e_adaae9e6661b, kInkHallway, 67)
DOOR_GUI(object_inkHwDoor, kInkHallway)

// The elevator's door sets no target position: the player keeps its own.
void zsl_Object_object_elevatorCheckDoor_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_elevatorCheckDoor_Create_0");
    DoorCreate(self, frame, 1, false);
}
void zsl_Object_object_elevatorCheckDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self,
                                                                                        CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_elevatorCheckDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    // Leaves global.still alone, so this door does not hold the player during the wait.
    DoorTouched(self, other, frame, kElevator);
}
void zsl_Object_object_elevatorCheckDoor_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_elevatorCheckDoor_Step_0");
    DoorStep(self, other, frame, kElevator);
}

// The doors with a sound add canPlaySound = 1; playsound = 0; to the plain Create.
#define SOUND_DOOR_CREATE(object)                                            \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        DoorCreate(self, frame, 67);                                         \
        frame.SetLine(9);                                                    \
        Slot(self, VAR_canPlaySound) = Real(1);                              \
        frame.SetLine(10);                                                   \
        Slot(self, VAR_playsound) = Real(0);                                 \
    }

// These doors cannot use DOOR_EVENTS, which would define a second Create for the same object;
// their collision and step events are written out instead.
SOUND_DOOR_CREATE(object_literalDoor)
SOUND_DOOR_CREATE(object_nexusDoor)

void zsl_Object_object_literalDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_literalDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    DoorTouched(self, other, frame, kLiteral);
}
void zsl_Object_object_literalDoor_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_literalDoor_Step_0");
    DoorStep(self, other, frame, kLiteral);
}
DOOR_GUI(object_literalDoor, kLiteral)

void zsl_Object_object_nexusDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_nexusDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    DoorTouched(self, other, frame, kNexus);
}
void zsl_Object_object_nexusDoor_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_nexusDoor_Step_0");
    DoorStep(self, other, frame, kNexus);
}
DOOR_GUI(object_nexusDoor, kNexus)

// sprite_index = 41;
#define ESCALATOR(object, path)                                                                                    \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) {                                       \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");                                                  \
        frame.SetLine(1);                                                                                          \
        SetBuiltin(self, BV_sprite_index, Real(kDoorMask));                                                        \
    }                                                                                                              \
    void zsl_Object_##object##_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");            \
        EscalatorTouched(self, other, frame, path);                                                                \
    }

ESCALATOR(object_escalatorDoor, 3)
ESCALATOR(object_escalatorDoor2, 8)

// The doors' animation-end events, and the hub door's ordinary draw (the door itself is never
// drawn), are empty.
void zsl_Object_object_door_Other_7(CInstance*, CInstance*) {}
void zsl_Object_object_CheckDoor_Other_7(CInstance*, CInstance*) {}
void zsl_Object_object_literalDoor_Other_7(CInstance*, CInstance*) {}
void zsl_Object_object_nexusDoor_Other_7(CInstance*, CInstance*) {}
// The empty event has to exist: without any Draw event GameMaker would draw the door's sprite by
// default.
void zsl_Object_object_nexusDoor_Draw_0(CInstance*, CInstance*) {}
void zsl_Object_object_inkHwDoor_Other_7(CInstance*, CInstance*) {}
